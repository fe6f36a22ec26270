#include "backup/sqlite_backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <stdexcept>

namespace velmoria::service::backup {
namespace {

namespace fs = std::filesystem;

struct CloseDb {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, CloseDb>;

DbHandle open(const fs::path& file, int flags) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  DbHandle db(raw);
  if (rc != SQLITE_OK) {
    throw std::runtime_error("cannot open " + file.filename().string() + ": " +
                             (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
  }
  // A writer holding the store for a moment makes a step wait, not fail.
  sqlite3_busy_timeout(db.get(), 10'000);
  return db;
}

// Copies every page of `from` into `to` in one pass (readers of `from` go on;
// a write to `from` made through another connection during the pass restarts it).
void copyPages(sqlite3* from, sqlite3* to) {
  sqlite3_backup* job = sqlite3_backup_init(to, "main", from, "main");
  if (!job) throw std::runtime_error(std::string("backup cannot start: ") + sqlite3_errmsg(to));
  int rc;
  do {
    rc = sqlite3_backup_step(job, -1);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(20);
  } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
  sqlite3_backup_finish(job);
  if (rc != SQLITE_DONE) {
    throw std::runtime_error(std::string("backup failed: ") + sqlite3_errstr(rc));
  }
}

void syncPath(const fs::path& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string hiddenSibling(const fs::path& target) {
  std::random_device random;
  return "." + target.filename().string() + "." + std::to_string(random()) + ".partial";
}

std::string check(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK) {
    return sqlite3_errmsg(db);
  }
  std::string problem;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    std::string line = text ? text : "";
    if (line != "ok") problem += (problem.empty() ? "" : "; ") + line;
  }
  if (sqlite3_errcode(db) != SQLITE_OK && sqlite3_errcode(db) != SQLITE_DONE && problem.empty()) {
    problem = sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  return problem;
}

}  // namespace

void copyStore(const fs::path& source, const fs::path& target) {
  if (!fs::exists(source)) throw std::runtime_error("no store at " + source.filename().string());
  fs::create_directories(target.parent_path().empty() ? fs::path(".") : target.parent_path());
  const fs::path partial = target.parent_path() / hiddenSibling(target);
  try {
    {
      auto from = open(source, SQLITE_OPEN_READONLY);
      int fd = ::open(partial.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
      if (fd < 0) throw std::runtime_error("cannot write " + target.filename().string());
      ::close(fd);
      auto to = open(partial, SQLITE_OPEN_READWRITE);
      copyPages(from.get(), to.get());
      // A copy is one self-contained file: no -wal beside it.
      sqlite3_exec(to.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
      if (auto problem = check(to.get()); !problem.empty()) {
        throw std::runtime_error("the copy fails its check: " + problem);
      }
    }
    ::chmod(partial.c_str(), 0600);
    syncPath(partial, O_RDONLY);
    fs::rename(partial, target);
    syncPath(target.parent_path().empty() ? fs::path(".") : target.parent_path(),
             O_RDONLY | O_DIRECTORY);
  } catch (...) {
    std::error_code ignored;
    fs::remove(partial, ignored);
    fs::remove(fs::path(partial.string() + "-journal"), ignored);
    throw;
  }
}

std::string integrityProblem(const fs::path& file) {
  if (!fs::is_regular_file(file)) return "not a file";
  try {
    auto db = open(file, SQLITE_OPEN_READONLY);
    // A file that is not a database fails here rather than as an empty store.
    if (sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
      return sqlite3_errmsg(db.get());
    }
    return check(db.get());
  } catch (const std::exception& e) {
    return e.what();
  }
}

void restoreStore(const fs::path& backup, const fs::path& live, const fs::path& keptAside) {
  if (auto problem = integrityProblem(backup); !problem.empty()) {
    throw std::runtime_error("the backup cannot be used: " + problem);
  }
  if (fs::exists(live)) copyStore(live, keptAside);
  auto from = open(backup, SQLITE_OPEN_READONLY);
  auto to = open(live, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // The backup writes the whole store in one transaction of `to`: another
  // connection sees the old pages or the new ones.
  copyPages(from.get(), to.get());
}

}  // namespace velmoria::service::backup
