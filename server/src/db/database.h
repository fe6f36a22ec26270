// Storage access for every area. An area keeps its SQL in its repository.cpp
// and never builds SQL from request text: values are bound, and a field that
// names a column is matched against a fixed list first.
//
//   auto conn = db.connection();   // pooled; statements are cached per connection
//   auto stmt = conn->prepare("SELECT id, title FROM todos WHERE user_id = ? AND id = ?");
//   stmt.bindAll(userId, todoId);
//   while (stmt.step()) { auto id = stmt.int64(0); auto title = stmt.text(1); }
//
//   db::Transaction tx(*conn);    // takes the write lock up front, so two writers
//   ...several writes...          // queue instead of failing midway
//   tx.commit();                  // otherwise rolled back when tx goes out of scope
//
// Schema changes are numbered migrations per area, see db/migrations.h.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace velmoria::service::db {

// The two stores: SQLite (the desktop app, a single file) and PostgreSQL (a
// service shared by many people, several instances on one server). SQL is
// written once in SQLite's words; where a query needs other words on
// PostgreSQL, its repository says so in one place with Connection::dialect().
enum class Dialect { Sqlite, Postgres };

struct DbError : std::runtime_error {
  DbError(int code, const std::string& what) : std::runtime_error(what), code(code) {}
  int code;  // SQLite's extended result code; PostgreSQL's errors are mapped onto it
  bool isConstraint() const { return (code & 0xff) == 19; }
};

// What a store's statement does; Statement is the handle the areas hold.
class StatementBackend {
 public:
  virtual ~StatementBackend() = default;
  virtual void bindInteger(int index, std::int64_t value) = 0;
  virtual void bindDouble(int index, double value) = 0;
  virtual void bindText(int index, std::string_view value) = 0;
  virtual void bindNull(int index) = 0;
  virtual bool step() = 0;
  virtual bool isNull(int column) const = 0;
  virtual std::int64_t int64(int column) const = 0;
  virtual double real(int column) const = 0;
  virtual std::string text(int column) const = 0;
  // The same text in place: valid until the next step or the handle's end.
  virtual std::string_view textView(int column) const = 0;
  // The handle ends: a cached statement gets ready for its next use, a
  // private one is deleted.
  virtual void release() = 0;
};

class Statement {
 public:
  explicit Statement(StatementBackend* backend) : backend_(backend) {}
  Statement(Statement&& other) noexcept : backend_(other.backend_) { other.backend_ = nullptr; }
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement() {
    if (backend_) backend_->release();
  }

  template <class T>
  requires std::is_integral_v<T> Statement& bind(int index, T value) {
    backend_->bindInteger(index, static_cast<std::int64_t>(value));
    return *this;
  }
  Statement& bind(int index, double value) {
    backend_->bindDouble(index, value);
    return *this;
  }
  Statement& bind(int index, std::string_view value) {
    backend_->bindText(index, value);
    return *this;
  }
  Statement& bind(int index, const std::string& value) {
    return bind(index, std::string_view(value));
  }
  Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, std::nullptr_t) {
    backend_->bindNull(index);
    return *this;
  }
  template <class T>
  Statement& bind(int index, const std::optional<T>& value) {
    return value ? bind(index, *value) : bind(index, nullptr);
  }
  // Binds the arguments to ?1, ?2, ... in order.
  template <class... Args>
  Statement& bindAll(const Args&... args) {
    int index = 0;
    (bind(++index, args), ...);
    return *this;
  }

  // True while a row is available; false when done. Throws DbError.
  bool step() { return backend_->step(); }
  // Runs to completion (writes).
  void run() {
    while (step()) {
    }
  }
  // Runs an INSERT ... RETURNING id and gives the new row's id.
  std::int64_t returnedId() {
    if (!step()) throw DbError(1, "no id returned");
    auto id = int64(0);
    run();
    return id;
  }

  bool isNull(int column) const { return backend_->isNull(column); }
  // Booleans of PostgreSQL ('t'/'f') read as 1 and 0, as SQLite gives them.
  std::int64_t int64(int column) const { return backend_->int64(column); }
  double real(int column) const { return backend_->real(column); }
  std::string text(int column) const { return backend_->text(column); }
  std::string_view textView(int column) const { return backend_->textView(column); }
  std::optional<std::string_view> optionalTextView(int column) const {
    if (isNull(column)) return std::nullopt;
    return textView(column);
  }
  std::optional<std::string> optionalText(int column) const {
    if (isNull(column)) return std::nullopt;
    return text(column);
  }
  std::optional<std::int64_t> optionalInt64(int column) const {
    if (isNull(column)) return std::nullopt;
    return int64(column);
  }

 private:
  StatementBackend* backend_;
};

class Connection {
 public:
  virtual ~Connection() = default;
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  virtual Dialect dialect() const = 0;
  // A statement from this connection's cache (reset when the handle ends).
  // Placeholders are ? or ?N; ids of new rows come from "RETURNING id".
  virtual Statement prepare(std::string_view sql) = 0;
  // Runs SQL text without parameters (schema, pragmas); may hold several statements.
  virtual void exec(std::string_view sql) = 0;
  // Rows changed by the last statement.
  virtual int changes() const = 0;

  // Write transactions; see Transaction.
  virtual void beginWrite() = 0;
  virtual void commit() = 0;
  virtual void rollback() noexcept = 0;
  // True while a transaction is open (a fault may leave one behind).
  virtual bool inTransaction() const = 0;
  // False once the link to the store is lost; the pool then drops it.
  virtual bool usable() const { return true; }
};

class Database;

// A connection borrowed from the pool for one request.
class Lease {
 public:
  Lease(Database& db, std::unique_ptr<Connection> conn) : db_(&db), conn_(std::move(conn)) {}
  Lease(Lease&&) noexcept = default;
  ~Lease();
  Connection* operator->() const { return conn_.get(); }
  Connection& operator*() const { return *conn_; }

 private:
  Database* db_;
  std::unique_ptr<Connection> conn_;
};

class Database {
 public:
  using Opener = std::function<std::unique_ptr<Connection>()>;
  // Opens (creating) an SQLite file in WAL mode. Throws DbError.
  explicit Database(std::filesystem::path file);
  // A pool over `open`, at most `maxConnections` lent at once (0: no limit);
  // one connection is opened at once, so a wrong address fails here.
  Database(Dialect dialect, Opener open, std::size_t maxConnections);
  ~Database();

  Lease connection();
  Dialect dialect() const { return dialect_; }
  // Whether the store answers (the readiness check).
  bool reachable();

 private:
  friend class Lease;
  void giveBack(std::unique_ptr<Connection> conn);
  Dialect dialect_;
  Opener open_;
  std::size_t maxConnections_;
  std::mutex mutex_;  // guards the idle list and the count shared by worker threads
  std::condition_variable returned_;
  std::size_t lent_ = 0;
  std::vector<std::unique_ptr<Connection>> idle_;
};

// The store an address names: "postgresql://…" (or "postgres://…"), "sqlite:PATH",
// or empty for `sqliteFile`. Throws for any other address, without repeating it
// (it may hold a password).
bool isPostgresAddress(std::string_view url);
std::filesystem::path sqliteFileOf(std::string_view url, const std::filesystem::path& sqliteFile);
std::unique_ptr<Database> openDatabase(const std::string& url,
                                       const std::filesystem::path& sqliteFile,
                                       std::size_t postgresPoolSize);

// Whether the store holds a table of that name (areas that may run without another).
bool tableExists(Connection& conn, std::string_view name);

// A write transaction. On SQLite, BEGIN IMMEDIATE takes the write lock up
// front, so two writers queue instead of failing midway; on PostgreSQL the same
// is a transaction-scoped advisory lock, so every check-then-write (the overlap
// check of records, all-or-nothing batches) holds across instances too.
class Transaction {
 public:
  explicit Transaction(Connection& conn);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Connection& conn_;
  bool done_ = false;
};

}  // namespace velmoria::service::db
