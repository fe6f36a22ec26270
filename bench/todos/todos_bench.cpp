// One week of a user with 5,000 todos, 200 of them series with a year of
// completed days, and linked time records. Measures in one run:
//   - the service: GET /api/todos/range for the week, and the seven day lists
//     the day views read (HTTP on loopback, JSON reply);
//   - the storage reads alone: the same repository queries those requests run
//     (todos placed in the week, every series, their day states), rows read
//     into structs, no series expansion, no JSON, no HTTP.
// Prints medians and the ratio; never fails on time.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "accounts/repository.h"
#include "accounts/sessions.h"
#include "db/database.h"
#include "todos/calendar.h"
#include "todos/repository.h"
#include "util/clock.h"
#include "velmoria/service.h"

namespace {

using namespace velmoria::service;
using Clock = std::chrono::steady_clock;

// The first kSeries of these become series, so kSeries must not exceed kTodos.
constexpr int kTodos = 5000;
constexpr int kSeries = 200;
constexpr int kRecords = 4000;
constexpr int kRounds = 60;
// Both ends count: 9 to 15 March is seven days, Monday to Sunday.
constexpr const char* kWeekFrom = "2026-03-09";
constexpr const char* kWeekTo = "2026-03-15";

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct Figures {
  double median = 0;
  double p90 = 0;
};

// Sorts the 60 timed runs and picks by index: times[30] is the median (the upper of the two middle
// values) and times[54] the 90th percentile.
template <class Run>
Figures measure(Run run) {
  for (int i = 0; i < 5; ++i)
    run();  // warm caches and statement caches
  std::vector<double> times;
  for (int i = 0; i < kRounds; ++i) {
    auto start = Clock::now();
    run();
    times.push_back(ms(Clock::now() - start));
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times[times.size() * 9 / 10]};
}

// The token signs the HTTP requests, while userId opens the repository directly, so both
// measurements read the same user's data.
struct Seeded {
  std::int64_t userId;
  std::string token;
  std::size_t occurrenceRows;
};

// Needs the schema in place, so it runs after Service::start() has migrated the file. Everything
// is written in one transaction, so the running service sees the data only once it is complete.
Seeded seed(const std::filesystem::path& dbFile) {
  db::Database db(dbFile);
  auto conn = db.connection();
  db::Transaction tx(*conn);
  auto userId =
      accounts::UserRepository(*conn).create({"bench@example.com", "Bench", std::nullopt});
  auto token = accounts::issueSession(*conn, userId);
  todos::TodoRepository repo(*conn, userId);
  // The fixed seed repeats the same picks on every run, which keeps results comparable. Adding or
  // moving a pick() call shifts the values of all later ones.
  std::mt19937 random(42);
  // Gives 0 to n-1; n must be positive.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const todos::DayNumber yearStart = *todos::parseDay("2026-01-01");
  // "pending" appears twice so that it is drawn two times in five.
  const char* statuses[] = {"pending", "pending", "in-progress", "completed", "cancelled"};
  const char* tags[] = {R"(["工作/项目A"])", R"(["学习"])", R"(["生活","健康"])", "[]"};
  auto now = util::nowMs();
  std::vector<std::int64_t> ids;
  std::size_t occurrenceRows = 0;
  for (int i = 0; i < kTodos; ++i) {
    todos::Todo t;
    t.title = "任务 " + std::to_string(i) + " 准备材料并整理会议纪要";
    t.description = i % 3 == 0 ? "一些说明文字，带一个链接 https://example.com/doc" : "";
    t.createdAt = t.updatedAt = now - pick(1000) * 60'000;
    t.tagsJson = tags[pick(4)];
    if (t.tagsJson != "[]") t.firstTag = "工作/项目A";
    t.priority = 1 + pick(3);
    t.isImportant = pick(2) == 0;
    t.sortOrder = pick(50);
    bool series = i < kSeries;
    auto day = yearStart + (series ? pick(60) : pick(365));
    if (i % 25 == 0 && !series) {
      // An inbox todo.
    } else {
      t.taskDate = todos::formatDay(day);
    }
    if (i % 4 == 0 && t.taskDate) {
      t.plannedStartTime = *t.taskDate + "T09:00";
      t.plannedEndTime = *t.taskDate + "T10:30";
    }
    if (series) {
      t.isRecurring = true;
      int kind = i % 5;
      if (kind == 3) t.repeatType = "monthly";
      if (kind == 4) t.repeatType = "quarterly";
      if (kind == 1) t.repeatMask = 0x1f;              // workdays
      if (kind == 2) t.repeatMask = 0x01 | 0x10;       // Monday and Friday
      // Independent of the kind: 29 series (0, 7, ... 196) end on the Wednesday of the measured
      // week.
      if (i % 7 == 0) t.repeatEndDate = "2026-03-11";  // some ended mid-week
    } else {
      t.status = statuses[pick(5)];
      if (t.status == "completed") t.completedAt = now - pick(100000) * 60'000;
    }
    if (!series && i % 10 == 1 && !ids.empty()) t.parentId = ids[ids.size() - 1];
    if (t.parentId) t.level = 1;
    // Insert comes first because the day states, children and time records all refer to the new
    // id.
    t.id = repo.insert(t);
    ids.push_back(t.id);
    if (series) {
      // A year of history: most past days completed.
      for (int d = 0; d < 300; d += 1 + pick(3)) {
        // Steps of one to three days give about 150 rows for each series, some 30,000 in total.
        // Day 0 is always written.
        repo.putOccurrence(t.id, {day + d, "completed", now - d * 86'400'000LL});
        ++occurrenceRows;
      }
    }
  }
  // Linked time records, so that actualTime has work to do.
  try {
    for (int i = 0; i < kRecords; ++i) {
      // Placeholder ?5 fills both created_at and updated_at, so five values are bound for six
      // columns that vary.
      auto insert = conn->prepare(
          "INSERT INTO records (user_id, start_time, end_time, content, todo_id, created_at,"
          " updated_at) VALUES (?1, ?2, ?3, '记录', ?4, ?5, ?5)");
      // Day number times milliseconds per day, plus whole seconds up to 85,999, so the latest
      // start is 23:53:19 on the chosen day.
      std::int64_t start =
          (static_cast<std::int64_t>(yearStart) + pick(365)) * 86'400'000LL + pick(86'000) * 1000LL;
      std::optional<std::int64_t> todo;
      if (i % 2 == 0) todo = ids[static_cast<std::size_t>(pick(kTodos))];
      insert.bindAll(userId, start, start + 1'800'000, todo, now).run();
    }
  } catch (const db::DbError& e) {
    std::printf("(no linked records: %s)\n", e.what());
  }
  tx.commit();
  return {userId, token, occurrenceRows};
}

}  // namespace

int main() {
  // The process id keeps the folders of parallel runs apart.
  auto dir = std::filesystem::temp_directory_path() /
             ("velmoria-todos-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ServiceConfig config;
  config.port = 0;
  config.dataDir = dir;
  config.logToStderr = false;
  Service service(config);
  auto started = service.start();
  if (!started.ok) {
    std::fprintf(stderr, "service did not start: %s\n", started.error.c_str());
    return 1;
  }
  auto seeded = seed(dir / "velmoria.db");

  httplib::Client client("127.0.0.1", started.port);
  // Reuses one connection, so that connecting is not part of each timed request.
  client.set_keep_alive(true);
  httplib::Headers auth{{"Authorization", "Bearer " + seeded.token}};
  std::size_t weekRows = 0, replyBytes = 0;
  auto range = measure([&] {
    auto r = client.Get(
        std::string("/api/todos/range?dateFrom=") + kWeekFrom + "&dateTo=" + kWeekTo, auth);
    // Stops the run, since a quick error reply would otherwise count as a fast result.
    if (!r || r->status != 200) std::abort();
    replyBytes = r->body.size();
  });
  std::vector<std::string> days;
  for (auto d = *todos::parseDay(kWeekFrom); d <= *todos::parseDay(kWeekTo); ++d) {
    days.push_back(todos::formatDay(d));
  }
  // One timed run is all seven requests in sequence, so the figures are for the week and not for a
  // day.
  auto dayLists = measure([&] {
    for (const auto& d : days) {
      auto r = client.Get("/api/todos?taskDate=" + d, auth);
      if (!r || r->status != 200) std::abort();
    }
  });

  db::Database db(dir / "velmoria.db");
  auto conn = db.connection();
  todos::TodoRepository repo(*conn, seeded.userId);
  // What one list request reads from storage, and nothing else.
  auto storageReads = [&](const std::string& from, const std::string& to) {
    auto placed = repo.placedBetween(from, to);
    auto series = repo.series();
    std::vector<std::int64_t> ids;
    for (const auto& s : series)
      ids.push_back(s.id);
    auto states = repo.occurrencesBetween(ids, *todos::parseDay(from), *todos::parseDay(to));
    auto last = repo.lastCompletedDays(ids);
    return placed.size();
  };
  auto sqlRange = measure([&] { weekRows = storageReads(kWeekFrom, kWeekTo); });
  // Repeats all the queries for each day, series included, to match the seven separate requests in
  // dayLists.
  auto sqlDays = measure([&] {
    for (const auto& d : days)
      storageReads(d, d);
  });

  std::printf("todos: %d (%d series, %zu completed series days), %d time records\n", kTodos,
              kSeries, seeded.occurrenceRows, kRecords);
  std::printf("week %s..%s: %zu placed todos; range reply %zu bytes\n", kWeekFrom, kWeekTo,
              weekRows, replyBytes);
  std::printf("%-34s %10s %10s\n", "", "median ms", "p90 ms");
  std::printf("%-34s %10.2f %10.2f\n", "GET /todos/range (one week)", range.median, range.p90);
  std::printf("%-34s %10.2f %10.2f\n", "  storage reads alone", sqlRange.median, sqlRange.p90);
  std::printf("%-34s %10.2f\n", "  ratio (target <= 2x)", range.median / sqlRange.median);
  std::printf("%-34s %10.2f %10.2f\n", "GET /todos?taskDate x 7 days", dayLists.median,
              dayLists.p90);
  std::printf("%-34s %10.2f %10.2f\n", "  storage reads alone", sqlDays.median, sqlDays.p90);
  std::printf("%-34s %10.2f\n", "  ratio (target <= 3x)", dayLists.median / sqlDays.median);
  // The service has its database in this folder, so it is stopped before the folder is removed.
  // With the error code, a failed removal does not throw.
  service.stop();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
