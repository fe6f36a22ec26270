/*
 * Carries HTTP requests from the command registry to one https host through libsoup and hands the
 * replies back as JSON. A call is first read and checked into a FetchRequest, then its address is
 * parsed and held against the service host, and only then does HttpFetcher send it. Running
 * requests sit in a map under the caller's id, which is how a cancel finds them. The entry goes
 * when the exchange ends, just before its completion runs.
 */
#include "http_facility.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <array>

#include "glib_ptr.h"

namespace velmoria::shell::gtk {
namespace {

constexpr std::array kMethods = {"GET", "HEAD", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"};
// Used twice for the session: how long a connection may stall during I/O, and how long an unused
// one is kept open.
constexpr unsigned kTimeoutSeconds = 30;
// How libsoup itself parses the addresses it sends.
constexpr auto kSoupUriFlags = static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS);

bool isTokenChar(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  // Setting bit 0x20 folds capitals onto small letters: 'A' (0x41) becomes 0x61. The neighbours
  // stay out, as '@' gives 0x60 and '[' gives 0x7B.
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isHeaderName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return isTokenChar(static_cast<unsigned char>(c));
  });
}

// A line break would end the header and let the rest pass as another one; a NUL would cut the
// value short once it is handed on as a C string.
bool isHeaderValue(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char c) {
    return c == '\r' || c == '\n' || c == '\0';
  });
}

}  // namespace

// Returns an empty text on success, else what is wrong; `out` may then be partly filled and must
// not be used. `args` has to hold a text "url", since at() and get() throw otherwise. Null counts
// as absent for the optional members, so a missing method leaves out.method as it came.
std::string readFetchRequest(const nlohmann::json& args, FetchRequest& out) {
  out.url = args.at("url").get<std::string>();
  if (auto method = args.find("method"); method != args.end() && !method->is_null()) {
    if (!method->is_string()) return "method must be text";
    std::string upper = method->get<std::string>();
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Compared in capitals, so "post" is accepted and sent as "POST", while the error quotes the
    // caller's own spelling.
    if (std::find(kMethods.begin(), kMethods.end(), upper) == kMethods.end())
      return "method not supported: " + method->get<std::string>();
    out.method = upper;
  }
  if (auto headers = args.find("headers"); headers != args.end() && !headers->is_null()) {
    if (!headers->is_object()) return "headers must be an object of texts";
    for (const auto& [name, value] : headers->items()) {
      if (!value.is_string()) return "header " + name + " must be text";
      if (!isHeaderName(name)) return "invalid header name: " + name;
      if (!isHeaderValue(value.get<std::string>())) return "invalid value for header " + name;
      out.headers.emplace_back(name, value.get<std::string>());
    }
  }
  if (auto body = args.find("body"); body != args.end() && !body->is_null()) {
    if (!body->is_array()) return "body must be an array of bytes";
    for (const auto& item : *body) {
      if (!item.is_number_integer() || item.get<std::int64_t>() < 0 || item.get<std::int64_t>() > 255)
        return "body must be an array of bytes";
      out.body.push_back(static_cast<unsigned char>(item.get<std::int64_t>()));
    }
    // Stands inside the body branch, so even an empty array is refused for GET and HEAD; leaving
    // the body out or passing null is fine.
    if (out.method == "GET" || out.method == "HEAD") return "a GET or HEAD request has no body";
  }
  return {};
}

// Returns the parsed address only if every check passes; otherwise null, with the reason in
// `problem`. The host must match in full, ignoring case, so a subdomain is refused, and an empty
// serviceHost refuses everything.
UriPtr parseServiceAddress(std::string_view address, std::string_view serviceHost,
                           std::string& problem) {
  std::string text(address);
  GError* rawError = nullptr;
  UriPtr uri(g_uri_parse(text.c_str(), kSoupUriFlags, &rawError));
  GErrorPtr error(rawError);
  if (!uri) {
    problem = "invalid address";
    return nullptr;
  }
  const char* scheme = g_uri_get_scheme(uri.get());
  const char* host = g_uri_get_host(uri.get());
  if (!scheme || g_ascii_strcasecmp(scheme, "https") != 0) {
    problem = "only https addresses";
  } else if (g_uri_get_userinfo(uri.get()) || g_uri_get_user(uri.get())) {
    problem = "an address with user information";
  } else if (!host || std::string(serviceHost).empty() ||
             g_ascii_strcasecmp(host, std::string(serviceHost).c_str()) != 0) {
    // An address without a port (-1) or with an explicit 443 passes; 8443, for example, does not.
    problem = "not the service host";
  } else if (g_uri_get_port(uri.get()) != -1 && g_uri_get_port(uri.get()) != 443) {
    problem = "not the service's port";
  } else {
    return uri;
  }
  return nullptr;
}

struct HttpFetcher::Impl {
  GObjectPtr<SoupSession> session;
  std::map<std::uint64_t, GObjectPtr<GCancellable>> running;
};

namespace {

struct Exchange {
  // Weak, so that a pending exchange does not keep the fetcher's state alive after the fetcher is
  // gone.
  std::weak_ptr<HttpFetcher::Impl> owner;
  std::uint64_t id;
  GObjectPtr<SoupMessage> message;
  Completion done;
};

// Takes back ownership of the Exchange that fetch() released to the async call, so each return
// path frees it.
void finishExchange(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Exchange> exchange(static_cast<Exchange*>(data));
  GError* rawError = nullptr;
  GBytes* bytes = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &rawError);
  GErrorPtr error(rawError);
  // Erased before `done` runs, so the completion may start a new request under the same id. Once
  // the fetcher is destroyed the lock fails and there is nothing to erase.
  if (auto owner = exchange->owner.lock()) owner->running.erase(exchange->id);
  // No bytes means the exchange itself failed. An HTTP error such as 404 does bring a reply and is
  // reported below as success with its status.
  if (!bytes) {
    bool cancelled = error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
    exchange->done(CommandResult::failure(
        cancelled ? "request cancelled"
                  : std::string("request failed: ") + (error ? error->message : "no reply")));
    return;
  }
  gsize size = 0;
  const auto* data8 = static_cast<const guchar*>(g_bytes_get_data(bytes, &size));
  if (size > HttpFetcher::kBodyLimit) {
    g_bytes_unref(bytes);
    exchange->done(CommandResult::failure("reply too large"));
    return;
  }
  // Base64 lets arbitrary bytes travel in a JSON text, at four characters for every three bytes.
  // `data8` points into `bytes`, which is therefore released only afterwards.
  GCharPtr encoded(g_base64_encode(data8, size));
  g_bytes_unref(bytes);

  SoupMessage* message = exchange->message.get();
  // A list of pairs rather than an object, so a header name that occurs more than once keeps all
  // its values.
  nlohmann::json headers = nlohmann::json::array();
  soup_message_headers_foreach(
      soup_message_get_response_headers(message),
      +[](const char* name, const char* value, gpointer list) {
        static_cast<nlohmann::json*>(list)->push_back({name, value});
      },
      &headers);
  GCharPtr address(g_uri_to_string(soup_message_get_uri(message)));
  const char* reason = soup_message_get_reason_phrase(message);
  exchange->done(CommandResult::success({{"status", soup_message_get_status(message)},
                                         {"statusText", reason ? reason : ""},
                                         {"url", address.get()},
                                         {"headers", std::move(headers)},
                                         {"body", encoded.get()}}));
}

}  // namespace

HttpFetcher::HttpFetcher() : impl_(std::make_shared<Impl>()) {
  // A session of its own: no cookie jar, no stored passwords, the system's proxy.
  impl_->session.reset(soup_session_new_with_options("timeout", kTimeoutSeconds, "idle-timeout",
                                                     kTimeoutSeconds, nullptr));
}

// Cancelled requests still finish later from the main loop, and their completions get "request
// cancelled".
HttpFetcher::~HttpFetcher() {
  for (auto& [id, cancellable] : impl_->running)
    g_cancellable_cancel(cancellable.get());
}

// Parses the address without checking its host; callers that must stay on the service host use
// parseServiceAddress and the overload below.
void HttpFetcher::fetch(std::uint64_t id, const FetchRequest& request, Completion done) {
  UriPtr address(g_uri_parse(request.url.c_str(), kSoupUriFlags, nullptr));
  if (!address) return done(CommandResult::failure("invalid address"));
  fetch(id, address.get(), request, std::move(done));
}

void HttpFetcher::fetch(std::uint64_t id, GUri* address, const FetchRequest& request,
                        Completion done) {
  // A second request under a running id would not get a map entry of its own, and cancel() would
  // reach the first one instead.
  if (impl_->running.contains(id)) return done(CommandResult::failure("request id in use"));
  SoupMessage* raw = soup_message_new_from_uri(request.method.c_str(), address);
  if (!raw) return done(CommandResult::failure("invalid address"));
  GObjectPtr<SoupMessage> message(raw);
  // A redirect comes back to the caller as a plain 3xx reply. Followed automatically, it could
  // lead to a host that parseServiceAddress never saw.
  soup_message_add_flags(raw, SOUP_MESSAGE_NO_REDIRECT);
  SoupMessageHeaders* headers = soup_message_get_request_headers(raw);
  std::string contentType;
  for (const auto& [name, value] : request.headers) {
    // Held back because libsoup sets the content type together with the body. If the name comes in
    // two spellings, the last one wins.
    if (g_ascii_strcasecmp(name.c_str(), "content-type") == 0) contentType = value;
    else soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  // These methods get a body even when it is empty, which also keeps the caller's content type.
  if (!request.body.empty() || request.method == "POST" || request.method == "PUT" ||
      request.method == "PATCH") {
    GBytes* body = g_bytes_new(request.body.data(), request.body.size());
    soup_message_set_request_body_from_bytes(raw, contentType.empty() ? nullptr : contentType.c_str(),
                                             body);
    g_bytes_unref(body);
  }
  GObjectPtr<GCancellable> cancellable(g_cancellable_new());
  // Taken before the move into the map; the map's reference keeps the token alive while the
  // request runs.
  GCancellable* token = cancellable.get();
  impl_->running.emplace(id, std::move(cancellable));
  auto* exchange = new Exchange{impl_, id, std::move(message), std::move(done)};
  soup_session_send_and_read_async(impl_->session.get(), exchange->message.get(), G_PRIORITY_DEFAULT,
                                   token, finishExchange, exchange);
}

// Only asks for the cancellation: the entry stays until finishExchange removes it, so the id is
// still in use right after a true. False means no such request is running.
bool HttpFetcher::cancel(std::uint64_t id) {
  auto it = impl_->running.find(id);
  if (it == impl_->running.end()) return false;
  g_cancellable_cancel(it->second.get());
  return true;
}

// Both handlers share the fetcher, so it lives at least as long as either of them.
void registerHttpFacility(CommandRegistry& registry, std::shared_ptr<HttpFetcher> fetcher,
                          std::string serviceHost) {
  registry.addFacility(
      "http", "fetch", {{"url", ArgKind::Text}, {"rid", ArgKind::UnsignedInteger}},
      [fetcher, serviceHost](const CommandCall& call, Completion done) {
        FetchRequest request;
        if (auto problem = readFetchRequest(call.args, request); !problem.empty())
          return done(CommandResult::failure(argumentError("http:fetch", "args", problem)));
        std::string refused;
        UriPtr address = parseServiceAddress(request.url, serviceHost, refused);
        if (!address) return done(CommandResult::failure("http:fetch not allowed: " + refused));
        // Passes on the very GUri that was checked instead of parsing the text again, so the
        // address sent is the address approved.
        fetcher->fetch(call.args.at("rid").get<std::uint64_t>(), address.get(), request,
                       std::move(done));
      },
      "url");
  registry.addFacility(
      "http", "fetch_cancel", {{"url", ArgKind::Text}, {"rid", ArgKind::UnsignedInteger}},
      [fetcher](const CommandCall& call, Completion done) {
        // An unknown or already finished id is not an error here; the command succeeds with false.
        done(CommandResult::success(fetcher->cancel(call.args.at("rid").get<std::uint64_t>())));
      },
      "url");
}

}  // namespace velmoria::shell::gtk
