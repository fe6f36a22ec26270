#include "velmoria/service.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "app/area.h"
#include "app/service_key.h"
#include "backup/keeper.h"
#include "db/database.h"
#include "db/postgres_connection.h"
#include "diary/nightly_drafts.h"
#include "http/envelope.h"
#include "http/router.h"
#include "http/server.h"
#include "mail/outbox.h"
#include "mail/smtp.h"
#include "util/clock.h"
#include "util/crypto.h"
#include "util/log.h"
#include "util/private_files.h"
#include "web/client_pages.h"

namespace velmoria::service {

std::filesystem::path defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return std::filesystem::path(xdg) / "velmoria";
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "velmoria";
}

std::vector<std::string> defaultAllowedOrigins() {
  return {"http://velmoria.localhost", "http://localhost:5173", "http://127.0.0.1:5173",
          "http://localhost:4173", "http://127.0.0.1:4173"};
}

namespace {

// Names a request may carry in its Host header besides IP literals and
// localhost: a name that resolves to this service only because someone
// pointed it here (DNS rebinding) is refused.
std::vector<std::string> allowedHosts(const ServiceConfig& cfg) {
  std::vector<std::string> hosts = cfg.allowedHosts;
  hosts.push_back(cfg.bindAddress);
  for (const auto& origin : cfg.allowedOrigins) {
    auto start = origin.find("://");
    if (start == std::string::npos) continue;
    auto host = origin.substr(start + 3);
    host = host.substr(0, host.find('/'));
    if (!host.empty() && host.front() != '[') host = host.substr(0, host.find(':'));
    hosts.push_back(host);
  }
  return hosts;
}

// The address people's browsers reach this service at, for mailed links when
// no public origin is configured: a wildcard bind is reached on loopback.
std::string ownOrigin(const std::string& bindAddress, int port) {
  std::string host = bindAddress;
  if (host.empty() || host == "0.0.0.0") host = "127.0.0.1";
  if (host == "::" || host == "[::]") host = "::1";
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  return "http://" + host + ":" + std::to_string(port);
}

std::unique_ptr<mail::Mailer> openMailer(const ServiceConfig& cfg, util::Log& log) {
  if (!cfg.smtp) return std::make_unique<mail::Outbox>(cfg.dataDir / "outbox");
  if (auto problem = checkSmtpConfig(*cfg.smtp); !problem.empty())
    throw std::runtime_error(problem);
  mail::SmtpOptions options;
  options.host = cfg.smtp->host;
  options.port = cfg.smtp->port;
  options.security = cfg.smtp->security == "tls"    ? mail::SmtpSecurity::Tls
                     : cfg.smtp->security == "none" ? mail::SmtpSecurity::None
                                                    : mail::SmtpSecurity::StartTls;
  options.user = cfg.smtp->user;
  options.password = cfg.smtp->password;
  options.from = cfg.smtp->from;
  return std::make_unique<mail::SmtpMailer>(std::move(options), log);
}

std::filesystem::path sqliteStore(const ServiceConfig& cfg) {
  return db::sqliteFileOf(cfg.databaseUrl, cfg.dataDir / "velmoria.db");
}

bool isLoopback(const std::string& address) {
  return address == "127.0.0.1" || address == "::1" || address == "localhost";
}

// The store the configuration names.
std::unique_ptr<db::Database> openDatabase(const ServiceConfig& cfg) {
  const auto defaultFile = cfg.dataDir / "velmoria.db";
  if (!db::isPostgresAddress(cfg.databaseUrl)) {
    // SQLite gives its -wal and -shm files the mode of the database file.
    util::createPrivateFile(db::sqliteFileOf(cfg.databaseUrl, defaultFile));
  }
  return db::openDatabase(cfg.databaseUrl, defaultFile,
                          static_cast<std::size_t>(cfg.databasePoolSize));
}

}  // namespace

namespace app {

// The store of `cfg` with every area's schema in place, as a started service
// would leave it, for commands that work on the store without serving.
std::unique_ptr<db::Database> openMigratedStore(const ServiceConfig& cfg,
                                                std::filesystem::path dataDir) {
  util::initCrypto();
  util::makePrivateTree(dataDir);
  ServiceConfig withFolder = cfg;
  withFolder.dataDir = dataDir;
  auto database = openDatabase(withFolder);
  util::Log log(dataDir / "service.log", false);
  mail::Outbox outbox(dataDir / "outbox");
  Context context{*database, dataDir, dataDir / "uploads", log, outbox, "", "", ""};
  http::Router router;
  Area area(router, context);
  registerAreas(area);
  auto conn = database->connection();
  if (database->dialect() == db::Dialect::Postgres)
    db::applyMigrations(*conn, {"store", db::postgresFunctions()});
  for (const auto& m : area.migrations())
    db::applyMigrations(*conn, m);
  return database;
}

}  // namespace app

struct Service::Impl {
  ServiceConfig config;
  std::mutex mutex;  // start() and stop() may come from different threads
  std::unique_ptr<util::Log> log;
  std::unique_ptr<db::Database> db;
  std::unique_ptr<backup::Keeper> backups;
  std::unique_ptr<mail::Mailer> mailer;
  std::unique_ptr<web::ClientPages> pages;
  std::unique_ptr<app::Context> context;
  std::unique_ptr<http::Router> router;
  std::unique_ptr<http::Listener> listener;
  std::unique_ptr<diary::NightlyDrafts> nightly;
  std::thread thread;
  std::atomic<bool> serveEnded{false};

  void release() {
    nightly.reset();
    listener.reset();
    router.reset();
    context.reset();
    pages.reset();
    mailer.reset();
    backups.reset();
    db.reset();
    log.reset();
  }
};

namespace {

// List replies of a few hundred kilobytes are built and freed on every request. With the C
// library's defaults each such block goes back to the kernel (a trimmed heap top or an unmapped
// block) and the next request maps it again: the page faults and cross-core TLB flushes cost
// more than building the reply. Blocks under 32 MiB stay on the heap and at most 64 MiB of free
// heap top is kept.
void keepReplyMemory() {
#ifdef __GLIBC__
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
  });
#endif
}

}  // namespace

Service::Service(ServiceConfig config) : impl_(std::make_unique<Impl>()) {
  keepReplyMemory();
  impl_->config = std::move(config);
  if (impl_->config.dataDir.empty()) impl_->config.dataDir = defaultDataDir();
  if (impl_->config.allowedOrigins.empty()) impl_->config.allowedOrigins = defaultAllowedOrigins();
}

Service::~Service() {
  stop();
}

StartResult Service::start() {
  std::lock_guard lock(impl_->mutex);
  auto& s = *impl_;
  StartResult result;
  if (s.listener) {
    result.ok = true;
    result.port = s.config.port;
    return result;
  }
  const auto& cfg = s.config;
  try {
    util::initCrypto();
    // Folders and files of older versions were made with the umask's modes.
    util::makePrivateTree(cfg.dataDir);
    util::makePrivateDir(cfg.dataDir / "uploads" / "images");
    util::makePrivateDir(cfg.dataDir / "uploads" / "avatars");
    util::makePrivateDir(cfg.dataDir / "outbox");
    // Uploads in flight are written here as they arrive; what a killed
    // process left half-written goes.
    std::filesystem::remove_all(cfg.dataDir / "uploads" / ".incoming");
    util::makePrivateDir(cfg.dataDir / "uploads" / ".incoming");
    s.log = std::make_unique<util::Log>(cfg.dataDir / "service.log", cfg.logToStderr);
    auto serviceKey = app::loadOrCreateServiceKey(cfg.dataDir);
    s.db = openDatabase(cfg);
    s.mailer = openMailer(cfg, *s.log);
    // Without a configured origin, links get the service's own address once it is bound.
    std::string linkOrigin = cfg.linkOrigin.empty() ? cfg.publicOrigin : cfg.linkOrigin;
    s.context = std::make_unique<app::Context>(
        app::Context{*s.db, cfg.dataDir, cfg.dataDir / "uploads", *s.log, *s.mailer, linkOrigin,
                     serviceKey, serviceKey});
    if (s.db->dialect() == db::Dialect::Sqlite && cfg.keepBackups) {
      s.backups =
          std::make_unique<backup::Keeper>(sqliteStore(cfg), cfg.dataDir / "backups", *s.log);
      s.context->backups = s.backups.get();
      s.context->restoreAllowed = isLoopback(cfg.bindAddress);
    }
    s.context->usage = {cfg.usageRetentionDays, cfg.productEvents};
    s.context->downloadsDir = cfg.downloadsDir;
    s.context->clock = cfg.clock;
    s.router = std::make_unique<http::Router>();
    s.router->setLog(s.log.get());
    s.router->setFaultAnswer([db = s.db.get()]() -> std::optional<http::Response> {
      if (db->reachable()) return std::nullopt;
      return http::refusalEnvelope(503, "数据库暂时无法访问，请稍后再试", "DATABASE_UNREACHABLE");
    });
    app::Area area(*s.router, *s.context);
    app::registerAreas(area);
    for (const auto& hook : cfg.extraRoutes)
      hook(*s.router);
    auto clientFiles = cfg.clientDir.empty() ? cfg.clientFiles : folderClientFiles(cfg.clientDir);
    if (clientFiles) {
      s.pages = std::make_unique<web::ClientPages>(std::move(clientFiles));
      s.router->setPageFallback(
          [pages = s.pages.get()](const http::Request& req) { return pages->serve(req); });
    }
    {
      auto conn = s.db->connection();
      if (s.db->dialect() == db::Dialect::Sqlite && cfg.keepBackups) {
        // The store as it was, before any step of a new version changes it.
        auto changes =
            std::any_of(area.migrations().begin(), area.migrations().end(),
                        [&](const auto& m) { return db::changesExistingSchema(*conn, m); });
        if (changes) backup::takeBeforeUpdate(sqliteStore(cfg), cfg.dataDir / "backups");
      }
      if (s.db->dialect() == db::Dialect::Postgres) {
        db::applyMigrations(*conn, {"store", db::postgresFunctions()});
        s.context->serviceKey = app::sharedServiceKey(*conn);
      }
      for (const auto& m : area.migrations())
        db::applyMigrations(*conn, m);
    }
  } catch (const std::exception& e) {
    result.error = std::string("数据目录或数据库无法打开: ") + e.what();
    s.release();
    return result;
  }

  s.listener =
      std::make_unique<http::Listener>(*s.router, *s.log,
                                       http::ListenerOptions{cfg.allowedOrigins, allowedHosts(cfg),
                                                             cfg.trustedProxies, cfg.threads,
                                                             cfg.dataDir / "uploads" / ".incoming",
                                                             cfg.connections});
  auto bound = s.listener->bind(cfg.bindAddress, cfg.port);
  if (!bound.ok) {
    result.addressInUse = bound.addressInUse;
    result.error = bound.error;
    s.release();
    return result;
  }
  if (s.context->linkOrigin.empty()) s.context->linkOrigin = ownOrigin(cfg.bindAddress, bound.port);
  s.serveEnded = false;
  s.thread = std::thread([&s, listener = s.listener.get()] {
    listener->serve();
    s.serveEnded = true;
  });
  // The library has no ready signal: wait until its accept loop runs.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!s.listener->running() && !s.serveEnded && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!s.listener->running()) {
    s.listener->stop();
    if (s.thread.joinable()) s.thread.join();
    result.error = "服务未能开始接受请求";
    s.release();
    return result;
  }
  s.config.port = bound.port;
  if (s.backups) s.backups->startThread();
  s.nightly = std::make_unique<diary::NightlyDrafts>(
      *s.db, *s.log, cfg.clock ? cfg.clock : std::function<std::int64_t()>(util::nowMs));
  s.nightly->startThread(std::chrono::milliseconds(std::max(cfg.scheduleCheckMs, 1)));
  s.log->line("listening on " + cfg.bindAddress + ":" + std::to_string(bound.port));
  result.ok = true;
  result.port = bound.port;
  return result;
}

void Service::stop() {
  std::lock_guard lock(impl_->mutex);
  auto& s = *impl_;
  if (!s.listener) return;
  // stop() before the accept loop ran would be lost; wait for it first.
  while (s.thread.joinable() && !s.listener->running() && !s.serveEnded) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  s.listener->stop();
  if (s.thread.joinable()) s.thread.join();
  s.log->line("stopped");
  s.release();
}

bool Service::running() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->listener && impl_->listener->running();
}

int Service::port() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->listener ? impl_->config.port : 0;
}

const std::filesystem::path& Service::dataDir() const {
  return impl_->config.dataDir;
}

}  // namespace velmoria::service
