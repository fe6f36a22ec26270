/*
 * Runs the service's SQLite-style SQL on PostgreSQL through libpq. The connection rewrites
 * placeholders once for each distinct SQL text and caches the outcome with one reusable statement.
 * A statement gathers its bound values as text, and its first step hands it to the connection,
 * which prepares it on the server if needed and runs it; later steps walk the result already held
 * in memory. Failures leave as DbError with SQLite's codes. The free functions at the end
 * translate placeholders and schema words and supply SQLite functions as migrations.
 */
#include "db/postgres_connection.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <regex>
#include <unordered_map>
#include <vector>

namespace velmoria::service::db {

namespace {

// PostgreSQL's fixed ids for these built-in types. A parameter type of 0 leaves the choice to the
// server.
constexpr unsigned kInt8Oid = 20;
constexpr unsigned kFloat8Oid = 701;
constexpr unsigned kTextOid = 25;
// Every write transaction of every instance takes this one lock, so writes are
// as serial as on SQLite and every check-then-write holds.
constexpr const char* kWriteLock = "SELECT pg_advisory_xact_lock(7348201)";

// SQLite's codes for the failures callers tell apart.
int sqliteCodeFor(const char* sqlstate) {
  if (!sqlstate) return 1;
  std::string_view state(sqlstate);
  // The first two characters of an SQLSTATE are its class: 23505, a duplicate key, starts with 23
  // and becomes 19.
  if (state.starts_with("23")) return 19;  // integrity: unique, foreign key, check
  return 1;
}

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// With no result at all the message comes from the connection, and the missing SQLSTATE gives code
// 1. The text is copied before the throw because the result is freed while the stack unwinds.
[[noreturn]] void fail(PGconn* conn, PGresult* result) {
  std::string what = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  while (!what.empty() && (what.back() == '\n' || what.back() == ' '))
    what.pop_back();
  throw DbError(sqliteCodeFor(state), "postgres: " + what);
}

void check(PGconn* conn, const Result& result) {
  auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(conn, result.get());
}

class PostgresConnection;

class PostgresStatement final : public StatementBackend {
 public:
  // `name` and `sql` point into a cache entry. Entries sit behind unique_ptr, so their addresses
  // survive a rehash of the map, but the entry must outlive the statement.
  PostgresStatement(PostgresConnection& owner, PGconn* conn, std::string* name,
                    const std::string* sql, bool cached)
      : owner_(owner), conn_(conn), name_(name), sql_(sql), cached_(cached) {}

  void bindInteger(int index, std::int64_t value) override {
    put(index, std::to_string(value), kInt8Oid);
  }
  void bindDouble(int index, double value) override {
    char buf[40];
    // 17 significant digits are enough to bring a double back bit for bit from its text form.
    std::snprintf(buf, sizeof buf, "%.17g", value);
    put(index, buf, kFloat8Oid);
  }
  void bindText(int index, std::string_view value) override {
    put(index, std::string(value), kTextOid);
  }
  void bindNull(int index) override {
    slot(index);
    values_[index - 1].reset();
  }

  bool step() override;

  bool isNull(int column) const override { return PQgetisnull(result_.get(), row_, column) != 0; }
  std::int64_t int64(int column) const override {
    // libpq gives an empty string for NULL, so NULL reads as 0 here, as it does on SQLite.
    // Booleans arrive as "t" or "f" and become 1 or 0.
    const char* v = PQgetvalue(result_.get(), row_, column);
    if (v[0] == 't' && v[1] == 0) return 1;
    if (v[0] == 'f' && v[1] == 0) return 0;
    return std::strtoll(v, nullptr, 10);
  }
  double real(int column) const override {
    return std::strtod(PQgetvalue(result_.get(), row_, column), nullptr);
  }
  std::string text(int column) const override {
    return std::string(PQgetvalue(result_.get(), row_, column),
                       static_cast<std::size_t>(PQgetlength(result_.get(), row_, column)));
  }

  // The view points into the stored result, so it outlives further steps but not release().
  std::string_view textView(int column) const override {
    return std::string_view(PQgetvalue(result_.get(), row_, column),
                            static_cast<std::size_t>(PQgetlength(result_.get(), row_, column)));
  }

  // Ends the handle's use: a private statement deletes itself, so it must come from `new`. A
  // cached one drops its result and values but keeps its parameter types and server-side name,
  // which the next use relies on.
  void release() override {
    if (!cached_) {
      delete this;
      return;
    }
    result_.reset();
    executed_ = false;
    row_ = -1;
    for (auto& v : values_)
      v.reset();
    inUse = false;
  }

  bool inUse = false;

 private:
  void slot(int index) {
    if (index < 1) throw DbError(25, "postgres: parameter index out of range");
    // Indexes count from 1 and may be bound in any order. Binding 3 first makes three slots, and 1
    // and 2 go out as NULL unless they are bound too.
    if (values_.size() < static_cast<std::size_t>(index)) {
      values_.resize(static_cast<std::size_t>(index));
      types_.resize(static_cast<std::size_t>(index), 0);
    }
  }
  void put(int index, std::string value, unsigned type) {
    slot(index);
    values_[index - 1] = std::move(value);
    // The first non-null binding fixes the type, since the server-side statement is prepared only
    // once. Values travel as text, so a later binding of another kind is still read as the
    // prepared type.
    if (types_[index - 1] == 0) types_[index - 1] = type;
  }

  friend class PostgresConnection;
  PostgresConnection& owner_;
  PGconn* conn_;
  // The server-side prepared statement's name, filled once made; null for a
  // private statement, which runs unprepared.
  std::string* name_;
  const std::string* sql_;  // in PostgreSQL's placeholders
  bool cached_;
  std::vector<std::optional<std::string>> values_;
  std::vector<unsigned> types_;  // as first bound: a text, number or unknown (null)
  Result result_;
  bool executed_ = false;
  int row_ = -1;
};

class PostgresConnection final : public Connection {
 public:
  explicit PostgresConnection(const std::string& url) {
    conn_ = PQconnectdb(url.c_str());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
      std::string what = conn_ ? PQerrorMessage(conn_) : "out of memory";
      while (!what.empty() && (what.back() == '\n' || what.back() == ' '))
        what.pop_back();
      if (conn_) PQfinish(conn_);
      conn_ = nullptr;
      throw DbError(14, "postgres: cannot connect: " + what);
    }
    // Notices (e.g. "relation already exists, skipping") are not errors.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    exec("SET client_min_messages = warning");
  }
  ~PostgresConnection() override {
    cache_.clear();
    if (conn_) PQfinish(conn_);
  }

  Dialect dialect() const override { return Dialect::Postgres; }

  // Nothing is sent to the server here, so faulty SQL is reported by the first step() and not by
  // prepare(). Entries stay until the connection closes, so values belong in parameters: each
  // distinct text adds one.
  Statement prepare(std::string_view sql) override {
    auto key = std::string(sql);
    auto it = cache_.find(key);
    if (it == cache_.end()) {
      auto entry = std::make_unique<Entry>();
      entry->sql = postgresPlaceholders(sql);
      entry->statement =
          std::make_unique<PostgresStatement>(*this, conn_, &entry->name, &entry->sql, true);
      it = cache_.emplace(std::move(key), std::move(entry)).first;
    }
    auto& entry = *it->second;
    if (!entry.statement->inUse) {
      entry.statement->inUse = true;
      return Statement(entry.statement.get());
    }
    // In use already (a query inside another's loop): a private one, not prepared.
    return Statement(new PostgresStatement(*this, conn_, nullptr, &entry.sql, false));
  }

  void exec(std::string_view sql) override {
    // The text may hold several statements; libpq returns only the last result, so the change
    // count is that of the last one.
    Result r(PQexec(conn_, std::string(sql).c_str()));
    check(conn_, r);
    lastChanges_ = changesOf(r.get());
  }

  int changes() const override { return lastChanges_; }

  void beginWrite() override {
    exec("BEGIN");
    // The lock belongs to the transaction, so it has to follow BEGIN, and COMMIT or ROLLBACK frees
    // it.
    exec(kWriteLock);
  }
  void commit() override { exec("COMMIT"); }
  void rollback() noexcept override {
    if (!conn_ || PQtransactionStatus(conn_) == PQTRANS_IDLE) return;
    // The result is cleared unchecked, because this function is noexcept and must not throw.
    PQclear(PQexec(conn_, "ROLLBACK"));
  }
  bool inTransaction() const override {
    auto status = PQtransactionStatus(conn_);
    // A transaction that has failed (INERROR) still counts as open: the server refuses further
    // work until it is rolled back.
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
  }
  bool usable() const override { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

  // Runs a statement; a link lost while no transaction was open (the server
  // restarted, a proxy dropped an idle connection) is reopened and the
  // statement tried once more.
  Result execute(PostgresStatement& s) {
    // Read before the run, because a lost link no longer reports an idle state. Inside a
    // transaction there is no second try: the earlier statements were lost with the session.
    bool idle = PQtransactionStatus(conn_) == PQTRANS_IDLE;
    auto result = executeOnce(s);
    if (idle && PQstatus(conn_) == CONNECTION_BAD) {
      // PQreset reconnects within the same PGconn, so the pointer held by each statement stays
      // valid.
      PQreset(conn_);
      if (PQstatus(conn_) != CONNECTION_OK) return result;
      // Prepared statements went with the old server session.
      for (auto& [sql, entry] : cache_)
        entry->name.clear();
      // Session settings are gone after a reconnect, so this one from the constructor is repeated.
      exec("SET client_min_messages = warning");
      result = executeOnce(s);
    }
    return result;
  }

  // Prepared on the server the first time a statement is used, with the
  // parameter types of that use, so the server plans it once.
  Result executeOnce(PostgresStatement& s) {
    std::vector<const char*> values(s.values_.size());
    // A null pointer is how libpq takes an SQL NULL. The pointers borrow from the statement's
    // values, which stay untouched during the call.
    for (std::size_t i = 0; i < values.size(); ++i)
      values[i] = s.values_[i] ? s.values_[i]->c_str() : nullptr;
    auto count = static_cast<int>(values.size());
    if (!s.name_) {
      return Result(PQexecParams(conn_, s.sql_->c_str(), count, s.types_.data(), values.data(),
                                 nullptr, nullptr, 0));
    }
    auto* name = s.name_;
    if (name->empty()) {
      std::string fresh = "s" + std::to_string(++prepared_);
      Result made(PQprepare(conn_, fresh.c_str(), s.sql_->c_str(), count, s.types_.data()));
      // The name is stored only after success, so a failed prepare is attempted afresh on the next
      // use.
      if (!made || PQresultStatus(made.get()) != PGRES_COMMAND_OK)
        return made;  // reported by the caller
      *name = std::move(fresh);
    }
    return Result(PQexecPrepared(conn_, name->c_str(), count, values.data(), nullptr, nullptr, 0));
  }

  void noteChanges(PGresult* r) { lastChanges_ = changesOf(r); }
  PGconn* raw() const { return conn_; }

 private:
  static int changesOf(PGresult* r) {
    // libpq gives the count as text: "3" after an UPDATE of three rows, empty for commands without
    // one. A SELECT reports its row count too, so read changes() before running anything else.
    const char* n = PQcmdTuples(r);
    return n && *n ? std::atoi(n) : 0;
  }
  struct Entry {
    std::string sql;
    std::string name;
    // Declared last so that it is destroyed before the two strings it points to.
    std::unique_ptr<PostgresStatement> statement;
  };
  PGconn* conn_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<Entry>> cache_;
  int prepared_ = 0;
  int lastChanges_ = 0;
};

bool PostgresStatement::step() {
  // The first call runs the statement and fetches every row; later calls only move `row_`. A
  // command without rows returns false at once, its work done.
  if (!executed_) {
    executed_ = true;
    result_ = owner_.execute(*this);
    check(conn_, result_);
    owner_.noteChanges(result_.get());
    row_ = -1;
  }
  if (!result_ || PQresultStatus(result_.get()) != PGRES_TUPLES_OK) return false;
  if (row_ + 1 >= PQntuples(result_.get())) return false;
  ++row_;
  return true;
}

}  // namespace

// Numbers plain ? marks from left to right and leaves quoted text alone: "a = ? AND b = '?'"
// becomes "a = $1 AND b = '?'". A doubled quote inside a literal closes and reopens it, which has
// the same effect.
std::string postgresPlaceholders(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  int next = 0;
  char quote = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    char c = sql[i];
    if (quote) {
      out.push_back(c);
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      out.push_back(c);
      continue;
    }
    if (c != '?') {
      out.push_back(c);
      continue;
    }
    std::size_t j = i + 1;
    while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9')
      ++j;
    out.push_back('$');
    if (j > i + 1) {
      out.append(sql.substr(i + 1, j - i - 1));
      // Stops on the last digit, because the loop's own increment moves past it: "?12" becomes
      // "$12".
      i = j - 1;
    } else {
      out += std::to_string(++next);
    }
  }
  return out;
}

std::string postgresSchema(std::string_view sql) {
  static const std::regex primaryKey(R"(\bINTEGER PRIMARY KEY\b)");
  static const std::regex integer(R"(\bINTEGER\b)");
  static const std::regex real(R"(\bREAL\b)");
  // The key form goes first. Were INTEGER replaced before it, this pattern would find nothing and
  // the column would not generate its ids. Matching is case-sensitive and expects single spaces.
  std::string out = std::regex_replace(std::string(sql), primaryKey,
                                       "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
  out = std::regex_replace(out, integer, "BIGINT");
  return std::regex_replace(out, real, "DOUBLE PRECISION");
}

std::vector<Migration> postgresFunctions() {
  // Static, because the returned migrations hold only views of this text. In json_extract, "$[12]"
  // has length 5, so two characters from position 3 give 12; a path of neither shape gives NULL.
  // json_each subtracts 1 because ordinality starts at 1 while list keys start at 0.
  static constexpr std::string_view kFunctions = R"sql(
CREATE FUNCTION instr(haystack text, needle text) RETURNS bigint
  LANGUAGE sql IMMUTABLE AS $$ SELECT strpos(haystack, needle)::bigint $$;
CREATE FUNCTION json_each(list text) RETURNS TABLE(key text, value text)
  LANGUAGE sql IMMUTABLE AS $$
    SELECT (e.ordinality - 1)::text, e.elem
    FROM jsonb_array_elements_text(list::jsonb) WITH ORDINALITY AS e(elem, ordinality) $$;
CREATE FUNCTION json_extract(doc text, path text) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
      WHEN path ~ '^\$\[[0-9]+\]$' THEN (doc::jsonb) ->> (substring(path from 3 for length(path) - 3))::int
      WHEN path ~ '^\$\.[A-Za-z_][A-Za-z0-9_]*$' THEN (doc::jsonb) ->> substring(path from 3)
    END $$;
)sql";
  // The service's secret, shared by every instance (see app/service_key.h).
  static constexpr std::string_view kSecrets =
      "CREATE TABLE service_secrets (name TEXT PRIMARY KEY, value TEXT NOT NULL)";
  // "SELECT 1" keeps each step harmless on SQLite; the PostgreSQL text does the work.
  return {{1, "SELECT 1", kFunctions}, {2, "SELECT 1", kSecrets}};
}

std::unique_ptr<Connection> openPostgres(const std::string& url) {
  return std::make_unique<PostgresConnection>(url);
}

}  // namespace velmoria::service::db
