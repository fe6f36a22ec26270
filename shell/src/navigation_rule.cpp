/*
 * Classifies addresses by their parsed parts, without loading anything or keeping state.
 * decideMainWindowNavigation() looks for a local service page first, then for a sign-in return
 * page, and lets the rest proceed. documentWindowMayLoad() is a separate allow-list for document
 * windows. An address that does not parse proceeds under the first and is refused under the
 * second.
 */
#include "navigation_rule.h"

#include <algorithm>
#include <initializer_list>

namespace velmoria::shell {
namespace {

// One matching name is enough and values are not looked at. Without a query the answer is false,
// so a plain "/login" is not a return page.
bool hasAnyParameter(const Url& url, std::initializer_list<std::string_view> wanted) {
  if (!url.query) return false;
  auto names = queryParameterNames(*url.query);
  return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
    return std::find(wanted.begin(), wanted.end(), name) != wanted.end();
  });
}

}  // namespace

bool isSignInReturnPage(const Url& url, std::string_view serviceHost) {
  // The port is deliberately not compared: the service may answer on any.
  if (url.scheme != "https" || url.host != serviceHost) return false;
  if (url.path == "/wechat-bind") return hasAnyParameter(url, {"temp_token"});
  if (url.path == "/settings") return hasAnyParameter(url, {"bind_success", "bind_error"});
  if (url.path == "/login") return hasAnyParameter(url, {"from", "error"});
  return false;
}

static bool isLocalServicePage(const Url& url, std::string_view localServiceOrigin) {
  if (localServiceOrigin.empty() || url.scheme != "http") return false;
  auto service = parseUrl(localServiceOrigin);
  if (!service || url.origin() != service->origin()) return false;
  // "/api" is tested both exactly and with a trailing slash, so a page route such as "/apidocs"
  // still counts as a page.
  return url.path != "/api" && !url.path.starts_with("/api/") && !url.path.starts_with("/uploads/");
}

NavigationDecision decideMainWindowNavigation(std::string_view address,
                                              std::string_view serviceHost,
                                              std::string_view assetOrigin,
                                              std::string_view localServiceOrigin) {
  auto url = parseUrl(address);
  if (url && isLocalServicePage(*url, localServiceOrigin)) {
    return {.cancel = true, .redirectTo = {}, .openExternally = std::string(address)};
  }
  if (!url || !isSignInReturnPage(*url, serviceHost)) return {};
  NavigationDecision decision{.cancel = true, .redirectTo = {}, .openExternally = {}};
  // Path "/login" with query "error=1" becomes the asset origin followed by "/login?error=1".
  std::string target = std::string(assetOrigin) + url->path;
  if (url->query) target += "?" + *url->query;
  // A rebuilt address that no longer parses leaves the navigation cancelled.
  if (parseUrl(target)) decision.redirectTo = std::move(target);
  return decision;
}

bool documentWindowMayLoad(std::string_view address, std::string_view assetHost) {
  auto url = parseUrl(address);
  // Only web schemes: file://localhost/ would otherwise reach the disk.
  return url && (url->scheme == "http" || url->scheme == "https") &&
         (url->host == "localhost" || url->host == assetHost);
}

}  // namespace velmoria::shell
