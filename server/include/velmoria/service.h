// The local service as a library: the `velmoria-service` program and the
// desktop shell both start it through this interface.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmoria::service {

namespace http {
class Router;
}

struct ServiceConfig {
  std::string bindAddress = "127.0.0.1";
  int port = 3000;  // 0 picks an ephemeral port
  std::filesystem::path dataDir;  // empty: defaultDataDir()
  // "sqlite:PATH" or "postgresql://…"; empty: the data folder's velmoria.db.
  // Uploads and the outbox stay in the data folder either way: instances that
  // share a database share that folder too.
  std::string databaseUrl;
  int databasePoolSize = 16;  // connections to PostgreSQL per instance
  // Reverse proxies (their addresses) whose X-Forwarded-For names the client.
  std::vector<std::string> trustedProxies;
  std::vector<std::string> allowedOrigins;  // empty: defaultAllowedOrigins()
  // Host names requests may be addressed to, besides IP literals, localhost,
  // the bound address and the hosts of the allowed origins.
  std::vector<std::string> allowedHosts;
  // Origin of the client pages that links in mails open (verification,
  // password reset); empty: the first allowed origin.
  std::string linkOrigin;
  bool logToStderr = true;  // the log also goes to <data>/service.log
  int threads = 16;         // request workers; a keep-alive connection holds one
  // Routes added after the areas' own (benchmarks and tests).
  std::vector<std::function<void(http::Router&)>> extraRoutes;
};

struct StartResult {
  bool ok = false;
  int port = 0;               // the bound port when ok
  bool addressInUse = false;  // the port was taken by another listener
  std::string error;          // what went wrong, for the user, when not ok
};

// `$XDG_DATA_HOME/velmoria`, else `~/.local/share/velmoria`.
std::filesystem::path defaultDataDir();
// The desktop asset origin and the development origins.
std::vector<std::string> defaultAllowedOrigins();

// True when a Velmoria service answers at host:port and proves that it reads
// `dataDir` (empty: defaultDataDir()), i.e. runs for this same account.
bool isOwnServiceAt(const std::string& host, int port, const std::filesystem::path& dataDir);

class Service {
 public:
  explicit Service(ServiceConfig config);
  ~Service();  // stops the service if it runs
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Opens the data folder, migrates the database, binds and starts serving on
  // background threads. Returns once requests are accepted, or with the error.
  StartResult start();
  // Stops accepting, lets requests in flight finish, closes the database.
  void stop();
  bool running() const;
  int port() const;  // the bound port while running, else 0
  const std::filesystem::path& dataDir() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmoria::service
