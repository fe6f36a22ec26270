/*
 * Keeps an ordered table of routes and carries a request from its method and path to a handler's
 * reply. Paths are cut at slashes, decoded by segment and compared with the table in match, which
 * bodyLimit, screen and dispatch share, so the early checks and the real run settle on the same
 * route. screen judges from headers alone; dispatch repeats the size and token checks before it
 * runs the handler. Nothing here locks, so set everything up before requests arrive on several
 * threads.
 */
#include "http/router.h"

#include <algorithm>
#include <exception>

#include "http/envelope.h"
#include "http/json.h"
#include "util/log.h"

namespace velmoria::service::http {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A percent sign without two hex digits after it is kept as it stands, so "100%" comes back
// unchanged and malformed input never fails. "%2F" gives 2 * 16 + 15 = 47, a slash; a plus sign
// stays a plus sign.
std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hexValue(text[i + 1]);
      int lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

std::vector<std::string> splitPath(std::string_view path) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    auto next = path.find('/', pos);
    if (next == std::string_view::npos) next = path.size();
    if (next > pos) out.push_back(percentDecode(path.substr(pos, next - pos)));
    pos = next + 1;
  }
  return out;
}

// The result is a view into `header`, whose text must outlive it. A header with only spaces after
// the scheme gives an empty token, which authenticate turns down.
std::string_view bearerToken(std::string_view header) {
  constexpr std::string_view prefix = "bearer ";
  if (header.size() <= prefix.size()) return {};
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = header[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return {};
  }
  auto token = header.substr(prefix.size());
  while (!token.empty() && token.front() == ' ')
    token.remove_prefix(1);
  while (!token.empty() && token.back() == ' ')
    token.remove_suffix(1);
  return token;
}

bool methodWrites(std::string_view method) {
  return method != "GET" && method != "HEAD";
}

std::optional<Credential> Router::authenticate(std::string_view token) const {
  if (token.empty()) return std::nullopt;
  for (const auto& authenticator : authenticators_) {
    if (auto credential = authenticator(token)) return credential;
  }
  return std::nullopt;
}

// `options` is copied together with its string views, so the text behind widerBody's name and
// value must outlive the router, as string literals do.
void Router::add(std::string method, std::string fullPath, RouteOptions options, Handler handler) {
  routes_.push_back(Route{std::move(method), splitPath(fullPath), options, std::move(handler)});
}

void Router::get(std::string_view path, RouteOptions o, Handler h) {
  add("GET", "/api" + std::string(path), o, std::move(h));
}
void Router::post(std::string_view path, RouteOptions o, Handler h) {
  add("POST", "/api" + std::string(path), o, std::move(h));
}
void Router::put(std::string_view path, RouteOptions o, Handler h) {
  add("PUT", "/api" + std::string(path), o, std::move(h));
}
void Router::patch(std::string_view path, RouteOptions o, Handler h) {
  add("PATCH", "/api" + std::string(path), o, std::move(h));
}
void Router::del(std::string_view path, RouteOptions o, Handler h) {
  add("DELETE", "/api" + std::string(path), o, std::move(h));
}
void Router::addOutsideApi(std::string method, std::string_view fullPath, RouteOptions o,
                           Handler h) {
  add(std::move(method), std::string(fullPath), o, std::move(h));
}

// The first route added that fits both path and method wins, so a literal segment must be added
// before a ":name" that would also take it. `params` is written only on a match; `pathKnown` turns
// true once a path fits, whatever the method, which lets dispatch tell 405 from 404.
const Router::Route* Router::match(std::string_view method, std::string_view path,
                                   std::map<std::string, std::string>* params,
                                   bool* pathKnown) const {
  auto segments = splitPath(path);
  for (const auto& route : routes_) {
    std::map<std::string, std::string> found;
    bool ok = true;
    std::size_t i = 0;
    for (; i < route.segments.size(); ++i) {
      const auto& pattern = route.segments[i];
      if (pattern[0] == '*') {
        std::string rest;
        for (std::size_t j = i; j < segments.size(); ++j) {
          if (!rest.empty()) rest += '/';
          rest += segments[j];
        }
        ok = !rest.empty();
        found[pattern.substr(1)] = std::move(rest);
        i = segments.size();
        break;
      }
      if (i >= segments.size()) {
        ok = false;
        break;
      }
      if (pattern[0] == ':') {
        found[pattern.substr(1)] = segments[i];
      } else if (pattern != segments[i]) {
        ok = false;
        break;
      }
    }
    // Path segments left over also rule a route out: "/a" against "/a/b" ends with i at 1 of 2.
    if (!ok || i != segments.size()) continue;
    if (pathKnown) *pathKnown = true;
    if (route.method != method && !(method == "HEAD" && route.method == "GET")) continue;
    if (params) *params = std::move(found);
    return &route;
  }
  return nullptr;
}

namespace {

// When the query repeats the name, one matching value is enough for the wider limit.
std::size_t limitOf(const RouteOptions& options, const Query& query) {
  if (const auto& wider = options.widerBody) {
    auto [from, to] = query.equal_range(std::string(wider->name));
    for (auto it = from; it != to; ++it) {
      if (it->second == wider->value) return wider->maxBody;
    }
  }
  return options.maxBody;
}

}  // namespace

std::optional<std::size_t> Router::bodyLimit(std::string_view method, std::string_view path,
                                             const Query& query) const {
  const Route* route = match(method, path, nullptr, nullptr);
  if (!route) return std::nullopt;
  return limitOf(route->options, query);
}

// Listener reads this once, in its constructor, to set the library's payload cap, so routes must
// be added before a Listener is built.
std::size_t Router::largestBodyLimit() const {
  std::size_t largest = 0;
  for (const auto& r : routes_) {
    largest = std::max(largest, r.options.maxBody);
    if (r.options.widerBody) largest = std::max(largest, r.options.widerBody->maxBody);
  }
  return largest;
}

std::optional<Response> Router::screen(std::string_view method, std::string_view path,
                                       std::size_t declaredLength, std::string_view authorization,
                                       const Query& query) const {
  const Route* route = match(method, path, nullptr, nullptr);
  if (!route) return std::nullopt;
  if (declaredLength > limitOf(route->options, query)) {
    return refusalEnvelope(413, "请求内容过大", "PAYLOAD_TOO_LARGE");
  }
  // A token is looked up early only above the default limit: 65536 declared bytes pass on to
  // dispatch's own check, 65537 need a known token here.
  if (route->options.signedIn && declaredLength > RouteOptions{}.maxBody) {
    auto token = bearerToken(authorization);
    bool known = false;
    try {
      known = authenticate(token).has_value();
    } catch (const std::exception&) {
      return std::nullopt;  // the handler's own check reports the fault
    }
    if (!known) return refusalEnvelope(401, "登录已过期，请重新登录", "UNAUTHORIZED");
  }
  return std::nullopt;
}

Response Router::dispatch(Request& req) const {
  bool pathKnown = false;
  const Route* route = match(req.method, req.path, &req.params, &pathKnown);
  // Only the exact "/api" and paths under "/api/" are kept from the pages, so "/apix" still
  // reaches them.
  if (!route && pages_ && req.method == "GET" && req.path != "/api" &&
      !req.path.starts_with("/api/")) {
    try {
      return pages_(req);
    } catch (const std::exception& e) {
      if (log_) log_->line(std::string("fault serving a page: ") + e.what());
      return refusalEnvelope(500, "服务器内部错误，请稍后再试", "INTERNAL_ERROR");
    }
  }
  if (!route) {
    return pathKnown ? refusalEnvelope(405, "不支持该请求方法", "METHOD_NOT_ALLOWED")
                     : refusalEnvelope(404, "接口不存在", "ROUTE_NOT_FOUND");
  }
  // Multipart uploads leave `body` empty and are counted only in `bodySize`, so the larger of the
  // two is compared.
  if (std::max(req.body.size(), req.bodySize) > limitOf(route->options, req.query)) {
    return refusalEnvelope(413, "请求内容过大", "PAYLOAD_TOO_LARGE");
  }
  try {
    if (route->options.signedIn) {
      auto credential = authenticate(bearerToken(req.header("authorization")));
      if (!credential) return refusalEnvelope(401, "登录已过期，请重新登录", "UNAUTHORIZED");
      // sessionOnly is tested first, so a read-only token on such a route is told that personal
      // tokens are not allowed, not that it lacks write permission.
      if (credential->access != Access::Session) {
        if (route->options.sessionOnly) {
          return refusalEnvelope(403, "个人令牌不能使用此接口", "PERSONAL_TOKEN_NOT_ALLOWED");
        }
        if (methodWrites(req.method) && credential->access == Access::PersonalRead) {
          return refusalEnvelope(403, "只读令牌不能新增、修改或删除内容", "TOKEN_READ_ONLY");
        }
      }
      req.userId = credential->userId;
      req.credential = *credential;
    }
    return route->handler(req);
  } catch (const Refusal& refusal) {
    // Refusal does not derive from std::exception, so the handler below would not catch it.
    return refusalEnvelope(refusal.status, refusal.message, refusal.code);
  } catch (const std::exception& e) {
    // Tested before logging, so malformed request data is answered with 400 and leaves no fault
    // line in the log.
    if (isJsonError(e)) return refusalEnvelope(400, "请求数据格式不正确", "INVALID_BODY");
    if (log_) log_->line("fault " + req.method + " " + req.path + ": " + e.what());
    if (faultAnswer_) {
      if (auto answer = faultAnswer_()) return std::move(*answer);
    }
    return refusalEnvelope(500, "服务器内部错误，请稍后再试", "INTERNAL_ERROR");
  }
}

}  // namespace velmoria::service::http
