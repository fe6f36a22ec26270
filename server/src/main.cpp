// velmoria-service [--port N] [--bind ADDR] [--data-dir DIR] [--allow-origin ORIGIN]...
//                  [--allow-host NAME]... [--public-origin ORIGIN] [--link-origin ORIGIN]
//                  [--database URL] [--pool N] [--trust-proxy ADDR]... [--quiet]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "velmoria/service.h"

namespace {

int usage(const char* problem) {
  std::cerr << "velmoria-service: " << problem << "\n"
            << "usage: velmoria-service [--port N] [--bind ADDR] [--data-dir DIR] "
               "[--allow-origin ORIGIN]... [--allow-host NAME]... [--public-origin ORIGIN]\n"
               "                        [--link-origin ORIGIN] [--database URL] [--pool N]\n"
               "                        [--trust-proxy ADDR]... [--quiet]\n";
  return 2;
}

bool parsePort(std::string_view text, int& port) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > 65535) return false;
  port = value;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  velmoria::service::ServiceConfig config;
  if (const char* url = std::getenv("VELMORIA_DATABASE_URL"); url && *url) config.databaseUrl = url;
  std::vector<std::string> publicOrigins;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--port") {
      const char* v = next();
      if (!v || !parsePort(v, config.port)) return usage("--port needs a number from 0 to 65535");
    } else if (arg == "--bind") {
      const char* v = next();
      if (!v) return usage("--bind needs an address");
      config.bindAddress = v;
    } else if (arg == "--data-dir") {
      const char* v = next();
      if (!v) return usage("--data-dir needs a folder");
      config.dataDir = v;
    } else if (arg == "--allow-origin") {
      const char* v = next();
      if (!v) return usage("--allow-origin needs an origin");
      config.allowedOrigins.emplace_back(v);
    } else if (arg == "--allow-host") {
      // A name people reach the service by (besides IP addresses and localhost).
      const char* v = next();
      if (!v) return usage("--allow-host needs a host name");
      config.allowedHosts.emplace_back(v);
    } else if (arg == "--public-origin") {
      // Where people open the service, e.g. https://time.example.org behind a proxy:
      // its pages may send changes, and its host name is answered.
      const char* v = next();
      if (!v) return usage("--public-origin needs an origin");
      publicOrigins.emplace_back(v);
    } else if (arg == "--database") {
      // sqlite:PATH or postgresql://… (a password belongs in ~/.pgpass or in
      // VELMORIA_DATABASE_URL, not on a command line others can list).
      const char* v = next();
      if (!v) return usage("--database needs an address");
      config.databaseUrl = v;
    } else if (arg == "--pool") {
      const char* v = next();
      int size = 0;
      if (!v || !parsePort(v, size) || size < 1 || size > 1000)
        return usage("--pool needs a number from 1 to 1000");
      config.databasePoolSize = size;
    } else if (arg == "--trust-proxy") {
      // A reverse proxy whose X-Forwarded-For names the client (sign-in limits count per client).
      const char* v = next();
      if (!v) return usage("--trust-proxy needs an address");
      config.trustedProxies.emplace_back(v);
    } else if (arg == "--link-origin") {
      const char* v = next();
      if (!v) return usage("--link-origin needs an origin");
      config.linkOrigin = v;
    } else if (arg == "--quiet") {
      config.logToStderr = false;
    } else if (arg == "--help" || arg == "-h") {
      usage("the local Velmoria service");
      return 0;
    } else {
      return usage(("unknown argument " + std::string(arg)).c_str());
    }
  }

  if (!publicOrigins.empty()) {
    // Public origins come on top of the allowed ones (the desktop defaults when none are given).
    if (config.allowedOrigins.empty())
      config.allowedOrigins = velmoria::service::defaultAllowedOrigins();
    for (const auto& origin : publicOrigins)
      config.allowedOrigins.push_back(origin);
  }

  // Block the stop signals before any thread starts, so that every worker
  // inherits the mask and only sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  velmoria::service::Service service(config);
  auto started = service.start();
  if (!started.ok) {
    std::cerr << "velmoria-service: " << started.error << "\n";
    return started.addressInUse ? 3 : 1;
  }
  std::cout << "listening on " << config.bindAddress << ":" << started.port << std::endl;

  int received = 0;
  sigwait(&stopSignals, &received);
  // Requests in flight finish; the database closes after the last one.
  service.stop();
  return 0;
}
