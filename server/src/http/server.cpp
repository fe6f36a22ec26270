#include "http/server.h"

#include <httplib.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "http/envelope.h"
#include "http/router.h"
#include "util/log.h"

namespace velmoria::service::http {

namespace {

constexpr const char* kAllowedHeaders = "Authorization, Content-Type, X-Requested-With";
constexpr const char* kAllowedMethods = "GET, POST, PUT, PATCH, DELETE, OPTIONS";

std::string statusText(int status) {
  switch (status) {
    case 400:
      return "请求格式不正确";
    case 404:
      return "接口不存在";
    case 413:
      return "请求内容过大";
    case 414:
      return "请求地址过长";
    default:
      return "请求失败";
  }
}

std::string lowerCase(std::string text) {
  for (auto& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool isIpLiteral(std::string_view host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') return true;
  if (host.empty()) return false;
  for (char c : host) {
    if (!((c >= '0' && c <= '9') || c == '.')) return false;
  }
  return true;
}

// The Host header without its port, lower case.
std::string hostName(std::string host) {
  host = lowerCase(std::move(host));
  if (!host.empty() && host.front() == '[') {
    auto end = host.find(']');
    return end == std::string::npos ? host : host.substr(0, end + 1);
  }
  return host.substr(0, host.find(':'));
}

bool changesState(const std::string& method) {
  return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

// A body is JSON or, for uploads, multipart; anything else is what a plain
// HTML form or a "simple" cross-site request sends without asking first.
bool acceptedBodyType(const std::string& contentType) {
  auto type = lowerCase(contentType.substr(0, contentType.find(';')));
  while (!type.empty() && type.back() == ' ')
    type.pop_back();
  return type == "application/json" || type == "multipart/form-data";
}

// The path still percent-encoded: the router decodes each segment itself, so
// an encoded "/" inside a tag name stays inside its segment.
std::string routingPath(const httplib::Request& req) {
  const std::string& target = req.target.empty() ? req.path : req.target;
  return target.substr(0, target.find('?'));
}

}  // namespace

struct Listener::Impl {
  const Router& router;
  util::Log& log;
  ListenerOptions options;
  httplib::Server server;

  Impl(const Router& r, util::Log& l, ListenerOptions o)
      : router(r), log(l), options(std::move(o)) {}

  bool originAllowed(const std::string& origin) const {
    for (const auto& allowed : options.allowedOrigins) {
      if (allowed == origin) return true;
    }
    return false;
  }

  // A page the service served itself (the web client at its own origin). The
  // Host header has passed hostAllowed, so a rebound foreign name cannot pose
  // as this origin.
  static bool sameOrigin(const httplib::Request& req, const std::string& origin) {
    auto host = req.get_header_value("Host");
    return !host.empty() && lowerCase(origin) == "http://" + lowerCase(host);
  }

  bool requestOriginAllowed(const httplib::Request& req, const std::string& origin) const {
    return originAllowed(origin) || sameOrigin(req, origin);
  }

  // DNS rebinding: a page of a foreign site whose name was made to resolve to
  // 127.0.0.1 reaches the service as "same origin"; its Host header still
  // carries the foreign name.
  bool hostAllowed(const std::string& header) const {
    if (header.empty()) return true;  // HTTP/1.0; a browser always sends one
    auto host = hostName(header);
    if (isIpLiteral(host) || host == "localhost" || host.ends_with(".localhost")) return true;
    for (const auto& allowed : options.allowedHosts) {
      if (lowerCase(allowed) == host) return true;
    }
    return false;
  }

  // Behind a trusted proxy the client is the last address the proxy added;
  // anyone else's X-Forwarded-For is ignored (it would let a guesser pose as
  // many clients).
  std::string clientAddress(const httplib::Request& req) const {
    bool trusted = false;
    for (const auto& proxy : options.trustedProxies)
      trusted = trusted || proxy == req.remote_addr;
    auto forwarded = req.get_header_value("X-Forwarded-For");
    if (!trusted || forwarded.empty()) return req.remote_addr;
    auto last =
        forwarded.substr(forwarded.rfind(',') == std::string::npos ? 0 : forwarded.rfind(',') + 1);
    while (!last.empty() && last.front() == ' ')
      last.erase(last.begin());
    while (!last.empty() && last.back() == ' ')
      last.pop_back();
    return last.empty() ? req.remote_addr : last;
  }

  void addCors(const httplib::Request& req, httplib::Response& res) const {
    auto origin = req.get_header_value("Origin");
    if (!origin.empty() && originAllowed(origin)) {
      res.set_header("Access-Control-Allow-Origin", origin);
      res.set_header("Vary", "Origin");
    }
  }

  void writeEnvelope(httplib::Response& res, Response reply) const {
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers)
      res.set_header(name, value);
    // Moved, not copied: list replies run to a hundred kilobytes.
    res.body = std::move(reply.body);
    res.set_header("Content-Type", reply.contentType);
  }

  httplib::Server::HandlerResponse refuseEarly(const httplib::Request& req, httplib::Response& res,
                                               Response reply) {
    writeEnvelope(res, std::move(reply));
    addCors(req, res);
    // The body, if any, stays unread: the connection cannot carry another request.
    res.set_header("Connection", "close");
    return httplib::Server::HandlerResponse::Handled;
  }

  // Everything decided from the request line and headers, before the library
  // reads a body.
  httplib::Server::HandlerResponse preRouting(const httplib::Request& req, httplib::Response& res) {
    if (!hostAllowed(req.get_header_value("Host"))) {
      return refuseEarly(req, res, refusalEnvelope(403, "不允许的主机名", "HOST_NOT_ALLOWED"));
    }
    auto origin = req.get_header_value("Origin");
    if (req.method == "OPTIONS") {
      if (!origin.empty() && !originAllowed(origin)) {
        return refuseEarly(req, res, refusalEnvelope(403, "不允许的来源", "ORIGIN_NOT_ALLOWED"));
      }
      addCors(req, res);
      res.set_header("Access-Control-Allow-Methods", kAllowedMethods);
      res.set_header("Access-Control-Allow-Headers", kAllowedHeaders);
      res.set_header("Access-Control-Max-Age", "600");
      res.status = 204;
      return httplib::Server::HandlerResponse::Handled;
    }
    if (!changesState(req.method)) return httplib::Server::HandlerResponse::Unhandled;
    // CORS only hides replies from foreign pages; a change they send would
    // still be carried out, so it is refused here.
    if (!origin.empty() && !requestOriginAllowed(req, origin)) {
      return refuseEarly(req, res, refusalEnvelope(403, "不允许的来源", "ORIGIN_NOT_ALLOWED"));
    }
    if (req.has_header("Transfer-Encoding")) {
      return refuseEarly(req, res, refusalEnvelope(411, "请求需要注明内容长度", "LENGTH_REQUIRED"));
    }
    auto declared = std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10);
    if (declared > 0 && !acceptedBodyType(req.get_header_value("Content-Type"))) {
      return refuseEarly(req, res,
                         refusalEnvelope(415, "请求内容应为 JSON", "UNSUPPORTED_MEDIA_TYPE"));
    }
    if (auto refusal = router.screen(req.method, routingPath(req), declared,
                                     req.get_header_value("Authorization"))) {
      return refuseEarly(req, res, std::move(*refusal));
    }
    return httplib::Server::HandlerResponse::Unhandled;
  }

  // A client that asks first (Expect: 100-continue) learns of an oversized
  // body before sending it. Others send it; the library reads it (up to the
  // largest limit of any route) and the router answers 413, because a reply
  // sent while the client still writes would reach it as a reset connection.
  int expectContinue(const httplib::Request& req, httplib::Response& res) {
    auto declared = std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10);
    auto limit = router.bodyLimit(req.method, routingPath(req));
    if (limit && declared > *limit) {
      writeEnvelope(res, refusalEnvelope(413, "请求内容过大", "PAYLOAD_TOO_LARGE"));
      addCors(req, res);
      return 413;
    }
    return 100;
  }

  void handle(const httplib::Request& in, httplib::Response& res) {
    Request req;
    req.method = in.method;
    req.path = routingPath(in);
    req.remoteAddress = clientAddress(in);
    for (const auto& [name, value] : in.headers)
      req.headers.emplace_back(lowerCase(name), value);
    for (const auto& [name, value] : in.params)
      req.query.emplace(name, value);
    req.bodySize = in.body.size();
    if (in.is_multipart_form_data()) {
      for (const auto& [name, part] : in.files) {
        req.bodySize += name.size() + part.filename.size() + part.content.size();
        if (part.filename.empty()) {
          req.fields.emplace(name, part.content);
        } else {
          req.files.push_back(UploadedFile{name, part.filename, part.content_type, part.content});
        }
      }
    } else {
      req.body = in.body;
    }
    writeEnvelope(res, router.dispatch(req));
    addCors(in, res);
    if (res.has_header("Content-Encoding")) {
      // A file sent as stored (already Brotli): the library would compress it
      // again for a browser that accepts compression, and it decides that from
      // the request alone. The request object is the library's own, not const.
      const_cast<httplib::Request&>(in).headers.erase("Accept-Encoding");
    }
  }

  httplib::Server::HandlerResponse onError(const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    writeEnvelope(res, refusalEnvelope(res.status, statusText(res.status)));
    addCors(req, res);
    return httplib::Server::HandlerResponse::Handled;
  }
};

Listener::Listener(const Router& router, util::Log& log, ListenerOptions options)
    : impl_(std::make_unique<Impl>(router, log, std::move(options))) {
  auto& s = impl_->server;
  int threads = impl_->options.threads;
  s.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  s.set_payload_max_length(std::max<std::size_t>(router.largestBodyLimit(), 64 * 1024));
  s.set_tcp_nodelay(true);
  // The library's default adds SO_REUSEPORT, which would let a second copy of
  // the app bind the same port and silently split the requests between both.
  s.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const void*>(&yes), sizeof yes);
  });
  s.set_keep_alive_max_count(1000);
  // A stop waits for every idle kept-alive connection to time out, so a long timeout
  // would hold up quitting the app; reconnecting on loopback costs next to nothing.
  s.set_keep_alive_timeout(1);
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    return impl_->preRouting(req, res);
  });
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    impl_->handle(req, res);
  };
  s.Get(".*", handler);
  s.Post(".*", handler);
  s.Put(".*", handler);
  s.Patch(".*", handler);
  s.Delete(".*", handler);
  s.set_expect_100_continue_handler([this](const httplib::Request& req, httplib::Response& res) {
    return impl_->expectContinue(req, res);
  });
  s.set_error_handler(httplib::Server::HandlerWithResponse(
      [this](const httplib::Request& req, httplib::Response& res) {
        return impl_->onError(req, res);
      }));
  s.set_exception_handler(
      [this](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
        impl_->log.line("fault " + req.method + " " + req.path);
        impl_->writeEnvelope(res, refusalEnvelope(500, "服务器内部错误，请稍后再试"));
      });
  // Method, path without query, status and time only: queries and bodies may
  // hold tokens, codes or passwords.
  s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    impl_->log.line(req.method + " " + req.path + " " + std::to_string(res.status));
  });
}

Listener::~Listener() {
  stop();
}

BindOutcome Listener::bind(const std::string& host, int port) {
  BindOutcome out;
  errno = 0;
  int bound = -1;
  if (port == 0) {
    bound = impl_->server.bind_to_any_port(host);
  } else if (impl_->server.bind_to_port(host, port)) {
    bound = port;
  }
  if (bound <= 0) {
    out.addressInUse = errno == EADDRINUSE;
    if (!out.addressInUse && port != 0) {
      // Some failures reset errno; a listener that answers means the port is taken.
      httplib::Client probe(host, port);
      probe.set_connection_timeout(0, 300000);
      out.addressInUse = static_cast<bool>(probe.Get("/"));
    }
    out.error = out.addressInUse ? "端口 " + std::to_string(port) + " 已被占用"
                                 : "无法在 " + host + ":" + std::to_string(port) + " 上监听";
    return out;
  }
  out.ok = true;
  out.port = bound;
  return out;
}

void Listener::serve() {
  impl_->server.listen_after_bind();
}

bool Listener::running() const {
  return impl_->server.is_running();
}

void Listener::stop() {
  impl_->server.stop();
}

}  // namespace velmoria::service::http
