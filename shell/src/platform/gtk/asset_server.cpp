/*
 * Runs a loopback HTTP server that acts as the webview's proxy and answers from the asset table.
 * start() opens the listener and records its address in proxyUri_; libsoup then calls the static
 * handler, which passes each message to serve(). There the order of checks matters: host and port
 * first, then the path reserved for an absent local service, then the method, and only then the
 * asset lookup.
 */
#include "asset_server.h"

#include <cstring>

#include "../../app_identity.h"

namespace velmoria::shell::gtk {

AssetServer::AssetServer(const AssetTable& assets) : assets_(assets) {}

bool AssetServer::start(std::string& error) {
  server_.reset(soup_server_new("server-header", "velmoria", nullptr));
  // A null path registers the handler for every path. It keeps a bare `this`, so the object must
  // stay at its address while the server runs.
  soup_server_add_handler(server_.get(), nullptr, &AssetServer::handle, this, nullptr);
  GObjectPtr<GInetAddress> loopback(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
  // Port 0 lets the system pick a free port, which is read back below.
  GObjectPtr<GSocketAddress> address(g_inet_socket_address_new(loopback.get(), 0));
  GError* raw = nullptr;
  if (!soup_server_listen(server_.get(), address.get(), static_cast<SoupServerListenOptions>(0),
                          &raw)) {
    // Takes ownership of the GError, so its message is copied out before it is freed.
    GErrorPtr failure(raw);
    error = failure->message;
    return false;
  }
  // The list and its GUris belong to the caller, so the port is read before both are released.
  GSList* uris = soup_server_get_uris(server_.get());
  int port = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : -1;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  proxyUri_ = "http://127.0.0.1:" + std::to_string(port);
  return true;
}

void AssetServer::handle(SoupServer*, SoupServerMessage* message, const char*, GHashTable*,
                         gpointer self) {
  static_cast<AssetServer*>(self)->serve(message);
}

void AssetServer::serve(SoupServerMessage* message) {
  GUri* uri = soup_server_message_get_uri(message);
  const char* host = g_uri_get_host(uri);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  // Set before any check, so refusals and errors carry these headers too.
  for (const auto& [name, value] : headers_)
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  // The port is -1 when the address names none, so "host" and "host:80" pass while "host:3000" is
  // refused.
  int port = g_uri_get_port(uri);
  // Every plain-http request of the webview reaches this proxy; only the asset
  // host is ours to answer, so the rest never leaves the machine this way.
  if (!host || std::string_view(host) != kAssetHost || (port != -1 && port != 80)) {
    soup_server_message_set_status(message, SOUP_STATUS_FORBIDDEN, nullptr);
    soup_server_message_set_response(message, "text/plain", SOUP_MEMORY_STATIC,
                                     "refused: not a local asset address", 34);
    return;
  }
  // What pages without a verified local service would have sent to one.
  const char* path = g_uri_get_path(uri);
  // Tested before the method, so a POST to this path gets the JSON answer instead of a 405.
  if (path && std::string_view(path).starts_with(kNoLocalServicePath)) {
    // Static storage is required: SOUP_MEMORY_STATIC makes libsoup use the bytes without copying
    // them.
    static constexpr std::string_view kUnavailable =
        R"({"success":false,"message":"本地服务未运行","error":"本地服务未运行","code":"LOCAL_SERVICE_UNAVAILABLE"})";
    soup_server_message_set_status(message, SOUP_STATUS_SERVICE_UNAVAILABLE, nullptr);
    soup_server_message_set_response(message, "application/json; charset=utf-8",
                                     SOUP_MEMORY_STATIC, kUnavailable.data(), kUnavailable.size());
    return;
  }
  const char* method = soup_server_message_get_method(message);
  if (std::strcmp(method, "GET") != 0 && std::strcmp(method, "HEAD") != 0) {
    soup_server_message_set_status(message, SOUP_STATUS_METHOD_NOT_ALLOWED, nullptr);
    return;
  }

  const AssetEntry& entry = assets_.resolve(g_uri_get_path(uri));
  std::string content;
  // An exception must not travel up through libsoup's C frames, so a failed read ends here as a
  // 500.
  try {
    content = assets_.read(entry);
  } catch (const std::exception& failure) {
    g_printerr("velmoria: %s\n", failure.what());
    soup_server_message_set_status(message, SOUP_STATUS_INTERNAL_SERVER_ERROR, nullptr);
    return;
  }
  // Hashed file names under /assets/ never change content; everything else may.
  soup_message_headers_replace(
      headers, "Cache-Control",
      entry.path.starts_with("/assets/") ? "public, max-age=31536000, immutable" : "no-cache");
  soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
  std::string type(mediaTypeFor(entry.path));
  // The extra byte keeps the pointer non-null for an empty file, since g_malloc(0) returns NULL.
  // SOUP_MEMORY_TAKE hands the buffer to libsoup, which frees it.
  char* body = static_cast<char*>(g_malloc(content.size() + 1));
  std::memcpy(body, content.data(), content.size());
  soup_server_message_set_response(message, type.c_str(), SOUP_MEMORY_TAKE, body, content.size());
}

}  // namespace velmoria::shell::gtk
