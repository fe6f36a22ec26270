// Migrations and transactions on a real SQLite file.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "db/database.h"
#include "db/migrations.h"

namespace velmoria::service::db {
namespace {

// Checks migrations, transactions and pooled connections against real SQLite files. The fixture
// gives a test its own temporary directory, where the Database keeps its file, and removes the
// directory with its contents afterwards. Most tests change the schema or rows through a
// connection and read the result back with count, so they assert the stored state.
class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array.
    char pattern[] = "/tmp/velmoria-db-XXXXXX";
    dir = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  int count(Connection& c, const char* sql) {
    auto s = c.prepare(sql);
    s.step();
    return static_cast<int>(s.int64(0));
  }
  std::filesystem::path dir;
};

TEST_F(DatabaseTest, MigrationsRunOnceEachAndLaterStepsAreAddedOnNextStart) {
  AreaMigrations first{"notes", {{1, "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)"}}};
  {
    Database db(dir / "a.db");
    auto conn = db.connection();
    applyMigrations(*conn, first);
    // The CREATE TABLE has no IF NOT EXISTS, so running step 1 again would throw here.
    applyMigrations(*conn, first);
    conn->prepare("INSERT INTO notes (body) VALUES (?)").bindAll("kept").run();
  }
  AreaMigrations grown = first;
  grown.steps.push_back({2, "ALTER TABLE notes ADD COLUMN pinned INTEGER NOT NULL DEFAULT 0"});
  // Opening the same file after the first Database is gone acts as a restart: step 1 is skipped,
  // and step 2 gives the existing row pinned = 0.
  Database db(dir / "a.db");
  auto conn = db.connection();
  applyMigrations(*conn, grown);
  EXPECT_EQ(count(*conn, "SELECT COUNT(*) FROM notes WHERE pinned = 0"), 1);
  EXPECT_EQ(count(*conn, "SELECT COUNT(*) FROM schema_migrations WHERE area = 'notes'"), 2);
}

TEST_F(DatabaseTest, AFailingStepLeavesNothingHalfDone) {
  Database db(dir / "b.db");
  auto conn = db.connection();
  // The first statement works and the second fails for want of a table, so t is absent afterwards
  // only if both shared one rolled-back transaction.
  AreaMigrations broken{"broken", {{1, "CREATE TABLE t (a); INSERT INTO nowhere VALUES (1);"}}};
  EXPECT_THROW(applyMigrations(*conn, broken), DbError);
  EXPECT_EQ(count(*conn, "SELECT COUNT(*) FROM sqlite_master WHERE name = 't'"), 0);
  EXPECT_EQ(count(*conn, "SELECT COUNT(*) FROM schema_migrations WHERE area = 'broken'"), 0);
}

TEST_F(DatabaseTest, StepsMustBeNumberedFromOne) {
  Database db(dir / "c.db");
  auto conn = db.connection();
  AreaMigrations gap{"gap", {{1, "SELECT 1"}, {3, "SELECT 1"}}};
  EXPECT_THROW(applyMigrations(*conn, gap), std::runtime_error);
}

TEST_F(DatabaseTest, TransactionsRollBackUnlessCommittedAndPooledConnectionsStartClean) {
  Database db(dir / "d.db");
  {
    auto conn = db.connection();
    conn->exec("CREATE TABLE t (v INTEGER)");
    {
      Transaction tx(*conn);
      conn->prepare("INSERT INTO t VALUES (?)").bindAll(1).run();
    }
    {
      Transaction tx(*conn);
      conn->prepare("INSERT INTO t VALUES (?)").bindAll(2).run();
      tx.commit();
    }
    // A transaction left open by a fault ...
    conn->exec("BEGIN IMMEDIATE");
    conn->prepare("INSERT INTO t VALUES (?)").bindAll(3).run();
  }
  // ... is rolled back before the connection serves again.
  auto conn = db.connection();
  EXPECT_EQ(count(*conn, "SELECT COUNT(*) FROM t"), 1);
  // A count of 1 does not tell which row survived; the sum of 2 shows that it is the committed
  // one, not 1 or 3.
  EXPECT_EQ(count(*conn, "SELECT SUM(v) FROM t"), 2);
}

TEST_F(DatabaseTest, ConcurrentWritersQueueInsteadOfFailing) {
  Database db(dir / "e.db");
  db.connection()->exec("CREATE TABLE counter (n INTEGER); INSERT INTO counter VALUES (0)");
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([&db] {
      for (int i = 0; i < 50; ++i) {
        auto conn = db.connection();
        Transaction tx(*conn);
        // The read belongs inside the transaction: two writers reading the same n would both store
        // n + 1 and lose a step. Four writers times 50 rounds must give 200.
        int n = 0;
        {
          auto s = conn->prepare("SELECT n FROM counter");
          s.step();
          n = static_cast<int>(s.int64(0));
        }
        conn->prepare("UPDATE counter SET n = ?").bindAll(n + 1).run();
        tx.commit();
      }
    });
  }
  for (auto& t : writers) t.join();
  auto conn = db.connection();
  EXPECT_EQ(count(*conn, "SELECT n FROM counter"), 200) << "no read-modify-write was lost";
}

TEST_F(DatabaseTest, TheSameStatementTwiceAtOnceDoesNotResetTheFirst) {
  Database db(dir / "f.db");
  auto conn = db.connection();
  conn->exec("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1), (2)");
  // Both statements have the same text. If they shared one cursor, finishing inner would rewind
  // outer, whose next step would then yield 1 again instead of 2.
  auto outer = conn->prepare("SELECT v FROM t ORDER BY v");
  ASSERT_TRUE(outer.step());
  {
    auto inner = conn->prepare("SELECT v FROM t ORDER BY v");
    ASSERT_TRUE(inner.step());
  }
  ASSERT_TRUE(outer.step());
  EXPECT_EQ(outer.int64(0), 2);
}

}  // namespace
}  // namespace velmoria::service::db
