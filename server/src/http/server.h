// The HTTP listener around the router: connections wait for a whole request
// head without holding a worker (see connection_gate.h), CORS and preflight,
// early body-size refusals, multipart bodies streamed to files, security
// headers and the request log. The one place that includes the HTTP
// library's server half.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "velmoria/service.h"

namespace velmoria::service::util {
class Log;
}

namespace velmoria::service::http {

class Router;

struct ListenerOptions {
  // Origins whose pages may call the service (CORS) and send it changes.
  std::vector<std::string> allowedOrigins;
  // Host names (without port) requests may be addressed to, besides IP
  // literals and localhost names.
  std::vector<std::string> allowedHosts;
  // Reverse proxies whose X-Forwarded-For (its last address) names the client.
  std::vector<std::string> trustedProxies;
  int threads = 16;  // workers; only requests whose head has arrived take one
  // Where multipart files are written while they arrive (private, on the
  // uploads' file system); empty: the system's temporary folder.
  std::filesystem::path spoolDir;
  ConnectionLimits limits;
};

struct BindOutcome {
  bool ok = false;
  int port = 0;
  bool addressInUse = false;
  std::string error;
};

class Listener {
 public:
  Listener(const Router& router, util::Log& log, ListenerOptions options);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  BindOutcome bind(const std::string& host, int port);
  // Serves until stop(); run it on its own thread.
  void serve();
  bool running() const;
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmoria::service::http
