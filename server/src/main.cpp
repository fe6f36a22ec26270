// velmoria-service backup --to FILE | restore --from FILE   (see backup/command.h)
// velmoria-service [--port N] [--bind ADDR] [--data-dir DIR] [--allow-origin ORIGIN]...
//                  [--allow-host NAME]... [--public-origin ORIGIN] [--link-origin ORIGIN]
//                  [--database URL] [--pool N] [--trust-proxy ADDR]... [--client-dir DIR]
//                  [--smtp-host HOST] [--smtp-port N] [--smtp-security starttls|tls|none]
//                  [--smtp-user NAME] [--smtp-from MAILBOX] [--smtp-config FILE]
//                  [--downloads-dir DIR] [--usage-retention-days N] [--no-product-events] [--quiet]
// velmoria-service staff COMMAND ...   (see app/staff.cpp)
//
// The SMTP password comes from VELMORIA_SMTP_PASSWORD or the config file (mode
// 0600), never from the command line, which every user of the machine can list.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "backup/command.h"
#include "velmoria/service.h"
#include "web/embedded_client.h"

namespace {

int usage(const char* problem) {
  std::cerr << "velmoria-service: " << problem << "\n"
            << "usage: velmoria-service [--port N] [--bind ADDR] [--data-dir DIR] "
               "[--allow-origin ORIGIN]... [--allow-host NAME]... [--public-origin ORIGIN]\n"
               "                        [--link-origin ORIGIN] [--database URL] [--pool N]\n"
               "                        [--trust-proxy ADDR]... [--client-dir DIR]\n"
               "                        [--smtp-host HOST] [--smtp-port N] "
               "[--smtp-security starttls|tls|none]\n"
               "                        [--smtp-user NAME] [--smtp-from MAILBOX] "
               "[--smtp-config FILE]\n"
               "                        [--downloads-dir DIR] [--usage-retention-days N] "
               "[--no-product-events] [--quiet]\n"
               "       velmoria-service staff announce|withdraw|grant|approve|answer|... (staff with no command lists them)\n"
               "The SMTP password is read from VELMORIA_SMTP_PASSWORD or the config file.\n";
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
  if (argc > 1 &&
      (std::string_view(argv[1]) == "backup" || std::string_view(argv[1]) == "restore")) {
    return velmoria::service::backup::runCommand(argc - 1, argv + 1);
  }
  velmoria::service::ServiceConfig config;
  if (const char* url = std::getenv("VELMORIA_DATABASE_URL"); url && *url) config.databaseUrl = url;
  std::vector<std::string> publicOrigins;
  velmoria::service::SmtpConfig smtp;
  bool smtpGiven = false;
  std::string smtpFile;
  std::string smtpSecurity;
  if (argc > 1 && std::string_view(argv[1]) == "staff") {
    std::vector<std::string> args(argv + 2, argv + argc);
    return velmoria::service::runStaffCommand(config, args, std::cout, std::cerr);
  }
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
    } else if (arg == "--client-dir") {
      // The built web client in a folder instead of the one built into the program.
      const char* v = next();
      if (!v) return usage("--client-dir needs a folder");
      config.clientDir = v;
    } else if (arg == "--smtp-host") {
      const char* v = next();
      if (!v) return usage("--smtp-host needs a host name");
      smtp.host = v;
      smtpGiven = true;
    } else if (arg == "--smtp-port") {
      const char* v = next();
      if (!v || !parsePort(v, smtp.port) || smtp.port == 0)
        return usage("--smtp-port needs a number from 1 to 65535");
      smtpGiven = true;
    } else if (arg == "--smtp-security") {
      const char* v = next();
      if (!v) return usage("--smtp-security needs starttls, tls or none");
      smtpSecurity = v;
      smtpGiven = true;
    } else if (arg == "--smtp-user") {
      const char* v = next();
      if (!v) return usage("--smtp-user needs a name");
      smtp.user = v;
      smtpGiven = true;
    } else if (arg == "--smtp-from") {
      const char* v = next();
      if (!v) return usage("--smtp-from needs a mailbox");
      smtp.from = v;
      smtpGiven = true;
    } else if (arg == "--smtp-config") {
      const char* v = next();
      if (!v) return usage("--smtp-config needs a file");
      smtpFile = v;
      smtpGiven = true;
    } else if (arg == "--smtp-password" || arg.starts_with("--smtp-password=")) {
      return usage(
          "the SMTP password is never taken from the command line: set "
          "VELMORIA_SMTP_PASSWORD or put it in the --smtp-config file (mode 0600)");
    } else if (arg == "--downloads-dir") {
      // Where releases.json, icons/, packages/ and SHA256SUMS.txt of /download/ are kept.
      const char* v = next();
      if (!v) return usage("--downloads-dir needs a folder");
      config.downloadsDir = v;
    } else if (arg == "--usage-retention-days") {
      const char* v = next();
      int days = 0;
      if (!v || !parsePort(v, days) || days < 1 || days > 3650)
        return usage("--usage-retention-days needs a number from 1 to 3650");
      config.usageRetentionDays = days;
    } else if (arg == "--no-product-events") {
      config.productEvents = false;
    } else if (arg == "--quiet") {
      config.logToStderr = false;
    } else if (arg == "--help" || arg == "-h") {
      usage("the local Velmoria service");
      return 0;
    } else {
      return usage(("unknown argument " + std::string(arg)).c_str());
    }
  }

  if (smtpGiven) {
    // Flags win over the file; the password comes from the environment or the file.
    velmoria::service::SmtpConfig merged;
    std::string error;
    if (!smtpFile.empty() && !velmoria::service::readSmtpConfigFile(smtpFile, merged, error))
      return usage(error.c_str());
    if (!smtp.host.empty()) merged.host = smtp.host;
    if (smtp.port) merged.port = smtp.port;
    if (!smtpSecurity.empty()) merged.security = smtpSecurity;
    if (!smtp.user.empty()) merged.user = smtp.user;
    if (!smtp.from.empty()) merged.from = smtp.from;
    if (const char* password = std::getenv("VELMORIA_SMTP_PASSWORD"); password && *password)
      merged.password = password;
    if (auto problem = velmoria::service::checkSmtpConfig(merged); !problem.empty())
      return usage(problem.c_str());
    config.smtp = merged;
  }

  if (!config.clientDir.empty()) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(config.clientDir / "index.html", ignored))
      return usage("--client-dir needs a built web client (index.html missing)");
  } else if (auto packed = velmoria::service::web::embeddedAssets(); !packed.entries.empty()) {
    config.clientFiles = velmoria::service::packedClientFiles(packed.entries, packed.blob);
  }

  if (!publicOrigins.empty()) {
    config.publicOrigin = publicOrigins.front();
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
