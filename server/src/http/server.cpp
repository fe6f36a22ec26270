#include "http/server.h"

#include <fcntl.h>
#include <httplib.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "http/connection_gate.h"
#include "http/envelope.h"
#include "http/router.h"
#include "util/log.h"

namespace velmoria::service::http {

namespace {

constexpr const char* kAllowedHeaders = "Authorization, Content-Type, X-Requested-With";
constexpr const char* kAllowedMethods = "GET, POST, PUT, PATCH, DELETE, OPTIONS";

// The refusal the transport itself writes for `status`, with its code.
struct StatusRefusal {
  const char* message;
  const char* code;
};

StatusRefusal statusRefusal(int status) {
  switch (status) {
    case 400:
      return {"请求格式不正确", "BAD_REQUEST"};
    case 404:
      return {"接口不存在", "ROUTE_NOT_FOUND"};
    case 413:
      return {"请求内容过大", "PAYLOAD_TOO_LARGE"};
    case 414:
      return {"请求地址过长", "URI_TOO_LONG"};
    default:
      return {"请求失败", "REQUEST_FAILED"};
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

// Scripts only from the service's own origin and no inline script, no
// plugins, no <base>, never inside a frame. Styles may be inline: the editor
// and the charts set them.
constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; object-src 'none'; base-uri 'none'; "
    "frame-ancestors 'none'; form-action 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob: https:; font-src 'self' data:; connect-src 'self' blob: data:; "
    "worker-src 'self' blob:";

httplib::Headers securityHeaders() {
  return {{"Content-Security-Policy", kContentSecurityPolicy},
          {"X-Frame-Options", "DENY"},
          {"Referrer-Policy", "no-referrer"},
          {"X-Content-Type-Options", "nosniff"}};
}

bool waitUntil(int fd, short events, time_t sec, time_t usec) {
  pollfd p{fd, events, 0};
  int ms = static_cast<int>(sec * 1000 + usec / 1000);
  for (;;) {
    int n = ::poll(&p, 1, ms);
    if (n < 0 && errno == EINTR) continue;
    return n > 0;
  }
}

// A connection the gate handed over: bytes it read ahead come first.
class GatedStream final : public httplib::Stream {
 public:
  GatedStream(GatedConnection& c, time_t readSec, time_t readUsec, time_t writeSec,
              time_t writeUsec)
      : c_(c), readSec_(readSec), readUsec_(readUsec), writeSec_(writeSec), writeUsec_(writeUsec) {}
  ~GatedStream() override { c_.buffered.erase(0, consumed_); }

  bool is_readable() const override {
    return consumed_ < c_.buffered.size() || waitUntil(c_.fd, POLLIN, readSec_, readUsec_);
  }
  bool is_writable() const override { return waitUntil(c_.fd, POLLOUT, writeSec_, writeUsec_); }

  ssize_t read(char* ptr, size_t size) override {
    if (consumed_ < c_.buffered.size()) {
      auto n = std::min(size, c_.buffered.size() - consumed_);
      std::memcpy(ptr, c_.buffered.data() + consumed_, n);
      consumed_ += n;
      return static_cast<ssize_t>(n);
    }
    if (!waitUntil(c_.fd, POLLIN, readSec_, readUsec_)) return -1;
    for (;;) {
      auto n = ::recv(c_.fd, ptr, size, MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      return n;
    }
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!waitUntil(c_.fd, POLLOUT, writeSec_, writeUsec_)) return -1;
    for (;;) {
      auto n = ::send(c_.fd, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      return n;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    addressOf(::getpeername, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    addressOf(::getsockname, ip, port);
  }
  socket_t socket() const override { return c_.fd; }

 private:
  template <typename Query>
  void addressOf(Query query, std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (query(c_.fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return;
    char host[NI_MAXHOST] = {};
    char service[NI_MAXSERV] = {};
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&addr), len, host, sizeof host, service,
                      sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
      ip = host;
      port = std::atoi(service);
    }
  }

  GatedConnection& c_;
  std::size_t consumed_ = 0;
  time_t readSec_, readUsec_, writeSec_, writeUsec_;
};

// The library's accept loop hands every new socket to the gate (through the
// overridden process_and_close_socket); the gate passes a connection to the
// workers once its request head is whole, and gets it back after the reply.
class GatedServer final : public httplib::Server {
 public:
  GatedServer(GateOptions gateOptions, int threads)
      : threads_(threads),
        gateOptions_(gateOptions),
        gate_(gateOptions, [this](std::unique_ptr<GatedConnection> c) { toWorker(std::move(c)); }) {
    new_task_queue = [this] { return new AcceptQueue(*this); };
  }

  // The library listens with a backlog of 5; a burst of connections (a page
  // load opens several) would have its later ones wait for a retried SYN.
  void widenBacklog() {
    socket_t sock = svr_sock_;
    if (sock != INVALID_SOCKET) ::listen(sock, 512);
  }

 private:
  // Runs the accept loop's jobs at once: each only admits a socket to the gate.
  class AcceptQueue final : public httplib::TaskQueue {
   public:
    explicit AcceptQueue(GatedServer& server) : server_(server) {
      server_.workers_ = std::make_unique<httplib::ThreadPool>(server_.threads_);
    }
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {
      // Waiting connections close now; requests being answered finish.
      server_.gate_.stop();
      server_.workers_->shutdown();
    }

   private:
    GatedServer& server_;
  };

  bool process_and_close_socket(socket_t sock) override {
    gate_.admit(sock);
    return true;
  }

  void toWorker(std::unique_ptr<GatedConnection> c) {
    auto* raw = c.release();
    workers_->enqueue([this, raw] { serve(std::unique_ptr<GatedConnection>(raw)); });
  }

  void serve(std::unique_ptr<GatedConnection> c) {
    bool keep = false;
    do {
      GatedStream stream(*c, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_,
                         write_timeout_usec_);
      bool last = c->served + 1 >= keep_alive_max_count_ || svr_sock_ == INVALID_SOCKET;
      bool closed = false;
      bool ok = process_request(stream, last, closed, {});
      ++c->served;
      keep = ok && !closed && !last;
    } while (keep && nextHeadSoon(*c));
    if (keep) {
      gate_.wait(std::move(c));
    } else {
      closeSocket(c->fd);
    }
  }

  // A client that sends its next request as soon as it has the reply (a page
  // loading its pieces, a tool calling in a loop) is answered on the same
  // worker, without the round trip through the gate's thread. The worker
  // waits only a moment and reads no more than a head may hold; a client that
  // is slower, idle or sends its head in pieces goes back to the gate with
  // what was read, so it still holds no worker.
  bool nextHeadSoon(GatedConnection& c) const {
    if (headComplete(c.buffered)) return true;
    auto until = std::chrono::steady_clock::now() + kNextHeadWait;
    for (;;) {
      if (c.buffered.size() >= gateOptions_.maxHeadBytes) return false;
      auto left = std::chrono::duration_cast<std::chrono::microseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{c.fd, POLLIN, 0};
      timespec wait{0, static_cast<long>(left.count()) * 1000};
      int n = ::ppoll(&p, 1, &wait, nullptr);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || !(p.revents & POLLIN)) return false;
      char chunk[4096];
      auto room = std::min(sizeof chunk, gateOptions_.maxHeadBytes - c.buffered.size());
      auto got = ::recv(c.fd, chunk, room, MSG_DONTWAIT);
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
      // A closed or failed connection: the gate sees the same and drops it.
      if (got <= 0) return false;
      c.buffered.append(chunk, static_cast<std::size_t>(got));
      if (headComplete(c.buffered)) return true;
    }
  }

  static constexpr auto kNextHeadWait = std::chrono::microseconds(1000);

  int threads_;
  GateOptions gateOptions_;
  std::unique_ptr<httplib::ThreadPool> workers_;
  ConnectionGate gate_;
};

// Files of one multipart body, written as they arrive; removed when the
// request ends unless a handler moved them into place.
struct SpooledParts {
  std::filesystem::path dir;
  std::vector<std::filesystem::path> written;
  int fd = -1;

  ~SpooledParts() {
    finish();
    for (const auto& path : written) {
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
  }

  bool start() {
    finish();
    std::string name = (dir / "part-XXXXXX").string();
    fd = ::mkstemp(name.data());  // mode 0600
    if (fd < 0) return false;
    written.emplace_back(name);
    return true;
  }

  bool append(const char* data, std::size_t size) {
    while (size > 0) {
      auto n = ::write(fd, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  void finish() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

constexpr std::size_t kSniffBytes = 64;
constexpr std::size_t kFieldBytes = 64 * 1024;

}  // namespace

struct Listener::Impl {
  const Router& router;
  util::Log& log;
  ListenerOptions options;
  GatedServer server;
  // Multipart bodies being received; the rest wait for a turn (disk and
  // workers, not memory: their files go straight to disk).
  std::mutex uploadsMutex;
  std::condition_variable uploadDone;
  int uploadsInFlight = 0;

  static GateOptions gateOptions(const ConnectionLimits& limits) {
    GateOptions g;
    g.headDeadline = std::chrono::milliseconds(limits.headDeadlineMs);
    g.idleTimeout = std::chrono::milliseconds(limits.idleTimeoutMs);
    g.waitingPerAddress = static_cast<std::size_t>(std::max(1, limits.waitingPerAddress));
    return g;
  }

  Impl(const Router& r, util::Log& l, ListenerOptions o)
      : router(r),
        log(l),
        options(std::move(o)),
        server(gateOptions(options.limits), std::max(1, options.threads)) {}

  // Holds one of the upload turns for as long as it lives.
  struct UploadTurn {
    Impl* owner = nullptr;
    ~UploadTurn() {
      if (!owner) return;
      {
        std::lock_guard lock(owner->uploadsMutex);
        --owner->uploadsInFlight;
      }
      owner->uploadDone.notify_one();
    }
  };
  bool takeUploadTurn(UploadTurn& turn) {
    std::unique_lock lock(uploadsMutex);
    int limit = std::max(1, options.limits.uploadsInFlight);
    if (!uploadDone.wait_for(lock, std::chrono::seconds(30),
                             [&] { return uploadsInFlight < limit; })) {
      return false;
    }
    ++uploadsInFlight;
    turn.owner = this;
    return true;
  }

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
                                     req.get_header_value("Authorization"), req.params)) {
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
    auto limit = router.bodyLimit(req.method, routingPath(req), req.params);
    if (limit && declared > *limit) {
      writeEnvelope(res, refusalEnvelope(413, "请求内容过大", "PAYLOAD_TOO_LARGE"));
      addCors(req, res);
      return 413;
    }
    return 100;
  }

  Request translate(const httplib::Request& in) const {
    Request req;
    req.method = in.method;
    req.path = routingPath(in);
    req.remoteAddress = clientAddress(in);
    for (const auto& [name, value] : in.headers)
      req.headers.emplace_back(lowerCase(name), value);
    for (const auto& [name, value] : in.params)
      req.query.emplace(name, value);
    return req;
  }

  void answer(const httplib::Request& in, httplib::Response& res, Request& req) {
    writeEnvelope(res, router.dispatch(req));
    addCors(in, res);
    if (res.has_header("Content-Encoding")) {
      // A file sent as stored (already Brotli): the library would compress it
      // again for a browser that accepts compression, and it decides that from
      // the request alone. The request object is the library's own, not const.
      const_cast<httplib::Request&>(in).headers.erase("Accept-Encoding");
    }
  }

  // Requests without a body (GET).
  void handle(const httplib::Request& in, httplib::Response& res) {
    auto req = translate(in);
    req.body = in.body;
    req.bodySize = in.body.size();
    answer(in, res, req);
  }

  // Requests with a body, read here: JSON into memory (its route's limit was
  // checked before), multipart files straight into files.
  void handleBody(const httplib::Request& in, httplib::Response& res,
                  const httplib::ContentReader& reader) {
    auto req = translate(in);
    if (!in.is_multipart_form_data()) {
      if (!reader([&](const char* data, std::size_t size) {
            req.body.append(data, size);
            return true;
          })) {
        return;  // the library answers a broken or oversized body
      }
      req.bodySize = req.body.size();
      answer(in, res, req);
      return;
    }
    UploadTurn turn;
    if (!takeUploadTurn(turn)) {
      writeEnvelope(res, refusalEnvelope(503, "上传的人太多，请稍后再试", "UPLOADS_BUSY"));
      addCors(in, res);
      res.set_header("Connection", "close");
      return;
    }
    SpooledParts spool;
    spool.dir =
        options.spoolDir.empty() ? std::filesystem::temp_directory_path() : options.spoolDir;
    std::size_t fieldBytes = 0;
    std::string fieldName;
    std::string fieldValue;
    bool inField = false;
    bool refused = false;
    auto endField = [&] {
      if (inField) req.fields.emplace(fieldName, fieldValue);
      inField = false;
    };
    bool ok = reader(
        [&](const httplib::MultipartFormData& part) {
          endField();
          req.bodySize += part.name.size() + part.filename.size();
          if (part.filename.empty()) {
            inField = true;
            fieldName = part.name;
            fieldValue.clear();
            return true;
          }
          if (!spool.start()) return false;
          req.files.push_back(UploadedFile{
              part.name, part.filename, part.content_type, spool.written.back(), 0, {}});
          return true;
        },
        [&](const char* data, std::size_t size) {
          req.bodySize += size;
          if (inField) {
            fieldBytes += size;
            if (fieldBytes > kFieldBytes) {
              refused = true;
              return false;
            }
            fieldValue.append(data, size);
            return true;
          }
          if (req.files.empty()) return true;
          auto& file = req.files.back();
          if (file.head.size() < kSniffBytes) {
            file.head.append(data, std::min(size, kSniffBytes - file.head.size()));
          }
          file.size += size;
          return spool.append(data, size);
        });
    endField();
    spool.finish();
    if (!ok) {
      if (refused) {
        writeEnvelope(res, refusalEnvelope(413, "请求内容过大", "PAYLOAD_TOO_LARGE"));
      } else if (res.status < 400) {
        writeEnvelope(res, refusalEnvelope(400, "上传内容不完整", "INVALID_BODY"));
      }
      addCors(in, res);
      res.set_header("Connection", "close");
      return;
    }
    answer(in, res, req);
  }

  httplib::Server::HandlerResponse onError(const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    auto refusal = statusRefusal(res.status);
    writeEnvelope(res, refusalEnvelope(res.status, refusal.message, refusal.code));
    addCors(req, res);
    return httplib::Server::HandlerResponse::Handled;
  }
};

Listener::Listener(const Router& router, util::Log& log, ListenerOptions options)
    : impl_(std::make_unique<Impl>(router, log, std::move(options))) {
  auto& s = impl_->server;
  s.set_payload_max_length(std::max<std::size_t>(router.largestBodyLimit(), 64 * 1024));
  s.set_tcp_nodelay(true);
  // The library's default adds SO_REUSEPORT, which would let a second copy of
  // the app bind the same port and silently split the requests between both.
  s.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const void*>(&yes), sizeof yes);
  });
  // Idle kept-alive connections wait in the gate, not on a worker, and a stop
  // closes them at once.
  s.set_keep_alive_max_count(1000);
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    return impl_->preRouting(req, res);
  });
  s.set_default_headers(securityHeaders());
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    impl_->handle(req, res);
  };
  auto bodyHandler = [this](const httplib::Request& req, httplib::Response& res,
                            const httplib::ContentReader& reader) {
    impl_->handleBody(req, res, reader);
  };
  s.Get(".*", handler);
  // Methods that may carry a body, with or without one.
  s.Post(".*", bodyHandler);
  s.Put(".*", bodyHandler);
  s.Patch(".*", bodyHandler);
  s.Delete(".*", bodyHandler);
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
  s.set_exception_handler([this](const httplib::Request& req, httplib::Response& res,
                                 std::exception_ptr) {
    impl_->log.line("fault " + req.method + " " + req.path);
    impl_->writeEnvelope(res, refusalEnvelope(500, "服务器内部错误，请稍后再试", "INTERNAL_ERROR"));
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
  impl_->server.widenBacklog();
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
