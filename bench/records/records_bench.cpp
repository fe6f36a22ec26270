// 100,000 records of one user in a real database file. Times, through the
// running service's HTTP API: the list of one month and of one year (every
// page of 500, as the record page loads them), the statistics of a year, and
// a batch insert of 10,000 records; each beside the same SQL run by the
// sqlite3 shell on the same file (wall clock around the shell, less the
// shell's own start-up). Prints figures; never fails on time.
#include <httplib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "accounts/repository.h"
#include "accounts/sessions.h"
#include "db/database.h"
#include "records/record_codec.h"
#include "records/repository.h"
#include "records/time_text.h"
#include "records/zone_clock.h"
#include "velmoria/service.h"

namespace fs = std::filesystem;
using namespace velmoria::service;
using Clock = std::chrono::steady_clock;

namespace {

// With kStride, 100,000 records cover 2,500,000 minutes, about 1,736 days: from 2022-03-10 to the
// early hours of 2026-12-10 in kZone. The ranges read below must lie inside that span, or the
// lists come back empty.
constexpr int kRecords = 100000;
constexpr int kBatch = 10000;
constexpr std::int64_t kMinute = 60 * 1000;
constexpr std::int64_t kStride = 25 * kMinute;  // 20-minute records, 5 minutes apart
constexpr int kRuns = 5;
const char* kZone = "Asia/Shanghai";

// Fifteen paths of two or three levels. makeRecord walks them by index, so neighbouring records
// carry different paths and each path gets about a fifteenth of the records.
const char* kPaths[] = {"工作/项目A/开发", "工作/项目A/评审", "工作/项目B", "工作/周报", "学习/英语",
                        "学习/算法/刷题", "学习/阅读", "健康/跑步", "健康/睡眠", "生活/家务",
                        "生活/做饭", "思考/复盘", "娱乐/电影", "社交/朋友", "工作/会议"};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// CPU time (user + system) of this process, or of its finished children.
double cpuMs(int who) {
  // RUSAGE_CHILDREN counts a child only once it has been waited for. std::system waits, so a
  // difference taken around it holds that one command.
  rusage u{};
  getrusage(who, &u);
  auto tv = [](timeval t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return tv(u.ru_utime) + tv(u.ru_stime);
}

struct Cost {
  double wall = 0, cpu = 0;
};

// Takes a copy because sorting reorders it. The list must not be empty. Five samples give the
// third smallest; an even count gives the upper of the two middle values, not their mean.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Wall clock and CPU of the whole process (the service runs inside it, so
// this counts the client's side of each request too).
Cost timeOnce(const std::function<void()>& work) {
  // Braced initialisers are evaluated left to right, so the wall clock is stopped before the
  // closing getrusage call and does not include it.
  auto t = Clock::now();
  auto c = cpuMs(RUSAGE_SELF);
  work();
  return {ms(Clock::now() - t), cpuMs(RUSAGE_SELF) - c};
}

// Wall and CPU medians are taken separately, so the two figures may come from different runs.
Cost medianCost(const std::vector<Cost>& costs) {
  std::vector<double> wall, cpu;
  for (const auto& c : costs) {
    wall.push_back(c.wall);
    cpu.push_back(c.cpu);
  }
  return {median(wall), median(cpu)};
}

// The same start and index give the same record, so the service and the shell store rows of the
// same shape. Index 17, for example, takes path 2 (17 mod 15) and rating 5 (17 mod 6). Ratings run
// from 0 to 5.
records::RecordFields makeRecord(std::int64_t start, int i) {
  records::RecordFields f;
  f.startMs = start;
  f.endMs = start + 20 * kMinute;
  f.content = "记录第 " + std::to_string(i) + " 条：整理资料并写下要点";
  const std::string path = kPaths[i % std::size(kPaths)];
  f.hierarchicalTags.push_back(records::splitTagPath(path));
  f.tags.push_back(f.hierarchicalTags.back().primary);
  f.originalText = "09:00-09:20 " + f.content + " #" + path;
  f.rating = i % 6;
  return f;
}

// The start-up cost stays zero until main has measured it. run() gives raw figures and works
// before that; net() is meaningful only afterwards.
struct Shell {
  std::string file;
  fs::path dir;
  Cost startup;

  // Wall clock and CPU of `sqlite3 file < sql`, output discarded.
  Cost run(const std::string& sql) const {
    auto script = dir / "bench.sql";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the shell opens it. A file is needed because the batch script is far too long for a
    // command line. Each run overwrites the last script, and writing it is not timed.
    std::ofstream(script) << sql;
    auto command = "sqlite3 -batch '" + file + "' < '" + script.string() + "' > /dev/null";
    auto t = Clock::now();
    auto c = cpuMs(RUSAGE_CHILDREN);
    // A failed command is reported but its time is still returned and enters the median, so a
    // message here means the shell's column is not to be relied on.
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "sqlite3 failed on %s\n", script.c_str());
    return {ms(Clock::now() - t), cpuMs(RUSAGE_CHILDREN) - c};
  }
  // Less the shell's own start-up.
  Cost net(const std::vector<Cost>& runs) const {
    auto m = medianCost(runs);
    // Clamped because a very short script can measure below the start-up median: 2.8 ms against a
    // start-up of 3.0 gives 0, not -0.2.
    return {std::max(0.0, m.wall - startup.wall), std::max(0.0, m.cpu - startup.cpu)};
  }
  Cost net(const std::string& sql, int runs = kRuns) const {
    std::vector<Cost> costs;
    for (int i = 0; i < runs; ++i) costs.push_back(run(sql));
    return net(costs);
  }
};

std::string columns() {
  return "id, user_id, start_time, end_time, content, tags, hierarchical_tags, original_text, images, "
         "rating, todo_id, import_source, capture_location, created_at, updated_at";
}

// The statements the service runs for every page of a range.
std::string rangeSql(std::int64_t user, std::int64_t from, std::int64_t to, std::int64_t total) {
  std::string sql;
  auto where = " FROM records WHERE user_id = " + std::to_string(user) + " AND start_time >= " +
               std::to_string(from) + " AND start_time <= " + std::to_string(to);
  // An empty range still gets one page, as the HTTP loop also sends at least one request. A total
  // of 1,728 gives offsets 0, 500, 1000 and 1500: four pages, each a SELECT and a count, eight
  // statements in all.
  for (std::int64_t offset = 0; offset < std::max<std::int64_t>(total, 1); offset += 500) {
    sql += "SELECT " + columns() + where + " ORDER BY start_time DESC, id DESC LIMIT 500 OFFSET " +
           std::to_string(offset) + ";\n";
    sql += "SELECT count(*)" + where + ";\n";
  }
  return sql;
}

std::string iso(std::int64_t t) { return records::formatLocalMinute(t, *records::ZoneClock::of("UTC")) + " UTC"; }

}  // namespace

int main(int argc, char** argv) {
  fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "velmoria-records-bench";
  // Whatever the directory holds is deleted first, also when it was named on the command line, so
  // that argument must name a scratch directory.
  fs::remove_all(dir);
  fs::create_directories(dir);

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
  // Has to be the database the service itself opens: the user, session and records written here
  // directly are what the HTTP requests below rely on.
  auto file = (dir / "velmoria.db").string();
  auto zone = records::ZoneClock::of(kZone);

  // Seeding goes straight to storage: the figures are about reading it back.
  std::int64_t user = 0;
  std::string token;
  auto firstStart = *records::parseInstant("2022-03-10T00:00:00+08:00");
  {
    db::Database db(file);
    auto conn = db.connection();
    // One transaction covers the user, the session and all the records. Without it every insert
    // would commit on its own, which is far slower.
    db::Transaction tx(*conn);
    accounts::UserRepository users(*conn);
    user = users.create({"bench@example.com", "Bench", std::nullopt});
    // The account's zone must match `zone`: the service gets plain dates in the queries, while the
    // SQL for the shell uses bounds computed from `zone`. Different zones would make the two sides
    // read different records.
    users.setSettings(user, std::string("{\"timezone\":\"") + kZone + "\"}");
    token = accounts::issueSession(*conn, user);
    records::RecordRepository repo(*conn);
    auto t = Clock::now();
    // kStride is 64-bit, which makes the product 64-bit too. The last offset, 99,999 strides, is
    // about 150 billion ms and would not fit in an int.
    for (int i = 0; i < kRecords; ++i) repo.insert(user, records::toRow(makeRecord(firstStart + i * kStride, i)), firstStart);
    tx.commit();
    // Runs after the commit so that the planner's statistics describe the filled table. Its time
    // is part of the seeding figure printed next.
    conn->exec("ANALYZE");
    std::printf("seeded %d records of one user (%s to %s, zone %s) in %.0f ms: %s\n", kRecords,
                iso(firstStart).c_str(), iso(firstStart + (kRecords - 1) * kStride).c_str(), kZone,
                ms(Clock::now() - t), file.c_str());
  }

  httplib::Client http("127.0.0.1", started.port);
  http.set_read_timeout(120, 0);
  httplib::Headers auth = {{"Authorization", "Bearer " + token}};

  Shell shell{file, dir, {}};
  {
    std::vector<Cost> costs;
    // Reading sqlite_master makes the shell open the file, so the start-up figure covers launching
    // the shell and opening the database, with next to no query work. It has to be measured before
    // the first net().
    for (int i = 0; i < kRuns; ++i) costs.push_back(shell.run("SELECT count(*) FROM sqlite_master;\n"));
    shell.startup = medianCost(costs);
  }

  double load[3] = {0, 0, 0};
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = 0;
    std::fclose(f);
  }
  std::printf("load average %.1f on %u cores\n", load[0], std::thread::hardware_concurrency());
  std::printf("\n%-44s %20s %20s %16s\n", "", "service (HTTP)", "sqlite3 shell", "ratio");
  std::printf("%-44s %9s %10s %9s %10s %7s %8s\n", "operation", "wall ms", "cpu ms", "wall ms", "cpu ms", "wall", "cpu");
  auto line = [](const std::string& what, Cost service, Cost direct) {
    // The shell's net cost can be clamped to 0, and the ratio is then printed as 0.0 instead of
    // dividing by zero. Above 1 means the service took longer than the shell.
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("%-44s %9.1f %10.1f %9.1f %10.1f %6.1fx %7.1fx\n", what.c_str(), service.wall, service.cpu,
                direct.wall, direct.cpu, ratio(service.wall, direct.wall), ratio(service.cpu, direct.cpu));
  };

  // Every page of a range through GET /records, as the range loader asks.
  auto listRange = [&](const std::string& from, const std::string& to, std::int64_t* total) {
    // One page is assumed until the first reply gives the real count; every later reply sets it
    // again.
    int pages = 1;
    for (int page = 1; page <= pages; ++page) {
      auto r = http.Get("/api/records?startDate=" + from + "&endDate=" + to + "&limit=500&page=" +
                            std::to_string(page),
                        auth);
      // A failed request ends the walk early and leaves `total` as the last good reply set it. The
      // sample is still recorded, only shorter, so the message on stderr matters.
      if (!r || r->status != 200) {
        std::fprintf(stderr, "list failed: %d\n", r ? r->status : -1);
        return;
      }
      // Only the paging figures are read, so the client adds little to the time.
      auto number = [&](const char* key) {
        // Searches from the end, so the last occurrence of the key counts and not one earlier in
        // the body. A missing key gives 0, and for the page count that ends the loop.
        auto at = r->body.rfind(key);
        return at == std::string::npos ? 0L : std::atol(r->body.c_str() + at + std::strlen(key));
      };
      pages = static_cast<int>(number("\"pages\":"));
      *total = number("\"total\":");
    }
  };
  // Short operations are repeated `repeat` times per sample so that the
  // shell's start-up does not swamp them; figures are per operation.
  auto per = [](Cost c, int repeat) { return Cost{c.wall / repeat, c.cpu / repeat}; };
  // All copies go into one script, so the shell starts once per sample however often the
  // statements repeat.
  auto repeated = [](const std::string& sql, int repeat) {
    std::string all;
    for (int i = 0; i < repeat; ++i) all += sql;
    return all;
  };
  auto compareRange = [&](const char* label, const std::string& from, const std::string& to, int repeat) {
    std::int64_t total = 0;
    // Besides warming the caches, this fills `total`, which rangeSql needs to know how many pages
    // to write.
    listRange(from, to, &total);  // warm
    std::vector<Cost> times;
    for (int i = 0; i < kRuns; ++i) {
      times.push_back(timeOnce([&] {
        for (int k = 0; k < repeat; ++k) listRange(from, to, &total);
      }));
    }
    // The flag picks the lower or the upper bound of the date. rangeSql compares both inclusively,
    // so the last day belongs to the range.
    auto a = *records::parseRangeBound(from, *zone, false), b = *records::parseRangeBound(to, *zone, true);
    auto direct = per(shell.net(repeated(rangeSql(user, a, b, total), repeat)), repeat);
    // Rounds up: 1,728 records are (1728 + 499) / 500 = 4 pages.
    line(std::string(label) + " (" + std::to_string(total) + " records, " +
             std::to_string((total + 499) / 500) + " pages)",
         per(medianCost(times), repeat), direct);
  };
  // June has 43,200 minutes, so about 1,728 records at one per 25 minutes. Such a short read is
  // repeated ten times per sample; the year, with nearly 20,000 records on some 40 pages, is long
  // enough alone.
  compareRange("list of a month", "2026-06-01", "2026-06-30", 10);
  compareRange("list of a year", "2026-01-01", "2026-12-31", 1);

  {
    auto statistics = [&] {
      auto r = http.Get("/api/records/statistics?period=year", auth);
      if (!r || r->status != 200) std::fprintf(stderr, "statistics failed\n");
    };
    statistics();
    constexpr int repeat = 10;
    std::vector<Cost> times;
    for (int i = 0; i < kRuns; ++i) {
      times.push_back(timeOnce([&] {
        for (int k = 0; k < repeat; ++k) statistics();
      }));
    }
    auto a = *records::parseRangeBound("2026-01-01", *zone, false);
    auto b = *records::parseRangeBound("2026-12-31", *zone, true);
    // Begins with the bare user id because it is spliced in right after "user_id = ". The second
    // statement spells the condition out again, as its columns need the r. prefix.
    auto range = std::to_string(user) + " AND start_time BETWEEN " + std::to_string(a) + " AND " + std::to_string(b);
    // json_each turns a record's tag array into one row per tag, so the grouped count is the
    // number of records carrying each tag.
    auto sql = "SELECT start_time, end_time FROM records WHERE user_id = " + range + ";\n" +
               "SELECT j.value, count(*) FROM records r, json_each(r.tags) j WHERE r.user_id = " +
               std::to_string(user) + " AND r.start_time BETWEEN " + std::to_string(a) + " AND " +
               std::to_string(b) + " GROUP BY j.value;\n";
    line("statistics of a year", per(medianCost(times), repeat), per(shell.net(repeated(sql, repeat)), repeat));
  }

  {
    // Each run writes its batch into a free stretch after the seeded records.
    auto slot = [&](int run) { return firstStart + (kRecords + 1000) * kStride + run * (kBatch + 1000) * kStride; };
    // Runs lie 11,000 strides apart but fill only 10,000, so batches never overlap each other or
    // the seeded records, which end 1,000 strides before run 0.
    auto batchBody = [&](int run) {
      nlohmann::json list = nlohmann::json::array();
      for (int i = 0; i < kBatch; ++i) {
        auto f = makeRecord(slot(run) + i * kStride, i);
        // Position 10 is the blank between date and time: "2027-01-05 09:00" becomes
        // "2027-01-05T09:00:00+08:00". The offset is written out for kZone and has to change with
        // it. Starts and ends fall on whole minutes, so the fixed seconds lose nothing.
        list.push_back({{"startTime", records::formatLocalMinute(f.startMs, *zone).replace(10, 1, "T") + ":00+08:00"},
                        {"endTime", records::formatLocalMinute(f.endMs, *zone).replace(10, 1, "T") + ":00+08:00"},
                        {"content", f.content},
                        {"tags", f.tags},
                        {"hierarchicalTags", nlohmann::json::array({{{"full", f.hierarchicalTags[0].full}}})},
                        {"originalText", f.originalText},
                        {"rating", f.rating}});
      }
      return list.dump();
    };
    std::vector<Cost> times;
    std::size_t bytes = 0;
    for (int run = 0; run < 3; ++run) {
      // Built before the clock starts, so making and dumping the JSON is not charged to the
      // service.
      auto body = batchBody(run);
      bytes = body.size();
      times.push_back(timeOnce([&] {
        auto r = http.Post("/api/records/batch", auth, body, "application/json");
        if (!r || r->status != 201) std::fprintf(stderr, "batch failed: %s\n", r ? r->body.substr(0, 200).c_str() : "no reply");
      }));
    }
    // The same statements the service runs per record: the overlap check, the
    // insert and the longest-span upkeep, in one write transaction.
    std::int64_t longest = 20 * kMinute;
    std::vector<Cost> direct;
    // Slots 3 to 5 follow the three already posted. Reusing 0 to 2 would make the overlap check
    // find rows and no longer match the work of the posted batches.
    for (int run = 3; run < 6; ++run) {
      std::string sql = "BEGIN IMMEDIATE;\n";
      for (int i = 0; i < kBatch; ++i) {
        auto row = records::toRow(makeRecord(slot(run) + i * kStride, i));
        auto s = std::to_string(row.startMs), e = std::to_string(row.endMs), u = std::to_string(user);
        // Doubles single quotes, as SQL literals require: it's becomes 'it''s'.
        auto quote = [](const std::string& t) {
          std::string q = "'";
          for (char c : t) q += c == '\'' ? std::string("''") : std::string(1, c);
          return q + "'";
        };
        // No record here is longer than `longest`, so one that overlaps cannot start earlier than
        // s minus that. For 10:00 to 10:20 only starts from 09:40 up to, but not including, 10:20
        // are looked at, which bounds the index range.
        sql += "SELECT " + columns() + " FROM records WHERE user_id = " + u + " AND start_time < " + e +
               " AND start_time >= " + s + " - " + std::to_string(longest) + " AND end_time > " + s +
               " AND id <> 0 ORDER BY start_time LIMIT 1;\n";
        sql += "INSERT INTO records (user_id, start_time, end_time, content, tags, hierarchical_tags, tag_paths, "
               "original_text, images, rating, todo_id, import_source, capture_location, created_at, updated_at) "
               "VALUES (" + u + "," + s + "," + e + "," + quote(row.content) + "," + quote(row.tagsJson) + "," +
               quote(row.hierarchicalJson) + "," + quote(row.tagPathsJson) + "," + quote(row.originalText) + "," +
               quote(row.imagesJson) + "," + std::to_string(row.rating) + ",NULL,NULL,NULL," + s + "," + s + ");\n";
        // The upsert keeps one row per user and only ever raises its value. Each record here is
        // 1,200,000 ms long, so the work is done although the value stays the same.
        sql += "INSERT INTO records_span (user_id, longest) VALUES (" + u + ", " + std::to_string(row.endMs - row.startMs) +
               ") ON CONFLICT(user_id) DO UPDATE SET longest = max(longest, excluded.longest);\n";
      }
      sql += "COMMIT;\n";
      direct.push_back(shell.run(sql));
    }
    line("batch insert of 10,000 (" + std::to_string(bytes / 1024) + " KiB body)", medianCost(times),
         shell.net(direct));
  }

  std::printf(
      "\nservice: the HTTP requests through a keep-alive client (median of %d; a batch median of 3); cpu is\n"
      "  this whole process, which runs the service, so it includes the client's share of each request.\n"
      "sqlite3: `sqlite3 file < statements` less its start-up (%.1f ms wall, %.1f ms cpu), median of the\n"
      "  same number of runs; the statements are those the service runs (for lists: each page and its\n"
      "  count; for the batch: per record the overlap check, the insert and the longest-span upkeep).\n"
      "Under a high load average the wall figures of the service include waiting for a core at every\n"
      "request and reply; the cpu columns do not.\n",
      kRuns, shell.startup.wall, shell.startup.cpu);
  // Stopped before the directory goes, since the service has its database in there. A directory
  // named on the command line is kept, with the database and the last script.
  service.stop();
  if (argc <= 1) fs::remove_all(dir);
  return 0;
}
