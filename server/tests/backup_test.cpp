// Copies of the SQLite store: which copies the folder keeps, copies taken while
// the store is written, putting one back through the service and the command
// line, and a copy cut short by kill -9.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "backup/keeper.h"
#include "backup/retention.h"
#include "backup/sqlite_backup.h"
#include "support/service_fixture.h"
#include "util/log.h"

namespace velmoria::testing {
namespace {

namespace fs = std::filesystem;
using service::backup::planFor;

// Owns its directory and removes the whole tree when it goes. The tests declare it before anything
// that opens a file inside, because locals are destroyed in reverse order and the stores must be
// closed first.
struct TempDir {
  TempDir() {
    // mkdtemp overwrites the six X characters in place, so this has to be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/velmoria-backup-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path path;
};

// A small store of its own, written with SQLite directly.
struct Store {
  // Opening creates the file if it is missing, and IF NOT EXISTS lets a test open the same file
  // again later and add to the rows already there.
  explicit Store(const fs::path& file) {
    sqlite3_open(file.c_str(), &db);
    // In WAL mode a reader and a writer do not block each other, which the copy taken under load
    // depends on. The mode is stored in the file, so later connections find it set.
    exec("PRAGMA journal_mode=WAL; CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, v TEXT)");
  }
  // When the last connection closes, SQLite folds the WAL back into the main file, so after a
  // Store's scope ends the file alone holds every row.
  ~Store() { sqlite3_close(db); }
  // Runs all statements of the string in turn. ASSERT_EQ may only stand in a function returning
  // void, and a failure leaves this function alone, not the calling test.
  void exec(const std::string& sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
  }
  // Reads through a read-only connection of its own, so it sees only committed rows and never
  // creates the file. The result is -1 when the file cannot be opened or has no table t, which no
  // expected count equals.
  static long long count(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &stmt, nullptr);
    long long n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return n;
  }
  sqlite3* db = nullptr;
};

// Takes the list by value so the caller's stays as it is. The order in which a plan names its
// removals is not part of what is tested.
std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Each case gives a day and the names in the folder, and expects which copies to take and which to
// remove. planFor works on names alone, so no file is needed.
TEST(BackupRetention, TakesOneCopyADayAndOneAWeekAndKeepsOnlyTheLatest) {
  struct Case {
    const char* name;
    std::string today;
    std::vector<std::string> present;
    bool daily, weekly;
    std::vector<std::string> removed;
  };
  std::vector<std::string> eightDays, fiveWeeks, fiveUpdates;
  // The day is pasted behind a fixed "0", so this form holds for single digits only: d = 8 gives
  // daily-2027-01-08.db.
  for (int d = 1; d <= 8; ++d)
    eightDays.push_back("daily-2027-01-0" + std::to_string(d) + ".db");
  // Five Mondays in a row, the last of them one week before the day used in the case.
  for (auto day : {"2026-12-07", "2026-12-14", "2026-12-21", "2026-12-28", "2027-01-04"})
    fiveWeeks.push_back(std::string("weekly-") + day + ".db");
  for (int m = 1; m <= 5; ++m)
    fiveUpdates.push_back("before-update-2027-01-0" + std::to_string(m) + "T101500.db");
  // The kinds are counted apart: seven daily copies, four weekly and four before updates. A copy
  // about to be taken counts as well. On 2027-01-11, a Monday, five weekly copies and the new one
  // make six, so the two oldest go. On 2027-01-08 today's daily copy is already among the eight,
  // so only the first goes. Names with month 13, without a date or with a leading dot neither
  // stand for today's copy nor get removed.
  std::vector<Case> cases = {
      {"an empty folder", "2027-01-06", {}, true, true, {}},
      {"today's copy is there",
       "2027-01-06",
       {"daily-2027-01-06.db", "weekly-2027-01-04.db"},
       false,
       false,
       {}},
      // 2027-01-03 is a Sunday: its ISO week began on 28 December.
      {"a Sunday belongs to the week before Monday",
       "2027-01-03",
       {"weekly-2026-12-28.db"},
       true,
       false,
       {}},
      {"a Monday starts a new week", "2027-01-04", {"weekly-2027-01-03.db"}, true, true, {}},
      {"eight days, today among them, keep seven",
       "2027-01-08",
       eightDays,
       false,
       true,
       {"daily-2027-01-01.db"}},
      {"a new week's copy pushes the oldest of five out",
       "2027-01-11",
       fiveWeeks,
       true,
       true,
       {"weekly-2026-12-07.db", "weekly-2026-12-14.db"}},
      {"five copies before updates keep four",
       "2027-01-06",
       fiveUpdates,
       true,
       true,
       {"before-update-2027-01-01T101500.db"}},
      {"other files are never touched",
       "2027-01-06",
       {"notes.txt", "daily-2027-13-01.db", "daily-.db", ".daily-2027-01-06.db.1.partial"},
       true,
       true,
       {}},
  };
  for (const auto& c : cases) {
    auto plan = planFor(c.today, c.present);
    EXPECT_EQ(plan.takeDaily, c.daily) << c.name;
    EXPECT_EQ(plan.takeWeekly, c.weekly) << c.name;
    EXPECT_EQ(sorted(plan.remove), sorted(c.removed)) << c.name;
  }
}

// The store starts with 2000 rows and grows by ten with each commit, so every committed state has
// a multiple of ten. A count such as 2013 would show that a copy caught a transaction half done.
TEST(StoreCopy, ACopyTakenWhileTheStoreIsWrittenIsWholeAndConsistent) {
  TempDir dir;
  auto live = dir.path / "live.db";
  Store store(live);
  // One transaction around all inserts means a single commit instead of 2000. Each value is 400
  // hex characters, about 800 KB in all, so a copy spans many pages and the writer can commit
  // while it runs.
  store.exec("BEGIN; " + [] {
    std::string rows;
    for (int i = 0; i < 2000; ++i)
      rows += "INSERT INTO t (v) VALUES (hex(randomblob(200)));";
    return rows;
  }() + " COMMIT");
  // Another writer goes on in batches of ten rows while copies are taken.
  std::atomic<bool> done{false};
  // The writer needs its own connection: on a shared one its BEGIN and COMMIT would apply to
  // whatever the other thread runs there.
  std::thread writer([&] {
    Store other(live);
    while (!done) {
      // BEGIN IMMEDIATE takes the write lock at the start instead of at the first insert, and the
      // ten rows become visible together at COMMIT. Store sets no busy timeout, so a second writer
      // at this moment would make the statement fail at once.
      other.exec("BEGIN IMMEDIATE; " + std::string(10 * 1, ' ') +
                 "INSERT INTO t (v) VALUES ('a'),('b'),('c'),('d'),('e'),('f'),('g'),('h'),('i'),"
                 "('j'); COMMIT");
    }
  });
  // The checks in this loop are EXPECT and not ASSERT: an early return would destroy a thread that
  // is still joinable, and that ends the whole process.
  for (int round = 0; round < 5; ++round) {
    auto copy = dir.path / ("copy-" + std::to_string(round) + ".db");
    service::backup::copyStore(live, copy);
    EXPECT_EQ(service::backup::integrityProblem(copy), "") << round;
    auto rows = Store::count(copy);
    EXPECT_GE(rows, 2000);
    EXPECT_EQ(rows % 10, 0) << "a copy holds a batch in part";
    // Rows left in a -wal file beside the copy would be lost as soon as someone moved the .db file
    // by itself.
    EXPECT_FALSE(fs::exists(fs::path(copy.string() + "-wal"))) << "a copy is one file";
    // The mask drops bits such as set-user-ID before comparing. What remains must be 0600,
    // readable and writable by the owner only.
    EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
  }
  // The flag has to be set before the join, since the writer loops until it sees it. The join in
  // turn comes before the store and the directory are destroyed.
  done = true;
  writer.join();
}

// The row count tells the states apart: the copy holds one row, the live store two. After a
// refused restore the live file must still count 2, after a good one 1.
TEST(StoreCopy, PuttingBackRefusesADamagedCopyAndKeepsTheStoreAsItWasAside) {
  TempDir dir;
  auto live = dir.path / "live.db";
  auto copy = dir.path / "copy.db";
  {
    Store store(live);
    store.exec("INSERT INTO t (v) VALUES ('kept')");
  }
  service::backup::copyStore(live, copy);
  {
    Store store(live);
    store.exec("INSERT INTO t (v) VALUES ('later')");
  }

  auto damaged = dir.path / "damaged.db";
  fs::copy_file(copy, damaged);
  {
    // Garbage over the first page after the header.
    FILE* f = fopen(damaged.c_str(), "r+b");
    // The first 100 bytes are the SQLite file header. Leaving them intact keeps the file
    // recognisable as a database, so the damage in bytes 100 to 3099 has to be found by reading
    // the content.
    fseek(f, 100, SEEK_SET);
    std::string junk(3000, 'x');
    fwrite(junk.data(), 1, junk.size(), f);
    fclose(f);
  }
  auto notAStore = dir.path / "text.db";
  {
    FILE* f = fopen(notAStore.c_str(), "w");
    fputs("hello", f);
    fclose(f);
  }
  // Three kinds of bad source: a database with broken content, a file that is no database, and a
  // path where nothing exists. The live count is checked after each one, so the case that harmed
  // the store is known.
  for (const auto& bad : {damaged, notAStore, dir.path / "missing.db"}) {
    EXPECT_THROW(service::backup::restoreStore(bad, live, dir.path / "aside.db"),
                 std::runtime_error)
        << bad;
    EXPECT_EQ(Store::count(live), 2) << "the store stays as it was";
  }

  // The third path receives the store that is being replaced: aside.db ends up with both rows,
  // while the live file goes back to the single row of the copy.
  service::backup::restoreStore(copy, live, dir.path / "aside.db");
  EXPECT_EQ(Store::count(live), 1);
  EXPECT_EQ(Store::count(dir.path / "aside.db"), 2);
  EXPECT_EQ(service::backup::integrityProblem(live), "");
}

// A copy whose writer is killed: the store is untouched, no half copy carries
// a copy's name, and the leftover goes when the folder is next looked after.
// Who takes the copy that is killed: the command line, or the service's own
// daily copy taken while it runs.
struct KilledCopier {
  const char* name;
  std::vector<std::string> args;  // after the program; DIR and TARGET are filled in
  std::string folder;             // where the copy is written, under the data folder
};

// Starts the real program, waits until its hidden partial file shows up and kills it there.
// Afterwards the live store must be whole with all its rows, and a Keeper opened on the folder
// must leave it empty.
TEST(StoreCopy, ACopyCutShortByKillLeavesTheStoreWholeAndNoCopyBehind) {
  for (const KilledCopier& copier :
       {KilledCopier{"backup command", {"backup", "--to", "TARGET", "--data-dir", "DIR"}, "out"},
        KilledCopier{"service", {"--port", "0", "--data-dir", "DIR", "--quiet"}, "backups"}}) {
    SCOPED_TRACE(copier.name);
    TempDir dir;
    // The program is told only the data folder, so the store must carry the file name it looks for
    // there.
    auto live = dir.path / "velmoria.db";
    {
      Store store(live);
      std::string rows = "BEGIN;";
      // 40000 rows of 1000 hex characters make some 40 MB, so that copying lasts long enough for
      // the partial file to be seen and the process killed in between.
      for (int i = 0; i < 40000; ++i)
        rows += "INSERT INTO t (v) VALUES (hex(randomblob(500)));";
      store.exec(rows + "COMMIT");
    }
    auto folder = dir.path / copier.folder;
    fs::create_directories(folder);
    // A finished copy is told by its name: an unfinished one starts with a dot, so any entry
    // without one means the copy was completed.
    auto finished = [&] {
      for (const auto& e : fs::directory_iterator(folder))
        if (!e.path().filename().string().starts_with(".")) return true;
      return false;
    };
    bool cut = false;
    // The kill races with the copy, so a run in which the copy finished first is thrown away and
    // tried again, three times at most.
    for (int attempt = 0; attempt < 3 && !cut; ++attempt) {
      pid_t pid = fork();
      if (pid == 0) {
        std::vector<std::string> args{VELMORIA_SERVICE_BIN};
        // The placeholders are replaced only where they are the whole argument. They are filled in
        // here because the temporary directory is new for each copier.
        for (auto arg : copier.args)
          args.push_back(arg == "DIR"      ? dir.path.string()
                         : arg == "TARGET" ? (folder / "copy.db").string()
                                           : arg);
        // argv only points into the strings of args, so args must not change from here until
        // execv, which also needs the closing null pointer.
        std::vector<char*> argv;
        for (auto& a : args)
          argv.push_back(a.data());
        argv.push_back(nullptr);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        execv(VELMORIA_SERVICE_BIN, argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffered output the
        // child inherited from the test process, which would otherwise run or appear twice.
        _exit(127);
      }
      // Killed as soon as the hidden copy exists (or when a copy got finished first).
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      auto partialExists = [&] {
        for (const auto& e : fs::directory_iterator(folder))
          if (e.path().filename().string().ends_with(".partial")) return true;
        return false;
      };
      // Yields instead of sleeping, because the partial file may exist only briefly. The deadline
      // ends the wait if the program never gets as far as copying.
      while (!partialExists() && !finished() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
      // SIGKILL cannot be caught, so the program gets no chance to tidy up after itself.
      kill(pid, SIGKILL);
      // The folder is judged only after the process is gone. A copy may still be completed between
      // the last poll and the signal, and finished() must see that.
      waitpid(pid, nullptr, 0);
      cut = !finished();
      if (!cut)
        for (const auto& e : fs::directory_iterator(folder))
          fs::remove(e.path());  // try again
    }
    EXPECT_TRUE(cut) << "the copy was never cut short";
    EXPECT_EQ(service::backup::integrityProblem(live), "");
    EXPECT_EQ(Store::count(live), 40000);

    // The keeper of a backups folder clears what a killed copy left.
    service::util::Log log(dir.path / "log.txt", false);
    // The day comes from a function, so the test does not depend on the clock. Nothing is called
    // between here and the loop below: the folder has to be empty once the constructor returns.
    service::backup::Keeper keeper(live, folder, log, [] { return std::string("2027-01-06"); });
    for (const auto& e : fs::directory_iterator(folder))
      ADD_FAILURE() << "left behind: " << e.path().filename();
  }
}

// Runs the program to its end and returns its exit status. A failed exec gives 127 and death by a
// signal 128, so neither is mistaken for the 0, 1 or 2 the tests expect. It waits without a limit,
// so it suits commands that end by themselves.
int runProgram(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv{const_cast<char*>(VELMORIA_SERVICE_BIN)};
    for (const auto& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    execv(VELMORIA_SERVICE_BIN, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// A half-hour record on one fixed day: hour 4 gives 04:00 to 04:30 UTC. Callers use different
// hours so that records do not overlap.
Json recordAt(const std::string& content, int hour) {
  char start[40], end[40];
  std::snprintf(start, sizeof start, "2026-05-01T%02d:00:00.000Z", hour);
  std::snprintf(end, sizeof end, "2026-05-01T%02d:30:00.000Z", hour);
  return {{"content", content}, {"startTime", start}, {"endTime", end}, {"tags", Json::array()}};
}

std::vector<std::string> contents(RunningService& service, const std::string& token) {
  auto r = service.get("/api/records?startDate=2026-05-01&endDate=2026-05-01", token);
  std::vector<std::string> out;
  for (const auto& rec : r.body["data"]["records"])
    out.push_back(rec.value("content", ""));
  // Sorting compares UTF-8 bytes, which puts 午休 before 早读 and 早读 before 晚课. The expected lists are
  // written in that order.
  std::sort(out.begin(), out.end());
  return out;
}

// Polls every 20 ms for up to 30 seconds, for things the running service does in its own time. It
// returns false instead of failing, so the caller decides what a timeout means.
bool eventually(const std::function<bool()>& check) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!check()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The order of steps carries the test: sign-up and 早读, then the copy, then 午休, then the restore.
// The copy therefore holds the account and the first record but not the second.
TEST(ServiceBackups, TheServiceKeepsTodaysCopiesAndPutsOneBackForItsOwnSessionOnly) {
  RunningService service;
  if (service.onPostgres()) GTEST_SKIP() << "a PostgreSQL store is backed up with its own tools";
  auto folder = service.dataDir() / "backups";
  auto today = service::backup::localDay();
  ASSERT_TRUE(eventually([&] { return fs::exists(folder / ("daily-" + today + ".db")); }));
  EXPECT_TRUE(fs::exists(folder / ("weekly-" + today + ".db")) ||
              service::backup::planFor(today, {}).takeWeekly);
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

  auto account = service.signUp("backup-user@example.com");
  ASSERT_EQ(service.post("/api/records", recordAt("早读", 1), account.token).status, 201);
  // A copy from now, by the command line, beside the service's own.
  auto copy = folder / "daily-2000-01-01.db";
  ASSERT_EQ(runProgram({"backup", "--to", copy.string(), "--data-dir", service.dataDir().string()}),
            0);
  ASSERT_EQ(service.post("/api/records", recordAt("午休", 4), account.token).status, 201);
  EXPECT_EQ(contents(service, account.token), (std::vector<std::string>{"午休", "早读"}));

  auto listed = service.get("/api/backups", account.token);
  ASSERT_EQ(listed.status, 200) << listed.raw;
  // The fallback is false, so a reply without the field fails here too.
  EXPECT_TRUE(listed.body["data"].value("restoreAllowed", false));
  std::vector<std::string> names;
  for (const auto& c : listed.body["data"]["copies"])
    names.push_back(c.value("name", ""));
  EXPECT_NE(std::find(names.begin(), names.end(), "daily-2000-01-01.db"), names.end());

  // A personal token reaches the user's data, never the store's copies.
  auto token =
      service.post("/api/tokens", {{"name", "tool"}, {"permission", "write"}}, account.token);
  auto personal = token.body["data"].value("token", "");
  ASSERT_FALSE(personal.empty()) << token.raw;
  EXPECT_EQ(service.get("/api/backups", personal).status, 403);
  EXPECT_EQ(
      service.post("/api/backups/restore", {{"name", "daily-2000-01-01.db"}}, personal).status,
      403);
  // In turn: a path leading out of the folder, the live store's own name, a well-formed name with
  // no file behind it, and no name. All get the same 404.
  for (const auto& name : {"../velmoria.db", "velmoria.db", "daily-1999-01-01.db", ""}) {
    EXPECT_EQ(service.post("/api/backups/restore", {{"name", name}}, account.token).status, 404)
        << name;
  }

  auto restored =
      service.post("/api/backups/restore", {{"name", "daily-2000-01-01.db"}}, account.token);
  ASSERT_EQ(restored.status, 200) << restored.raw;
  // The copy was taken after sign-up, so the session still holds.
  EXPECT_EQ(contents(service, account.token), (std::vector<std::string>{"早读"}));
  bool aside = false;
  for (const auto& e : fs::directory_iterator(folder))
    aside = aside || e.path().filename().string().starts_with("before-restore-");
  EXPECT_TRUE(aside) << "the store as it was is kept";
  // A write after the restore is stored as usual.
  EXPECT_EQ(service.post("/api/records", recordAt("晚课", 7), account.token).status, 201);
  EXPECT_EQ(contents(service, account.token), (std::vector<std::string>{"早读", "晚课"}));
}

TEST(ServiceBackups, AStoreSharedOverTheNetworkIsNeverPutBackFromAPage) {
  service::ServiceConfig config;
  config.bindAddress = "0.0.0.0";
  RunningService service(config);
  if (service.onPostgres()) GTEST_SKIP() << "a PostgreSQL store is backed up with its own tools";
  auto account = service.signUp("shared-backup@example.com");
  auto today = service::backup::localDay();
  // Waits until the named copy exists, so that the refusal below cannot be put down to a missing
  // file.
  ASSERT_TRUE(eventually(
      [&] { return fs::exists(service.dataDir() / "backups" / ("daily-" + today + ".db")); }));
  auto r =
      service.post("/api/backups/restore", {{"name", "daily-" + today + ".db"}}, account.token);
  EXPECT_EQ(r.status, 403) << r.raw;
  EXPECT_EQ(r.code(), "RESTORE_NOT_ALLOWED");
}

TEST(ServiceBackups, AStoreIsCopiedBeforeANewVersionChangesItsSchema) {
  RunningService service;
  if (service.onPostgres()) GTEST_SKIP() << "a PostgreSQL store is backed up with its own tools";
  auto folder = service.dataDir() / "backups";
  // Each comparison yields a bool, which adds 1 for a copy taken before an update and 0 for
  // anything else.
  auto before = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder))
      n += e.path().filename().string().starts_with("before-update-");
    return n;
  };
  EXPECT_EQ(before(), 0) << "a new store has nothing to keep";
  // The schema is set back while no service runs, so the next start is the one that finds steps to
  // apply.
  service.stop();
  // As if this version had added the check-in area: its steps are not applied yet.
  service.execSql("DELETE FROM schema_migrations WHERE area = 'checkins'");
  for (const auto& table : {"home_checkins"})
    service.execSql(std::string("DROP TABLE IF EXISTS ") + table);
  service.restart();
  EXPECT_EQ(before(), 1);
  // By now the steps have been applied again. A second start has nothing left to change, so the
  // count must stay at 1.
  service.stop();
  service.restart();
  EXPECT_EQ(before(), 1) << "a start with nothing to change takes no copy";
}

// The exit codes are what a script would rely on: 0 when the work is done, 1 when the restore
// fails because its source is missing, 2 when the arguments cannot be used, as with no target or a
// PostgreSQL address.
TEST(BackupCommand, CopiesAndPutsBackAStoreAndRefusesWhatItCannotDo) {
  TempDir dir;
  auto live = dir.path / "velmoria.db";
  {
    Store store(live);
    store.exec("INSERT INTO t (v) VALUES ('one')");
  }
  auto copy = dir.path / "copy.db";
  EXPECT_EQ(runProgram({"backup", "--to", copy.string(), "--data-dir", dir.path.string()}), 0);
  {
    Store store(live);
    store.exec("INSERT INTO t (v) VALUES ('two')");
  }
  EXPECT_EQ(runProgram({"restore", "--from", copy.string(), "--data-dir", dir.path.string()}), 0);
  EXPECT_EQ(Store::count(live), 1);
  EXPECT_EQ(runProgram({"restore", "--from", (dir.path / "none.db").string(), "--data-dir",
                        dir.path.string()}),
            1);
  // The failed restore must not have touched the store, which still holds the one row put back
  // before.
  EXPECT_EQ(Store::count(live), 1);
  EXPECT_EQ(runProgram({"backup"}), 2);
  EXPECT_EQ(runProgram({"backup", "--to", copy.string(), "--database", "postgresql://x/y"}), 2);
}

}  // namespace
}  // namespace velmoria::testing
