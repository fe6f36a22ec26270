// Whole-account archives against real services: a desktop (SQLite) account
// with every kind of object is archived, imported into a fresh account on a
// PostgreSQL service and archived again, and the two archives hold the same;
// importing twice adds nothing; overlapping records are reported; a hostile
// or foreign file is refused and a refused import leaves nothing behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <thread>

#include "archive/zip.h"
#include "support/service_fixture.h"
#include "util/clock.h"

namespace velmoria::testing {
namespace {

// The explicit length is 8 signature bytes plus 23 of text, 31 in all. It has to change with the
// literal: a smaller number would cut the picture, a larger one would read past its end.
const std::string kPng("\x89PNG\r\n\x1a\n-archived-picture-bytes", 31);

Reply importFile(RunningService& service, const std::string& token, const std::string& bytes,
                 bool preview = false) {
  return service.upload(std::string("/api/account/import") + (preview ? "?preview=1" : ""),
                        {{"archive", bytes, "velmoria-archive.zip", "application/zip"}}, token);
}

// Returns the zip's bytes as received. The check is an EXPECT because a fatal assertion cannot be
// used in a function that returns a value, and the message is cut to 300 bytes so that a binary
// body does not flood the output.
std::string archiveOf(RunningService& service, const std::string& token) {
  auto r = service.get("/api/account/archive", token);
  EXPECT_EQ(r.status, 200) << r.raw.substr(0, 300);
  return r.raw;
}

// Every kind of object, through the API as the client writes them.
void fillAccount(RunningService& s, const std::string& token) {
  // Accepts any 2xx, since the routes differ in the code they answer with, and hands back the data
  // so that later objects can use its ids. A failure is recorded under its label and the filling
  // goes on.
  auto ok = [&](const Reply& r, const char* what) {
    EXPECT_EQ(r.status / 100, 2) << what << ": " << r.raw;
    return r.body["data"];
  };
  auto picture = ok(
      s.upload("/api/upload/image", {{"image", kPng, "walk.png", "image/png"}}, token), "upload");
  auto category = ok(s.post("/api/inbox-categories", {{"name", "想法"}}, token), "category");
  auto parent =
      ok(s.post("/api/todos", {{"title", "搬家"}, {"taskDate", "2026-03-02"}, {"tags", {"生活"}}},
                token),
         "parent");
  ok(s.post("/api/todos",
            {{"title", "打包书"}, {"taskDate", "2026-03-02"}, {"parentId", parent["id"]}}, token),
     "child");
  ok(s.post("/api/todos", {{"title", "学日语"}, {"categoryId", category["id"]}}, token), "inbox");
  auto series = ok(s.post("/api/todos",
                          {{"title", "背单词"},
                           {"taskDate", "2026-03-02"},
                           {"isRecurring", true},
                           {"repeatDays", Json::array()}},
                          token),
                   "series");
  ok(s.put("/api/todos/" + std::to_string(series["id"].get<std::int64_t>()),
           {{"status", "completed"},
            {"progress", 100},
            {"completedAt", "2026-03-03T12:00:00.000Z"},
            {"viewDate", "2026-03-03"}},
           token),
     "occurrence");
  ok(s.post("/api/records",
            {{"content", "整理书架"},
             {"startTime", "2026-03-02T01:00:00.000Z"},
             {"endTime", "2026-03-02T02:00:00.000Z"},
             {"tags", {"生活"}},
             {"todoId", parent["id"]},
             {"images", {picture["url"]}}},
            token),
     "record");
  ok(s.post("/api/records",
            {{"content", "跑步, 5km"},
             {"startTime", "2026-03-03T22:00:00.000Z"},
             {"endTime", "2026-03-03T23:30:00.000Z"},
             {"tags", {"运动/跑步"}}},
            token),
     "record 2");
  ok(s.put("/api/daily-reviews/2026-03-02", {{"content", "<p>今天搬了<b>三箱</b>书</p>"}}, token),
     "review");
  ok(s.post("/api/todos/" + std::to_string(parent["id"].get<std::int64_t>()) + "/schedule-blocks",
            {{"taskDate", "2026-03-03"},
             {"startTime", "2026-03-03T06:00:00.000Z"},
             {"endTime", "2026-03-03T07:00:00.000Z"}},
            token),
     "block");
  ok(s.put("/api/day-themes/2026-03-02",
           {{"theme", "搬家"}, {"is_ai_generated", false}, {"level", 2}}, token),
     "theme");
  ok(s.post("/api/quick-buttons", {{"name", "睡觉"}, {"icon", "svg23"}, {"tags", {"生活/睡眠"}}},
            token),
     "quick button");
  ok(s.post("/api/review-templates", {{"name", "晚间"}, {"content", "<p>今天最好的事：</p>"}},
            token),
     "template");
  ok(s.post("/api/home-checkins", {{"day", "2026-03-02"}, {"timezone", "Asia/Shanghai"}}, token),
     "check-in");
  // The zone differs from the one used for the check-in, and the move test looks for it, and for
  // these tags, in the new account's settings.
  ok(s.put("/api/auth/profile",
           {{"settings", {{"customTags", {"生活", "运动/跑步"}}, {"timezone", "Europe/Berlin"}}}},
           token),
     "tags and zone");
}

// An archive's rows with what differs between stores taken out: ids become the
// rows' origins (kept across imports), links point at origins, upload names
// are masked; each table's rows are sorted.
Json comparable(const std::string& zip) {
  auto entries = service::archive::readZip(zip);
  std::map<std::string, std::map<std::int64_t, std::string>> origins;
  std::map<std::string, Json> tables;
  for (const auto& [name, text] : entries) {
    if (!name.starts_with("data/")) continue;
    // Drops "data/" in front and ".json" behind, five characters each: "data/records.json" has 17,
    // so 7 are kept, giving "records".
    auto table = name.substr(5, name.size() - 10);
    tables[table] = Json::parse(text);
    for (const auto& row : tables[table])
      if (row.contains("_origin")) origins[table][row["id"].get<std::int64_t>()] = row["_origin"];
  }
  // Columns holding ids of other tables, as the service links them.
  const std::map<std::string, std::map<std::string, std::string>> links = {
      {"todos", {{"parent_id", "todos"}, {"category_id", "todo_inbox_categories"}}},
      {"records", {{"todo_id", "todos"}}},
      {"todo_occurrences", {{"todo_id", "todos"}}},
      {"todo_schedule_blocks", {{"todo_id", "todos"}}},
  };
  std::regex upload("/uploads/images/[0-9a-f]+\\.png");
  Json out = Json::object();
  for (auto& [table, rows] : tables) {
    Json list = Json::array();
    // Works on a copy of the row, so the parsed tables stay as they were read while ids and links
    // are replaced.
    for (auto row : rows) {
      if (row.contains("_origin")) {
        row["id"] = row["_origin"];
        row.erase("_origin");
      }
      if (auto l = links.find(table); l != links.end()) {
        for (const auto& [column, target] : l->second)
          if (row.contains(column) && row[column].is_number_integer())
            row[column] = origins[target][row[column].get<std::int64_t>()];
      }
      // Picture addresses also occur inside longer text, so the pattern is replaced wherever it
      // stands in a string and not only where it is the whole value.
      for (auto& [key, value] : row.items())
        if (value.is_string())
          value = std::regex_replace(value.get<std::string>(), upload, "/uploads/images/*");
      list.push_back(row);
    }
    // Stores may return rows in a different order. Sorting by the serialized text, after ids and
    // links are replaced, gives both archives the same order.
    std::sort(list.begin(), list.end(),
              [](const Json& a, const Json& b) { return a.dump() < b.dump(); });
    out[table] = list;
  }
  // Pictures are compared by content, as their names differ between stores. A multiset keeps
  // repeats, so a picture stored twice in one archive would show as a difference.
  std::multiset<std::string> pictures;
  for (const auto& [name, text] : entries)
    if (name.starts_with("uploads/")) pictures.insert(text);
  out["_pictures"] = pictures;
  return out;
}

// Adds up the counts of all tables in an import's reply; 0 means that the import found nothing
// new.
int added(const Reply& r) {
  int n = 0;
  for (const auto& [_, count] : r.body["data"]["added"].items())
    n += count.get<int>();
  return n;
}

TEST(AccountArchive, ADesktopAccountMovesToATeamServiceAndBackWithNothingLostOrDoubled) {
  const char* maintenance = std::getenv("VELMORIA_TEST_DATABASE_URL");
  if (!maintenance || !*maintenance) GTEST_SKIP() << "needs PostgreSQL (scripts/with-postgres.sh)";
  std::string url = maintenance;
  // The process id in the name keeps runs on the same PostgreSQL server from using each other's
  // database.
  std::string database = "velmoria_archive_" + std::to_string(getpid());
  auto admin = service::db::openDatabase(url, {}, 1);
  admin->connection()->exec("CREATE DATABASE " + database);
  // Finds the slash before the database name by searching backwards from the question mark.
  // Parameters may hold slashes too: in "/postgres?host=/tmp" a search from the end would stop at
  // "/tmp". The parameters are put back after the new name.
  auto query = url.find('?');
  auto slash = url.rfind('/', query == std::string::npos ? url.size() : query);
  service::ServiceConfig team;
  team.databaseUrl =
      url.substr(0, slash + 1) + database + (query == std::string::npos ? "" : url.substr(query));
  {
    // Both services live in this inner block so that they are gone, with their connections, before
    // the database is dropped at the end.
    RunningService desktop;  // SQLite unless the suite runs on PostgreSQL
    RunningService server(team);
    ASSERT_TRUE(server.onPostgres());
    auto mine = desktop.signUp("mover@example.com");
    fillAccount(desktop, mine.token);
    auto first = archiveOf(desktop, mine.token);

    auto fresh = server.signUp("mover@example.org");
    auto preview = importFile(server, fresh.token, first, true);
    ASSERT_EQ(preview.status, 200) << preview.raw;
    EXPECT_TRUE(preview.body["data"]["preview"].get<bool>());
    EXPECT_EQ(server.sqlText("SELECT count(*) FROM records"), "0") << "a preview writes nothing";
    auto imported = importFile(server, fresh.token, first);
    ASSERT_EQ(imported.status, 200) << imported.raw;
    // The preview has to promise exactly what the import then does, table by table.
    EXPECT_EQ(imported.body["data"]["added"], preview.body["data"]["added"]);
    EXPECT_EQ(imported.body["data"]["conflicts"], Json::array());
    EXPECT_EQ(imported.body["data"]["uploads"], 1);

    auto second = archiveOf(server, fresh.token);
    auto before = comparable(first);
    // Guards the comparison that follows: a kind of object missing from both archives would
    // compare as equal, so each must be present in the first one.
    for (const auto* kind :
         {"records", "todos", "todo_occurrences", "todo_inbox_categories", "todo_schedule_blocks",
          "daily_reviews", "review_templates", "day_themes", "quick_buttons", "home_checkins"}) {
      EXPECT_FALSE(before.value(kind, Json::array()).empty())
          << kind << " is missing from the archive";
    }
    EXPECT_EQ(before, comparable(second));

    // The same file again, and the team's archive back on the desktop: nothing new.
    auto again = importFile(server, fresh.token, first);
    EXPECT_EQ(added(again), 0) << again.raw;
    // The second archive was written by the team service with its own ids, yet the desktop
    // recognises the rows as those it already has. The picture is not stored again either.
    auto back = importFile(desktop, mine.token, second);
    EXPECT_EQ(added(back), 0) << back.raw;
    EXPECT_EQ(back.body["data"]["uploads"], 0);

    // What the client reads on the team service is what was written on the desktop.
    auto todos = server.get("/api/todos", fresh.token).body["data"];
    std::set<std::string> titles;
    for (const auto& t : todos)
      titles.insert(t["title"].get<std::string>());
    EXPECT_EQ(titles, (std::set<std::string>{"搬家", "打包书", "学日语", "背单词"}));
    auto records = server.get("/api/records?startDate=2026-03-01&endDate=2026-03-05", fresh.token);
    ASSERT_EQ(records.body["data"]["records"].size(), 2u) << records.raw;
    for (const auto& r : records.body["data"]["records"]) {
      if (r["content"] != "整理书架") continue;
      auto picture = r["images"][0].get<std::string>();
      EXPECT_EQ(server.get(picture).raw, kPng) << "the picture came along";
      EXPECT_FALSE(r["todoId"].is_null()) << "the record is still linked to its todo";
    }
    auto review = server.get("/api/daily-reviews/2026-03-02", fresh.token);
    EXPECT_NE(review.raw.find("三箱"), std::string::npos) << review.raw;
    auto me = server.get("/api/auth/me", fresh.token);
    EXPECT_EQ(me.body["data"]["user"]["settings"]["customTags"], Json({"生活", "运动/跑步"}));
    EXPECT_EQ(me.body["data"]["user"]["settings"]["timezone"], "Europe/Berlin")
        << "a choice the new account had not made";
  }
  // FORCE ends connections that are still open, which would otherwise make PostgreSQL refuse to
  // drop the database.
  admin->connection()->exec("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
}

TEST(AccountArchive, AnOverlappingRecordIsReportedAndTheRestIsTaken) {
  RunningService service;
  auto from = service.signUp("from@example.com");
  fillAccount(service, from.token);
  auto file = archiveOf(service, from.token);
  auto into = service.signUp("into@example.com");
  // This record, 01:30 to 02:30, crosses the archived one of 01:00 to 02:00. The one already in
  // the account stays, the archived one is listed as a conflict, and the other archived record is
  // still added.
  ASSERT_EQ(service
                .post("/api/records",
                      {{"content", "早会"},
                       {"startTime", "2026-03-02T01:30:00.000Z"},
                       {"endTime", "2026-03-02T02:30:00.000Z"}},
                      into.token)
                .status,
            201);
  auto r = importFile(service, into.token, file);
  ASSERT_EQ(r.status, 200) << r.raw;
  ASSERT_EQ(r.body["data"]["conflicts"].size(), 1u) << r.raw;
  EXPECT_EQ(r.body["data"]["conflicts"][0]["content"], "整理书架");
  EXPECT_EQ(r.body["data"]["added"]["records"], 1);
  auto records = service.get("/api/records?startDate=2026-03-01&endDate=2026-03-05", into.token);
  EXPECT_EQ(records.body["data"]["records"].size(), 2u) << "the kept one and the taken one";
  // The other account is untouched by the import.
  auto theirs = service.get("/api/records?startDate=2026-03-01&endDate=2026-03-05", from.token);
  EXPECT_EQ(theirs.body["data"]["records"].size(), 2u);
}

TEST(AccountArchive, AFileThatIsNoArchiveOfOursIsRefusedAndOnlyTheSessionMayImportOrExport) {
  RunningService service;
  auto account = service.signUp("careful@example.com");
  auto archive = archiveOf(service, account.token);
  // These two archives are well-formed zips with only a manifest, so what is refused is the format
  // name in one and the version number in the other.
  service::archive::ZipWriter other;
  other.add("manifest.json", R"({"format":"something-else","version":1})");
  service::archive::ZipWriter newer;
  newer.add("manifest.json", R"({"format":"velmoria-archive","version":99})");
  std::string bomb;
  {
    service::archive::ZipWriter big;
    big.add("manifest.json", R"({"format":"velmoria-archive","version":1})");
    // 300 MiB of spaces pack into a small file, so the upload itself is small and the refusal has
    // to come from the unpacked size.
    big.add("data/records.json", std::string(300u << 20, ' '));  // unpacks past the limit
    bomb = big.finish();
  }
  // A zip keeps its directory at the end, so the first half has entries but no list of them.
  std::string cut = archive.substr(0, archive.size() / 2);
  std::string flipped = archive;
  // A byte inside the first entry's packed data.
  auto packedAt =
      30 +
      (static_cast<unsigned char>(archive[26]) | (static_cast<unsigned char>(archive[27]) << 8)) +
      1;
  // A local header has 30 fixed bytes, with the name's length in bytes 26 and 27, low byte first;
  // the name and then the data follow. The unsigned casts keep a high byte from turning negative.
  // XOR with a value other than zero is sure to change the byte.
  flipped[packedAt] = static_cast<char>(flipped[packedAt] ^ 0x5a);
  for (const auto& [what, bytes] :
       std::vector<std::pair<std::string, std::string>>{{"plain text", "hello"},
                                                        {"another app's archive", other.finish()},
                                                        {"a newer version", newer.finish()},
                                                        {"a zip bomb", bomb},
                                                        {"half an archive", cut},
                                                        {"a damaged byte", flipped}}) {
    auto r = importFile(service, account.token, bytes);
    EXPECT_EQ(r.status, 400) << what << ": " << r.raw;
    // All six files give the same code, whether the container, the manifest or the content is at
    // fault.
    EXPECT_EQ(r.code(), "ARCHIVE_INVALID") << what;
  }
  auto token =
      service.post("/api/tokens", {{"name", "tool"}, {"permission", "write"}}, account.token)
          .body["data"]
          .value("token", "");
  // A tool's token is known but not allowed here, even with write permission, hence 403 for both
  // directions. A request with no token at all gets 401.
  EXPECT_EQ(service.get("/api/account/archive", token).status, 403);
  EXPECT_EQ(importFile(service, token, archive).status, 403);
  EXPECT_EQ(service.get("/api/account/archive").status, 401);
}

// Reads the store directly with a read-only connection, without a service. A query that cannot be
// prepared or gives no row returns -1, which matches neither 0 nor the full count, so the checks
// below fail on it.
long long countOf(const std::filesystem::path& store, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
  long long n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
  std::string check;
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return n;
}

// kill -9 of the service while it writes an import: the store passes its
// check and holds the whole import or none of it.
TEST(AccountArchive, AnImportCutShortByKillLeavesAllOrNothing) {
  RunningService source;
  if (source.onPostgres()) GTEST_SKIP() << "the store file is checked directly";
  auto from = source.signUp("many@example.com");
  constexpr int kRecords = 20000;
  for (int batch = 0; batch < kRecords / 10000; ++batch) {
    Json list = Json::array();
    for (int i = 0; i < 10000; ++i) {
      // Records start an hour apart and last half an hour, so none overlap. The second batch goes
      // on at hour 10000, where the first ended, and the import can take all 20000.
      auto start = 1767225600000LL + (static_cast<long long>(batch) * 10000 + i) * 3'600'000LL;
      list.push_back({{"content", "记录 " + std::to_string(i)},
                      {"startTime", service::util::isoUtc(start)},
                      {"endTime", service::util::isoUtc(start + 1'800'000)}});
    }
    ASSERT_EQ(source.post("/api/records/batch", list, from.token).status / 100, 2);
  }
  auto file = archiveOf(source, from.token);

  RunningService target;
  auto into = target.signUp("into-many@example.com");
  target.stop();  // its folder stays; the real program takes it over
  auto store = target.dataDir() / "velmoria.db";
  int killedMidway = 0;
  auto log = target.dataDir() / "service.log";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Counts the imports noted in the log so far. A log that does not exist yet reads as empty text
  // and gives 0.
  auto startedImports = [&] {
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int n = 0;
    for (auto at = text.find("an import of"); at != std::string::npos;
         at = text.find("an import of", at + 1))
      ++n;
    return n;
  };
  // A kill can come too early or too late, so up to three attempts are made until one lands inside
  // the import. The 30-second deadline is shared by all of them.
  for (int attempt = 0; attempt < 3 && killedMidway == 0; ++attempt) {
    // The log may hold lines from earlier attempts, so a start is recognised by the count rising
    // above this number.
    auto earlier = startedImports();
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      // Port 0 lets the system choose a free port, which the service prints on the pipe. The
      // argument list must end in a null pointer of type char*, since a variadic call does not
      // convert a plain 0.
      execl(VELMORIA_SERVICE_BIN, VELMORIA_SERVICE_BIN, "--port", "0", "--data-dir",
            target.dataDir().c_str(), "--quiet", static_cast<char*>(nullptr));
      // Reached only when the program could not be started. _exit leaves without running the test
      // process's exit handlers or flushing its copied buffers a second time.
      _exit(127);
    }
    // With the parent's write end closed, a service that dies before printing gives end of file,
    // and fgets returns instead of waiting for ever.
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[256] = {};
    ASSERT_TRUE(fgets(line, sizeof line, lines)) << "the service did not start";
    int port = std::stoi(std::string(line).substr(std::string("listening on 127.0.0.1:").size()));
    // The upload runs in its own thread because the request blocks until the service answers or
    // dies. Its result is not looked at: the kill is expected to break it.
    std::thread sender([&] {
      httplib::Client client("127.0.0.1", port);
      client.set_read_timeout(60, 0);
      httplib::MultipartFormDataItems items{{"archive", file, "a.zip", "application/zip"}};
      client.Post("/api/account/import", {{"Authorization", "Bearer " + into.token}}, items);
    });
    // Killed once the service has begun the import (its log says so), somewhere inside it.
    auto started = [&] { return startedImports() > earlier; };
    // Yields instead of sleeping so that little time passes between the log line and the kill; a
    // short import could be over after a sleep.
    while (!started() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
    kill(pid, SIGKILL);
    // The process must be gone before the store is opened, so that its locks and open files are
    // released. Its death also closes the connection, which lets the sender return and be joined.
    waitpid(pid, nullptr, 0);
    sender.join();
    fclose(lines);
    auto stored =
        countOf(store, "SELECT count(*) FROM records WHERE user_id = " + std::to_string(into.id));
    EXPECT_TRUE(stored == 0 || stored == kRecords) << "an import in part: " << stored;
    // An empty table alone could mean that the kill came before the import began. Only with the
    // log line as well does it show an import that was interrupted and left nothing.
    if (stored == 0 && started()) ++killedMidway;
  }
  EXPECT_GT(killedMidway, 0) << "the import always finished before the kill";
  // A sound SQLite store answers the integrity check with the single row "ok", so counting the
  // other rows gives 0.
  EXPECT_EQ(
      countOf(store, "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"),
      0);
}

}  // namespace
}  // namespace velmoria::testing
