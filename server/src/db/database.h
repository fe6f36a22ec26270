// SQLite access for every area. An area keeps its SQL in its repository.cpp
// and never builds SQL from request text: values are bound, and a field that
// names a column is matched against a fixed list first.
//
//   auto conn = db.connection();   // pooled; statements are cached per connection
//   auto stmt = conn->prepare("SELECT id, title FROM todos WHERE user_id = ? AND id = ?");
//   stmt.bindAll(userId, todoId);
//   while (stmt.step()) { auto id = stmt.int64(0); auto title = stmt.text(1); }
//
//   db::Transaction tx(*conn);    // BEGIN IMMEDIATE: takes the write lock up front,
//   ...several writes...          // so two writers queue instead of failing midway
//   tx.commit();                  // otherwise rolled back when tx goes out of scope
//
// Schema changes are numbered migrations per area, see db/migrations.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace velmoria::service::db {

struct DbError : std::runtime_error {
  DbError(int code, const std::string& what) : std::runtime_error(what), code(code) {}
  int code;  // SQLite's extended result code
  bool isConstraint() const { return (code & 0xff) == 19; }
};

class Statement {
 public:
  // `inUse` is the cache's flag for this statement; null for a private one.
  Statement(sqlite3_stmt* stmt, bool* inUse) : stmt_(stmt), inUse_(inUse) {}
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement();

  template <class T>
    requires std::is_integral_v<T>
  Statement& bind(int index, T value) {
    return bindInteger(index, static_cast<std::int64_t>(value));
  }
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view value);
  Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, std::nullptr_t);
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
  bool step();
  // Runs to completion (writes).
  void run();

  bool isNull(int column) const;
  std::int64_t int64(int column) const;
  double real(int column) const;
  std::string text(int column) const;
  std::optional<std::string> optionalText(int column) const;
  std::optional<std::int64_t> optionalInt64(int column) const;

 private:
  Statement& bindInteger(int index, std::int64_t value);
  sqlite3_stmt* stmt_;
  bool* inUse_;
};

class Connection {
 public:
  explicit Connection(const std::filesystem::path& file);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // A statement from this connection's cache (reset when the handle ends).
  Statement prepare(std::string_view sql);
  // Runs SQL text without parameters (schema, pragmas).
  void exec(std::string_view sql);
  std::int64_t lastInsertId() const;
  int changes() const;
  sqlite3* raw() const { return db_; }

 private:
  friend class Statement;
  sqlite3* db_ = nullptr;
  struct Cached {
    sqlite3_stmt* stmt;
    bool inUse;
  };
  std::unordered_map<std::string, Cached> cache_;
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
  // Opens (creating) the file in WAL mode. Throws DbError.
  explicit Database(std::filesystem::path file);
  Lease connection();
  const std::filesystem::path& file() const { return file_; }

 private:
  friend class Lease;
  void giveBack(std::unique_ptr<Connection> conn);
  std::filesystem::path file_;
  std::mutex mutex_;  // guards the idle list shared by worker threads
  std::vector<std::unique_ptr<Connection>> idle_;
};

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
