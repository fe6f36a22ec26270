// The HTTP facility: a page's fetch of the service's public files from outside
// the webview, so the browser's cross-origin rules do not apply. The address
// is parsed once, by the parser that sends it (GUri, as libsoup reads it), and
// only that parsed address is checked and sent: https on the service host,
// without user information. Redirects are handed back rather than followed, so a reply never comes from
// anywhere else, and no cookie or stored credential is ever sent.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glib.h>

#include "../../command_registry.h"

namespace velmoria::shell::gtk {

struct FetchRequest {
  std::string url;
  std::string method = "GET";
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<unsigned char> body;
};

// Reads one request from a page's arguments: {url, method?, headers?, body?}.
// Returns the problem for the page, or an empty text.
std::string readFetchRequest(const nlohmann::json& args, FetchRequest& out);

struct UriUnref {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, UriUnref>;

// The address as libsoup will send it, when it is https on `serviceHost`
// (default port, no user information); otherwise nothing, with `problem` set.
UriPtr parseServiceAddress(std::string_view address, std::string_view serviceHost,
                           std::string& problem);

class HttpFetcher {
 public:
  HttpFetcher();
  ~HttpFetcher();
  HttpFetcher(const HttpFetcher&) = delete;
  HttpFetcher& operator=(const HttpFetcher&) = delete;

  // Completes on the main loop with {status, statusText, url, headers: [[name, value]...],
  // body: base64}, or a failure text; `id` names the request for cancel().
  void fetch(std::uint64_t id, const FetchRequest& request, Completion done);
  // The same for an address already parsed (and checked); `request.url` is not read.
  void fetch(std::uint64_t id, GUri* address, const FetchRequest& request, Completion done);
  // True when a running request of that id was told to stop (it then fails).
  bool cancel(std::uint64_t id);

  static constexpr std::size_t kBodyLimit = 32u << 20;

  struct Impl;  // shared with the requests still running, which may outlive it

 private:
  std::shared_ptr<Impl> impl_;
};

// "http:fetch" {url, rid, method?, headers?, body?} and "http:fetch_cancel" {url, rid}.
void registerHttpFacility(CommandRegistry& registry, std::shared_ptr<HttpFetcher> fetcher,
                          std::string serviceHost);

}  // namespace velmoria::shell::gtk
