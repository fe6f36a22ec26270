// Routes of the JSON API. Each area adds its routes in its own routes.cpp
// (see app/areas.cpp); handlers are short and leave storage to the area's
// repository.
//
//   router.get("/auth/me", {}, handler);                       // needs a session
//   router.post("/auth/login", {.signedIn = false}, handler);  // public
//   router.post("/upload/image", {.maxBody = 11 << 20}, handler);
//
// Paths are relative to /api; ":name" matches one segment (decoded) and is
// read with req.param("name"); a final "*name" matches the rest of the path.
// A route that needs a session answers 401 without a valid bearer token and
// otherwise sees the caller in req.userId. Personal tokens of outside tools
// pass the same check on every route: GET and HEAD read, every other method
// writes and needs a token with write permission; routes that manage the
// account itself are declared {.sessionOnly = true} and refuse them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/message.h"

namespace velmoria::service::util {
class Log;
}

namespace velmoria::service::http {

struct RouteOptions {
  bool signedIn = true;
  // Only the client's own sessions, never a personal token (passwords, the
  // tokens themselves, deleting the account).
  bool sessionOnly = false;
  // Larger bodies are refused with 413 before they are read.
  std::size_t maxBody = 64 * 1024;
  // A larger limit for the requests whose query has `name=value` (the picture of a captured
  // moment on the single image upload); others keep `maxBody`.
  struct WiderBody {
    std::string_view name;
    std::string_view value;
    std::size_t maxBody = 0;
  };
  std::optional<WiderBody> widerBody = {};
};

using Query = std::multimap<std::string, std::string>;

using Handler = std::function<Response(const Request&)>;
// Resolves a bearer token to whom it stands for, or nothing when it is unknown.
using Authenticator = std::function<std::optional<Credential>(std::string_view token)>;

class Router {
 public:
  void get(std::string_view path, RouteOptions options, Handler handler);
  void post(std::string_view path, RouteOptions options, Handler handler);
  void put(std::string_view path, RouteOptions options, Handler handler);
  void patch(std::string_view path, RouteOptions options, Handler handler);
  void del(std::string_view path, RouteOptions options, Handler handler);
  // A route outside /api (uploaded files); `fullPath` starts with "/".
  void addOutsideApi(std::string method, std::string_view fullPath, RouteOptions options,
                     Handler handler);

  // Answers GET requests outside /api that no route takes (the web client's pages).
  void setPageFallback(Handler pages) { pages_ = std::move(pages); }

  // Authenticators are asked in the order added; the first that knows the
  // token decides.
  void addAuthenticator(Authenticator authenticator) {
    authenticators_.push_back(std::move(authenticator));
  }
  std::optional<Credential> authenticate(std::string_view token) const;
  // Where faults of handlers are written (never request bodies).
  void setLog(util::Log* log) { log_ = log; }
  // Asked when a handler fails unexpectedly: an answer that says why (the
  // store cannot be reached), or nothing for the plain 500.
  void setFaultAnswer(std::function<std::optional<Response>()> answer) {
    faultAnswer_ = std::move(answer);
  }

  // The body limit of the route a request would reach (for refusing early),
  // or nothing when no route matches.
  std::optional<std::size_t> bodyLimit(std::string_view method, std::string_view path,
                                       const Query& query = {}) const;
  std::size_t largestBodyLimit() const;
  // What can be refused from the headers alone, before the body is read: a
  // declared length over the route's limit (413), and a body over the default
  // limit sent to a route that needs a session without a valid one (401), so
  // that nobody can make the service hold large bodies before signing in.
  std::optional<Response> screen(std::string_view method, std::string_view path,
                                 std::size_t declaredLength, std::string_view authorization,
                                 const Query& query = {}) const;

  // Runs the matching route; every outcome, refusals and faults included, is
  // an envelope.
  Response dispatch(Request& req) const;

 private:
  struct Route {
    std::string method;
    std::vector<std::string> segments;
    RouteOptions options;
    Handler handler;
  };
  void add(std::string method, std::string fullPath, RouteOptions options, Handler handler);
  const Route* match(std::string_view method, std::string_view path,
                     std::map<std::string, std::string>* params, bool* pathKnown) const;

  std::vector<Route> routes_;
  std::vector<Authenticator> authenticators_;
  Handler pages_;
  std::function<std::optional<Response>()> faultAnswer_;
  util::Log* log_ = nullptr;
};

// Whether a request with this method changes anything, as personal tokens see it.
bool methodWrites(std::string_view method);

// "Bearer abc" → "abc"; empty when the header holds no bearer token.
std::string_view bearerToken(std::string_view authorizationHeader);

// Splits "/a/b%20c/" into decoded segments {"a", "b c"}; empty segments are
// dropped so that a trailing slash reaches the same route.
std::vector<std::string> splitPath(std::string_view path);

}  // namespace velmoria::service::http
