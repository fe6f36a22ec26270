#include "db/database.h"

#include <algorithm>
#include <chrono>

#include "db/postgres_connection.h"
#include "db/sqlite_connection.h"

namespace velmoria::service::db {

Lease::~Lease() {
  if (conn_ && db_) db_->giveBack(std::move(conn_));
}

Database::Database(std::filesystem::path file)
    : Database(
          Dialect::Sqlite, [file = std::move(file)] { return openSqlite(file); }, 0) {}

Database::Database(Dialect dialect, Opener open, std::size_t maxConnections)
    : dialect_(dialect), open_(std::move(open)), maxConnections_(maxConnections) {
  idle_.push_back(open_());
}

Database::~Database() = default;

Lease Database::connection() {
  {
    std::unique_lock lock(mutex_);
    // A full pool makes the request wait for a connection to come back; past
    // a while it opens one more rather than wait on itself (a request that
    // already holds a connection and asks for another).
    returned_.wait_for(lock, std::chrono::seconds(2),
                       [this] { return maxConnections_ == 0 || lent_ < maxConnections_; });
    ++lent_;
    if (!idle_.empty()) {
      auto conn = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(conn));
    }
  }
  try {
    return Lease(*this, open_());
  } catch (...) {
    std::lock_guard lock(mutex_);
    --lent_;
    returned_.notify_one();
    throw;
  }
}

bool Database::reachable() {
  try {
    auto conn = connection();
    auto s = conn->prepare("SELECT 1");
    return s.step() && s.int64(0) == 1;
  } catch (const std::exception&) {
    return false;
  }
}

void Database::giveBack(std::unique_ptr<Connection> conn) {
  // A transaction left open by a fault must not leak into the next request.
  if (conn->usable() && conn->inTransaction()) conn->rollback();
  std::lock_guard lock(mutex_);
  --lent_;
  // A connection whose link was lost is dropped; the next request opens a new one.
  if (conn->usable()) idle_.push_back(std::move(conn));
  returned_.notify_one();
}

bool isPostgresAddress(std::string_view url) {
  return url.starts_with("postgresql://") || url.starts_with("postgres://");
}

std::filesystem::path sqliteFileOf(std::string_view url, const std::filesystem::path& sqliteFile) {
  if (url.empty()) return sqliteFile;
  if (url.starts_with("sqlite:")) return std::filesystem::path(url.substr(7));
  throw std::runtime_error("数据库地址应以 sqlite: 或 postgresql:// 开头");
}

std::unique_ptr<Database> openDatabase(const std::string& url,
                                       const std::filesystem::path& sqliteFile,
                                       std::size_t postgresPoolSize) {
  if (isPostgresAddress(url)) {
    return std::make_unique<Database>(
        Dialect::Postgres, [url] { return openPostgres(url); },
        std::max<std::size_t>(postgresPoolSize, 1));
  }
  return std::make_unique<Database>(sqliteFileOf(url, sqliteFile));
}

bool tableExists(Connection& conn, std::string_view name) {
  auto s = conn.prepare(conn.dialect() == Dialect::Sqlite
                            ? "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1"
                            : "SELECT 1 FROM information_schema.tables"
                              " WHERE table_schema = current_schema() AND table_name = ?1");
  s.bindAll(name);
  return s.step();
}

Transaction::Transaction(Connection& conn) : conn_(conn) {
  conn_.beginWrite();
}

Transaction::~Transaction() {
  if (!done_) conn_.rollback();
}

void Transaction::commit() {
  conn_.commit();
  done_ = true;
}

}  // namespace velmoria::service::db
