// The same user on both stores: a year of records (eight a day) and a week
// of todos, read through the service as the client reads them:
//   - a month of records (GET /api/records, one page),
//   - a year of records (every page),
//   - one week of todos (GET /api/todos/range).
// Prints medians and p90 for SQLite and PostgreSQL side by side, with the
// ratio; never fails on time. PostgreSQL is the cluster named by
// VELMORIA_TEST_DATABASE_URL (run.sh starts one).
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "accounts/repository.h"
#include "accounts/sessions.h"
#include "db/database.h"
#include "velmoria/service.h"

namespace {

using namespace velmoria::service;
using Clock = std::chrono::steady_clock;

// Forty sorted times put the median at index 20 and the p90 at index 36.
constexpr int kRounds = 40;
constexpr int kRecordsPerDay = 8;
constexpr int kTodosPerDay = 12;

struct Figures {
  double median = 0;
  double p90 = 0;
};

// The five warm-up calls are not timed, but they run the same closure, so whatever it stores
// through its captures is set by them too.
template <class Run>
Figures measure(Run run) {
  for (int i = 0; i < 5; ++i) run();  // warm caches and statement caches
  std::vector<double> times;
  for (int i = 0; i < kRounds; ++i) {
    auto start = Clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times[times.size() * 9 / 10]};
}

std::string day(int dayOfYear) {
  // 2025 is not a leap year: day 0 is 2025-01-01.
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Takes whole months off until the rest fits: 60 less 31 less 28 leaves 1 in the third month, so
  // 2025-03-02. The argument must be 0 to 364; 365 would run past the table.
  int month = 0;
  while (dayOfYear >= lengths[month]) dayOfYear -= lengths[month++];
  char out[32];
  std::snprintf(out, sizeof out, "2025-%02d-%02d", month + 1, dayOfYear + 1);
  return out;
}

std::size_t countOf(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// The 8 is the length of the key with its quotes and colon. A body without the key counts as one
// page, which ends the caller's loop.
int pagesIn(const std::string& body) {
  auto at = body.find("\"pages\":");
  return at == std::string::npos ? 1 : std::atoi(body.c_str() + at + 8);
}

// The counts come from the last round of each read. Printed side by side, they show whether both
// stores returned the same amount of data.
struct Row {
  Figures month, year, week;
  std::size_t monthRecords = 0, yearRecords = 0, weekBytes = 0;
};

// Both stores go through this one function, so seeding, requests and timing are the same and only
// the database differs. Any failure ends the program, since figures from a half-filled store would
// mean nothing.
Row run(const std::string& databaseUrl, const std::filesystem::path& dataDir) {
  ServiceConfig config;
  config.port = 0;
  config.dataDir = dataDir;
  config.databaseUrl = databaseUrl;
  config.logToStderr = false;
  Service service(config);
  auto started = service.start();
  if (!started.ok) {
    std::fprintf(stderr, "service did not start: %s\n", started.error.c_str());
    std::exit(1);
  }
  // A user and a session straight in the store, as the service makes them.
  auto store = db::openDatabase(databaseUrl, dataDir / "velmoria.db", 1);
  std::string token;
  {
    // The session must be committed before the first request: until then the service, on its own
    // connection, cannot see the token.
    auto conn = store->connection();
    db::Transaction tx(*conn);
    auto userId = accounts::UserRepository(*conn).create({"bench@example.com", "Bench", std::nullopt});
    token = accounts::issueSession(*conn, userId);
    tx.commit();
  }
  httplib::Client http("127.0.0.1", started.port);
  http.set_read_timeout(60, 0);
  httplib::Headers auth{{"Authorization", "Bearer " + token}};

  // A year of records, a month per batch.
  std::string batch = "[";
  for (int d = 0; d < 365; ++d) {
    for (int k = 0; k < kRecordsPerDay; ++k) {
      char item[256];
      // Each item ends in a comma; the last one of a batch is overwritten with the closing bracket
      // below. Hours run from 06 to 13 with 45 minutes each, so a day's records do not overlap.
      std::snprintf(item, sizeof item,
                    R"({"startTime":"%sT%02d:00:00.000Z","endTime":"%sT%02d:45:00.000Z","content":"记录 %d","tags":["工作/项目A","学习"]},)",
                    day(d).c_str(), 6 + k, day(d).c_str(), 6 + k, k);
      batch += item;
    }
    // Posts after every 30th day, 240 records at a time, and once more on day 364 for the
    // remaining five days: 13 batches, 2,920 records.
    if (d % 30 == 29 || d == 364) {
      batch.back() = ']';
      auto r = http.Post("/api/records/batch", auth, batch, "application/json");
      if (!r || (r->status != 200 && r->status != 201)) {
        std::fprintf(stderr, "seeding records failed: %s\n", r ? r->body.substr(0, 300).c_str() : "no reply");
        std::exit(1);
      }
      batch = "[";
    }
  }
  for (int d = 60; d < 74; ++d) {
    for (int k = 0; k < kTodosPerDay; ++k) {
      std::string body = R"({"title":"待办 )" + std::to_string(k) + R"(","taskDate":")" + day(d) +
                         R"(","tags":["工作"],"estimatedTime":1})";
      auto r = http.Post("/api/todos", auth, body, "application/json");
      if (!r || r->status >= 300) {
        std::fprintf(stderr, "seeding todos failed: %s\n", r ? r->body.substr(0, 300).c_str() : "no reply");
        std::exit(1);
      }
    }
  }

  // Planner statistics, as a running server's autovacuum (or SQLite's
  // optimize) keeps them; a freshly filled table has none.
  store->connection()->exec("ANALYZE");

  Row row;
  // Eight records a day make about 248 for March, which fits one page of 500. Counting them
  // happens inside the timed part, for both stores alike.
  row.month = measure([&] {
    auto r = http.Get("/api/records?startDate=2025-03-01&endDate=2025-03-31&limit=500&page=1", auth);
    if (!r || r->status != 200) std::abort();
    row.monthRecords = countOf(r->body, "\"startTime\"");
  });
  row.year = measure([&] {
    // Holds a count of records, summed over the pages. About 2,920 records at 500 a page take six
    // requests per round.
    std::size_t bytes = 0;
    for (int page = 1;; ++page) {
      auto r = http.Get("/api/records?startDate=2025-01-01&endDate=2025-12-31&limit=500&page=" + std::to_string(page),
                        auth);
      if (!r || r->status != 200) std::abort();
      bytes += countOf(r->body, "\"startTime\"");
      if (page >= pagesIn(r->body)) break;
    }
    row.yearRecords = bytes;
  });
  row.week = measure([&] {
    auto r = http.Get("/api/todos/range?dateFrom=2025-03-03&dateTo=2025-03-09", auth);
    if (!r || r->status != 200) std::abort();
    row.weekBytes = r->body.size();
  });
  service.stop();
  return row;
}

// "postgresql://u@h:p/postgres" with another database name.
std::string withDatabase(const std::string& url, const std::string& name) {
  auto path = url.rfind('/');
  return url.substr(0, path + 1) + name;
}

}  // namespace

int main() {
  const char* admin = std::getenv("VELMORIA_TEST_DATABASE_URL");
  if (!admin || !*admin) {
    std::fprintf(stderr, "VELMORIA_TEST_DATABASE_URL is not set (bench/stores/run.sh starts a cluster)\n");
    return 1;
  }
  // The process id keeps the directories of two runs apart.
  auto base = std::filesystem::temp_directory_path() / ("velmoria-stores-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(base);
  {
    // Connected to the database named in the variable, because PostgreSQL cannot drop the one a
    // session is connected to.
    auto maintenance = db::openDatabase(admin, {}, 1);
    auto conn = maintenance->connection();
    // FORCE ends sessions still open on the old database, which would otherwise block the drop. It
    // is dropped here and not at the end, so the last run's data stays in the cluster.
    conn->exec("DROP DATABASE IF EXISTS velmoria_stores_bench WITH (FORCE)");
    conn->exec("CREATE DATABASE velmoria_stores_bench");
  }
  // One after the other, so the two stores do not compete for the machine while being timed.
  auto sqlite = run("", base / "sqlite");
  auto postgres = run(withDatabase(admin, "velmoria_stores_bench"), base / "postgres");
  std::filesystem::remove_all(base);

  double load[3] = {0, 0, 0};
  // -1.00 in the heading means that the load could not be read.
  if (getloadavg(load, 3) < 0) load[0] = -1;
  std::printf("Reads through the service, SQLite beside PostgreSQL (%d rounds each, load average %.2f)\n",
              kRounds, load[0]);
  std::printf("%-34s %18s %18s %8s\n", "read", "SQLite p50 / p90", "PostgreSQL p50/p90", "ratio");
  auto line = [](const char* what, const Figures& a, const Figures& b) {
    // PostgreSQL's median over SQLite's: 3 ms against 2 ms prints 1.50x, and below 1 PostgreSQL
    // was faster.
    std::printf("%-34s %8.2f / %6.2f ms %8.2f / %6.2f ms %7.2fx\n", what, a.median, a.p90, b.median, b.p90,
                b.median / a.median);
  };
  std::printf("(records read: a month %zu / %zu, a year %zu / %zu)\n", sqlite.monthRecords, postgres.monthRecords,
              sqlite.yearRecords, postgres.yearRecords);
  line("a month of records (one page)", sqlite.month, postgres.month);
  line("a year of records (every page)", sqlite.year, postgres.year);
  line("a week of todos", sqlite.week, postgres.week);
  std::printf("target: PostgreSQL at most 2x SQLite on each read\n");
  return 0;
}
