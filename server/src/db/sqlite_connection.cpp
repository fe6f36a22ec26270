/*
 * Implements the store's connection and statement interfaces on SQLite's C API. The connection
 * keeps compiled statements keyed by their SQL text and lends each to one handle at a time; a
 * second handle for the same text gets a private statement that is deleted on release. Bind, step
 * and exec failures become DbError carrying SQLite's code and message.
 */
#include "db/sqlite_connection.h"

#include <sqlite3.h>

#include <unordered_map>

namespace velmoria::service::db {

namespace {

[[noreturn]] void fail(sqlite3* db, int rc) {
  std::string what = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  // The extended code holds the primary one in its low byte: 2067, a unique violation, is 19 in
  // the low eight bits.
  throw DbError(db ? sqlite3_extended_errcode(db) : rc, "sqlite: " + what);
}

class SqliteStatement final : public StatementBackend {
 public:
  // `cached`: owned by the connection's cache and handed out while unused.
  SqliteStatement(sqlite3_stmt* stmt, bool cached) : stmt_(stmt), cached_(cached) {}
  ~SqliteStatement() override { sqlite3_finalize(stmt_); }

  void bindInteger(int index, std::int64_t value) override {
    check(sqlite3_bind_int64(stmt_, index, value));
  }
  void bindDouble(int index, double value) override {
    check(sqlite3_bind_double(stmt_, index, value));
  }
  void bindText(int index, std::string_view value) override {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may go away before the
    // step.
    check(sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT,
                              SQLITE_UTF8));
  }
  void bindNull(int index) override { check(sqlite3_bind_null(stmt_, index)); }

  // Callers should stop at the first false: SQLite starts a finished statement over when it is
  // stepped again.
  bool step() override {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(sqlite3_db_handle(stmt_), rc);
  }
  bool isNull(int column) const override {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
  }
  std::int64_t int64(int column) const override { return sqlite3_column_int64(stmt_, column); }
  double real(int column) const override { return sqlite3_column_double(stmt_, column); }
  std::string text(int column) const override {
    const auto* p = sqlite3_column_text(stmt_, column);
    if (!p) return {};
    // The byte count is asked for after the text, since fetching the text may convert the value
    // and change its length.
    return std::string(reinterpret_cast<const char*>(p),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
  }

  // The view points into SQLite's own buffer and lasts only until the next step, a conversion of
  // the same column or release(). NULL gives an empty view.
  std::string_view textView(int column) const override {
    const auto* p = sqlite3_column_text(stmt_, column);
    if (!p) return {};
    return std::string_view(reinterpret_cast<const char*>(p),
                            static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
  }

  void release() override {
    if (!cached_) {
      delete this;
      return;
    }
    // A cached statement goes back ready for its next use: reset, unbound.
    sqlite3_reset(stmt_);
    // A reset alone keeps the old bindings, and a parameter left unbound next time would silently
    // reuse its former value.
    sqlite3_clear_bindings(stmt_);
    inUse = false;
  }

  bool inUse = false;

 private:
  void check(int rc) {
    if (rc != SQLITE_OK) fail(sqlite3_db_handle(stmt_), rc);
  }
  sqlite3_stmt* stmt_;
  bool cached_;
};

class SqliteConnection final : public Connection {
 public:
  // NOMUTEX turns off SQLite's own locking for this connection, so two threads must not use it at
  // the same time.
  explicit SqliteConnection(const std::filesystem::path& file) {
    int rc =
        sqlite3_open_v2(file.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      // A failed open can still leave a handle. It holds the message, so that is copied first, and
      // then the handle has to be closed.
      std::string what = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      sqlite3_close(db_);
      db_ = nullptr;
      throw DbError(rc, "sqlite: cannot open " + file.string() + ": " + what);
    }
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    // Foreign keys are a setting of each connection and not of the file; without this, ON DELETE
    // CASCADE would do nothing where SQLite's default is off.
    exec("PRAGMA foreign_keys=ON");
  }

  ~SqliteConnection() override {
    // Statements must be finalized first: sqlite3_close refuses to close a connection that still
    // has some.
    cache_.clear();
    sqlite3_close(db_);
  }

  Dialect dialect() const override { return Dialect::Sqlite; }

  // Compiles only the first statement of the text; several at once need exec(). Entries are not
  // evicted, so keep values in parameters and out of the SQL.
  Statement prepare(std::string_view sql) override {
    auto it = cache_.find(std::string(sql));
    if (it != cache_.end()) {
      // Two live handles to one cached statement would reset each other: the
      // second gets a private one.
      if (!it->second->inUse) {
        it->second->inUse = true;
        return Statement(it->second.get());
      }
      sqlite3_stmt* own = nullptr;
      int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &own, nullptr);
      if (rc != SQLITE_OK) fail(db_, rc);
      return Statement(new SqliteStatement(own, false));
    }
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) fail(db_, rc);
    auto& cached = cache_.emplace(std::string(sql), std::make_unique<SqliteStatement>(stmt, true))
                       .first->second;
    cached->inUse = true;
    return Statement(cached.get());
  }

  void exec(std::string_view sql) override {
    std::string text(sql);
    char* error = nullptr;
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
      std::string what = error ? error : sqlite3_errstr(rc);
      // The message was allocated by SQLite and is freed once copied; freeing null does nothing.
      sqlite3_free(error);
      throw DbError(sqlite3_extended_errcode(db_), "sqlite: " + what);
    }
  }

  int changes() const override { return sqlite3_changes(db_); }

  // Takes the write lock at the start, so nothing another connection writes can slip between a
  // check and the write that depends on it.
  void beginWrite() override { exec("BEGIN IMMEDIATE"); }
  void commit() override { exec("COMMIT"); }
  void rollback() noexcept override {
    // Some errors make SQLite roll back by itself. Autocommit is then on again, and a further
    // ROLLBACK would only fail.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  bool inTransaction() const override { return !sqlite3_get_autocommit(db_); }

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> cache_;
};

}  // namespace

std::unique_ptr<Connection> openSqlite(const std::filesystem::path& file) {
  return std::make_unique<SqliteConnection>(file);
}

}  // namespace velmoria::service::db
