// The todo endpoints against a real running service with a fresh data folder.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/database.h"
#include "support/service_fixture.h"
#include "todos/repository.h"

namespace velmoria::testing {
namespace {

class TodosApi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { service_ = new RunningService(); }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }

  void SetUp() override { token_ = newAccount().token; }

  // Also called inside tests that need a second user. The shared counter keeps the emails distinct
  // over the whole run.
  static Account newAccount() {
    static int counter = 0;
    return service_->signUp("todo-user-" + std::to_string(++counter) + "@example.com");
  }

  // An empty token means the test's own account, so a request without any token can't be made
  // through these helpers.
  Reply get(const std::string& path, const std::string& token = "") {
    return service_->get("/api" + path, token.empty() ? token_ : token);
  }
  Reply post(const std::string& path, const Json& body, const std::string& token = "") {
    return service_->post("/api" + path, body, token.empty() ? token_ : token);
  }
  Reply put(const std::string& path, const Json& body, const std::string& token = "") {
    return service_->put("/api" + path, body, token.empty() ? token_ : token);
  }
  Reply del(const std::string& path, const std::string& token = "") {
    // The service fixture's del() requires a body, so an empty object is sent. Deletions that need
    // fields call service_->del directly.
    return service_->del("/api" + path, Json::object(), token.empty() ? token_ : token);
  }

  // Creates and returns the todo; fails the test when refused.
  Json create(Json todo, const std::string& token = "") {
    auto r = post("/todos", todo, token);
    // The function returns a value, so ASSERT is not possible here; after a refusal the test goes
    // on with whatever data the reply had.
    EXPECT_EQ(r.status, 200) << r.raw;
    return r.body["data"];
  }

  // The extra text is appended to the query as it is, so it must start with "&" and be encoded
  // already.
  Json day(const std::string& date, const std::string& extra = "") {
    auto r = get("/todos?taskDate=" + date + extra);
    EXPECT_EQ(r.status, 200) << r.raw;
    return r.body["data"];
  }

  // The pointer refers into the list and dies with it. Callers keep the list in a named variable;
  // passing the result of day() directly would leave it dangling once the statement ends.
  static const Json* rowOf(const Json& list, std::int64_t id) {
    for (const auto& row : list) {
      if (row["id"] == id) return &row;
    }
    return nullptr;
  }

  // A copy of the row, or null: safe on a list that is a temporary.
  static Json row(const Json& list, std::int64_t id) {
    const Json* found = rowOf(list, id);
    return found ? *found : Json();
  }

  static RunningService* service_;
  std::string token_;
};

RunningService* TodosApi::service_ = nullptr;

TEST_F(TodosApi, DayListShowsTheSeriesOnItsDaysWithThatDaysDate) {
  // 2 March 2026 is a Monday, and the repeat days 1, 3 and 5 stand for Monday, Wednesday and
  // Friday.
  auto series = create({{"title", "晨跑"},
                        {"taskDate", "2026-03-02"},
                        {"isRecurring", true},
                        {"repeatType", "weekly"},
                        {"repeatDays", {1, 3, 5}}});
  auto plain = create({{"title", "写周报"}, {"taskDate", "2026-03-04"}});
  auto wednesday = day("2026-03-04");
  ASSERT_EQ(wednesday.size(), 2u);
  const Json* occurrence = rowOf(wednesday, series["id"]);
  ASSERT_TRUE(occurrence);
  EXPECT_EQ((*occurrence)["taskDate"], "2026-03-04");
  EXPECT_EQ((*occurrence)["_isRecurringInstance"], true);
  EXPECT_EQ((*occurrence)["isRecurring"], true);
  EXPECT_EQ((*occurrence)["status"], "pending");
  EXPECT_TRUE(rowOf(wednesday, plain["id"]));
  EXPECT_FALSE(rowOf(wednesday, plain["id"])->contains("completedDates"))
      << "a plain todo must not look series-related";
  EXPECT_TRUE(day("2026-03-03").empty()) << "Tuesday is not a chosen weekday";
  // 27 February is a Friday, a chosen weekday, so the first day alone keeps the series off it.
  EXPECT_TRUE(day("2026-02-27").empty()) << "nothing before the first day";
}

TEST_F(TodosApi, CompletingOneOccurrenceLeavesTheOtherDaysOpen) {
  // An empty list of repeat days means no restriction: the range below finds the series on all
  // four days.
  auto series = create({{"title", "背单词"},
                        {"taskDate", "2026-03-02"},
                        {"isRecurring", true},
                        {"repeatDays", Json::array()}});
  std::string id = std::to_string(series["id"].get<std::int64_t>());
  // viewDate says which occurrence is meant. The status applies to that day, which is added to
  // completedDates, while the series row keeps its own status.
  auto done = put("/todos/" + id, {{"status", "completed"},
                                   {"progress", 100},
                                   {"completedAt", "2026-03-03T12:00:00.000Z"},
                                   {"viewDate", "2026-03-03"}});
  ASSERT_EQ(done.status, 200) << done.raw;
  EXPECT_EQ(done.body["data"]["status"], "pending") << "the series itself stays open";
  EXPECT_EQ(done.body["data"]["completedDates"], Json({"2026-03-03"}));
  EXPECT_EQ(done.body["data"]["lastCompletedDate"], "2026-03-03");

  // The range expands the series into one row per day, each with the status of that day.
  auto range = get("/todos/range?dateFrom=2026-03-02&dateTo=2026-03-05");
  ASSERT_EQ(range.status, 200);
  std::map<std::string, std::string> statusByDay;
  for (const auto& row : range.body["data"])
    statusByDay[row["taskDate"]] = row["status"];
  EXPECT_EQ(statusByDay, (std::map<std::string, std::string>{{"2026-03-02", "pending"},
                                                             {"2026-03-03", "completed"},
                                                             {"2026-03-04", "pending"},
                                                             {"2026-03-05", "pending"}}));
  // A day list carries the completed days it shows and the last completed day.
  auto later = row(day("2026-03-05"), series["id"]);
  // 5 March was not completed, so the list of completed days is empty for this view, while the
  // last completed day is still reported from outside it.
  EXPECT_EQ(later["completedDates"], Json::array());
  EXPECT_EQ(later["lastCompletedDate"], "2026-03-03");
  auto open = get("/todos/range?dateFrom=2026-03-02&dateTo=2026-03-05&status=pending,in-progress");
  // The completed list holds the series once, dated by its latest completed day.
  auto completed = get("/todos?status=completed").body["data"];
  ASSERT_EQ(completed.size(), 1u);
  EXPECT_EQ(completed[0]["status"], "completed");
  EXPECT_EQ(completed[0]["completedAt"], "2026-03-03T12:00:00.000Z");
  // Four days in the range less the completed 3rd leave three, so the status filter works on
  // occurrences and not on the series row.
  EXPECT_EQ(open.body["data"].size(), 3u);

  // Setting the same viewDate back to pending takes the day out of completedDates again.
  auto undo = put("/todos/" + id,
                  {{"status", "pending"}, {"completedAt", nullptr}, {"viewDate", "2026-03-03"}});
  ASSERT_EQ(undo.status, 200);
  EXPECT_EQ(undo.body["data"]["completedDates"], Json::array());
  EXPECT_EQ(row(day("2026-03-03"), series["id"])["status"], "pending");
}

TEST_F(TodosApi, EditingAnOccurrenceKeepsTheSeriesFirstDayAndItsTimesOnEachDay) {
  auto series = create({{"title", "站会"},
                        {"taskDate", "2026-03-02"},
                        {"isRecurring", true},
                        {"plannedStartTime", "2026-03-02T09:00"},
                        {"plannedEndTime", "2026-03-02T09:15"}});
  std::string id = std::to_string(series["id"].get<std::int64_t>());
  // What an editor opened on Thursday's occurrence sends back.
  auto edited = put("/todos/" + id, {{"title", "站会（线上）"},
                                     {"taskDate", "2026-03-05"},
                                     {"plannedStartTime", "2026-03-05T09:30"},
                                     {"plannedEndTime", "2026-03-05T09:45"},
                                     {"status", "pending"}});
  ASSERT_EQ(edited.status, 200) << edited.raw;
  // A later taskDate is understood as the day the editor was opened on. Taking it as the new first
  // day would drop the occurrences from the 2nd to the 4th.
  EXPECT_EQ(edited.body["data"]["taskDate"], "2026-03-02");
  // One day before and one after the edited Thursday: both show the new times, so the edit holds
  // for the whole series.
  for (const char* date : {"2026-03-03", "2026-03-06"}) {
    auto occurrence = row(day(date), series["id"]);
    ASSERT_TRUE(occurrence.is_object()) << date;
    EXPECT_EQ(occurrence["title"], "站会（线上）");
    // The stored times supply the time of day and the occurrence supplies the date, so 09:30 sent
    // for the 5th reads as 2026-03-03T09:30 on the 3rd.
    EXPECT_EQ(occurrence["plannedStartTime"], std::string(date) + "T09:30") << date;
    EXPECT_EQ(occurrence["plannedEndTime"], std::string(date) + "T09:45") << date;
  }
  // An earlier first day is a real change.
  put("/todos/" + id, {{"taskDate", "2026-02-27"}});
  // With the first day moved back to 27 February the daily series covers the 28th, where it did
  // not exist before.
  EXPECT_TRUE(row(day("2026-02-28"), series["id"]).is_object());
}

TEST_F(TodosApi, StoppedSeriesKeepsPastCompletionsAsHistory) {
  auto series = create({{"title", "喝水"}, {"taskDate", "2026-03-01"}, {"isRecurring", true}});
  std::string id = std::to_string(series["id"].get<std::int64_t>());
  // This completion is made before the series is stopped, so that there is history to keep.
  put("/todos/" + id, {{"status", "completed"}, {"viewDate", "2026-03-02"}});
  auto stopped = put("/todos/" + id + "/end-recurrence", {{"endDate", "2026-03-04"}});
  ASSERT_EQ(stopped.status, 200) << stopped.raw;
  EXPECT_EQ(stopped.body["data"]["isRecurring"], false);
  EXPECT_EQ(stopped.body["data"]["taskDate"], "2026-03-04");
  EXPECT_EQ(stopped.body["data"]["_wasRecurring"], true);

  auto pastDay = day("2026-03-02");
  const Json* past = rowOf(pastDay, series["id"]);
  ASSERT_TRUE(past);
  // Days before the stop are still served from the former series: the 2nd as completed and the
  // 3rd, never done, as pending. The historical flag sets them apart from occurrences of a running
  // series.
  EXPECT_EQ((*past)["status"], "completed");
  EXPECT_EQ((*past)["_isHistoricalRecurringInstance"], true);
  EXPECT_EQ((*past)["isRecurring"], false);
  EXPECT_EQ(row(day("2026-03-03"), series["id"])["status"], "pending");
  // Kept in a variable because rowOf() returns a pointer into it.
  auto stopList = day("2026-03-04");
  const Json* stopDay = rowOf(stopList, series["id"]);
  ASSERT_TRUE(stopDay);
  EXPECT_FALSE(stopDay->contains("_isRecurringInstance")) << "the stop day is the todo itself";
  EXPECT_TRUE(day("2026-03-05").empty());
  EXPECT_EQ(put("/todos/" + id + "/end-recurrence", {{"endDate", "2026-03-05"}}).status, 400)
      << "only an active series can be stopped";
}

TEST_F(TodosApi, InboxListHoldsOnlyTodosWithoutADayAndNoDateListsEverything) {
  create({{"title", "收集一"}});
  create({{"title", "有日期"}, {"taskDate", "2026-03-02"}});
  create({{"title", "重复"}, {"taskDate", "2026-03-02"}, {"isRecurring", true}});
  auto inbox = get("/todos?taskDate=null").body["data"];
  ASSERT_EQ(inbox.size(), 1u);
  EXPECT_EQ(inbox[0]["title"], "收集一");
  EXPECT_TRUE(inbox[0]["taskDate"].is_null());
  EXPECT_EQ(get("/todos").body["data"].size(), 3u) << "every todo, a series once";
}

TEST_F(TodosApi, StatusChangesSetTheirCompanionsAndEditingACompletedTodoKeepsItsTime) {
  auto todo = create({{"title", "交报告"}, {"taskDate", "2026-03-02"}});
  std::string path = "/todos/" + std::to_string(todo["id"].get<std::int64_t>());
  struct Step {
    Json change;
    std::string status;
    int progress;
    bool completed;
  };
  std::vector<Step> steps = {
      {{{"status", "in-progress"}}, "in-progress", 5, false},
      {{{"status", "completed"}, {"completedAt", "2026-03-02T09:30:00.000Z"}},
       "completed",
       100,
       true},
      {{{"title", "交报告（终稿）"},
        {"status", "completed"},
        {"completedAt", "2026-03-05T10:00:00.000Z"}},
       "completed",
       100,
       true},
      {{{"status", "in-progress"}}, "in-progress", 50, false},
      {{{"status", "pending"}}, "pending", 0, false},
  };
  for (const auto& step : steps) {
    auto r = put(path, step.change);
    ASSERT_EQ(r.status, 200) << r.raw;
    const auto& data = r.body["data"];
    EXPECT_EQ(data["status"], step.status) << step.change.dump();
    EXPECT_EQ(data["progress"], step.progress) << step.change.dump();
    if (step.completed) {
      // The same time is expected for both completed steps, though the second one sent another.
      EXPECT_EQ(data["completedAt"], "2026-03-02T09:30:00.000Z") << step.change.dump();
    } else {
      EXPECT_TRUE(data["completedAt"].is_null()) << step.change.dump();
    }
  }
}

TEST_F(TodosApi, CompletionDateSearchPagesReturnEveryMatchExactlyOnce) {
  // 40 plain todos completed in pairs at the same instant, and 12 completed
  // days of one series: ties must not shift items between pages.
  for (int i = 0; i < 40; ++i) {
    char at[40];
    // i / 4 picks the day and i / 2 the hour: 0 and 1 fall on 1 March at 00:00, 2 and 3 at 01:00,
    // and 38 and 39 on 10 March at 01:00. The series is completed at 00:00 as well, so on the
    // first ten days three items share that instant.
    std::snprintf(at, sizeof at, "2026-03-%02dT0%d:00:00.000Z", 1 + i / 4, (i / 2) % 2);
    create({{"title", "完成 " + std::to_string(i)}, {"status", "completed"}, {"completedAt", at}});
  }
  auto series = create({{"title", "打卡"}, {"taskDate", "2026-03-01"}, {"isRecurring", true}});
  std::string seriesPath = "/todos/" + std::to_string(series["id"].get<std::int64_t>());
  // Twelve completions of one series make twelve results with the same id, told apart by their
  // date.
  for (int d = 1; d <= 12; ++d) {
    char day[16];
    std::snprintf(day, sizeof day, "2026-03-%02d", d);
    put(seriesPath, {{"status", "completed"},
                     {"completedAt", std::string(day) + "T00:00:00.000Z"},
                     {"viewDate", day}});
  }
  create({{"title", "未完成"}, {"taskDate", "2026-03-03"}});

  // A multiset keeps repeated entries, so an item returned on two pages raises its size above that
  // of the set built from it. The key joins id and completion day because the id alone is not
  // unique for the series.
  std::multiset<std::string> seen;
  // Starts at a value no reply can give, so a total that was never read doesn't pass.
  std::int64_t total = -1;
  // 52 items at 30 a page take two pages, 30 and 22. The upper limit ends the loop if hasMore
  // should never turn false.
  for (int page = 1; page < 10; ++page) {
    auto r = get("/todos/search?status=completed&dateField=completedAt&pageSize=30&page=" +
                 std::to_string(page) + "&timeZone=UTC");
    ASSERT_EQ(r.status, 200) << r.raw;
    const auto& data = r.body["data"];
    EXPECT_EQ(data["page"], page);
    total = data["total"];
    for (const auto& row : data["todos"]) {
      seen.insert(std::to_string(row["id"].get<std::int64_t>()) + ":" +
                  row.value("completionDate", std::string("?")));
    }
    if (!data["hasMore"].get<bool>()) break;
  }
  EXPECT_EQ(total, 52);
  EXPECT_EQ(seen.size(), 52u);
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 52u) << "no item twice";
}

TEST_F(TodosApi, CompletionDateSearchTakesDaysInTheAskedTimeZone) {
  // 17:00 UTC on the 9th is already the 10th in Shanghai.
  auto todo = create({{"title", "晚上完成"},
                      {"status", "completed"},
                      {"completedAt", "2026-03-09T17:00:00.000Z"}});
  // The two searches differ in the time zone alone; both ask for the single day of 10 March.
  auto search = [&](const std::string& zone) {
    return get("/todos/search?status=completed&dateField=completedAt&page=1&pageSize=30"
               "&dateFrom=2026-03-10&dateTo=2026-03-10&timeZone=" +
               zone)
        .body["data"];
  };
  auto shanghai = search("Asia/Shanghai");
  ASSERT_EQ(shanghai["todos"].size(), 1u);
  // The completion day is given in the asked zone: 17:00 UTC plus eight hours is 01:00 on the
  // 10th.
  EXPECT_EQ(shanghai["todos"][0]["completionDate"], "2026-03-10");
  EXPECT_EQ(shanghai["hasMore"], false);
  // In New York the same instant is still in the afternoon of the 9th.
  EXPECT_EQ(search("America/New_York")["total"], 0);
}

TEST_F(TodosApi, SearchMatchesTextStatusAndTheClientsQuadrantPairs) {
  // The stored priorities include 2 and 3 on purpose, as the queries below ask for the other of
  // the two.
  create({{"title", "urgent important"}, {"isImportant", true}, {"priority", 1}});
  create({{"title", "important later"}, {"isImportant", true}, {"priority", 3}});
  create({{"title", "urgent trivia"}, {"isImportant", false}, {"priority", 1}});
  create({{"title", "trivia"}, {"isImportant", false}, {"priority", 2}});
  create({{"title", "plain default"}, {"status", "in-progress"}});
  struct Case {
    std::string query;
    std::set<std::string> titles;
  };
  std::vector<Case> cases = {
      {"isImportant=true&priority=1", {"urgent important"}},
      {"isImportant=true&priority=2", {"important later"}},
      {"isImportant=false&priority=1", {"urgent trivia"}},
      {"isImportant=false&priority=3", {"trivia", "plain default"}},
      {"q=TRIVIA", {"urgent trivia", "trivia"}},
      {"q=100%25", {}},
      {"status=in-progress", {"plain default"}},
  };
  for (const auto& c : cases) {
    auto r = get("/todos/search?" + c.query);
    ASSERT_EQ(r.status, 200) << c.query << r.raw;
    std::set<std::string> titles;
    for (const auto& row : r.body["data"]["todos"])
      titles.insert(row["title"]);
    EXPECT_EQ(titles, c.titles) << c.query;
    // The total must agree with the titles found, so a count made with a looser filter than the
    // rows would fail.
    EXPECT_EQ(r.body["data"]["total"], c.titles.size()) << c.query;
  }
  // A tag typed with its mark finds what the bare word finds.
  create({{"title", "晨跑"}, {"tags", {"健康/运动"}}});
  // The bare word 健康, then the same with an ASCII # (%23) and with the full-width ＃ (%EF%BC%83).
  // The stored tag is 健康/运动, so a part of the path is enough.
  for (const char* q :
       {"%E5%81%A5%E5%BA%B7", "%23%E5%81%A5%E5%BA%B7", "%EF%BC%83%E5%81%A5%E5%BA%B7"}) {
    auto todos = get(std::string("/todos/search?q=") + q).body["data"]["todos"];
    ASSERT_EQ(todos.size(), 1u) << q;
    EXPECT_EQ(todos[0]["title"], "晨跑") << q;
  }
  auto shortForm = get("/todos/search?q=trivia&status=pending,in-progress&limit=1");
  ASSERT_TRUE(shortForm.body["data"].is_array());
  EXPECT_EQ(shortForm.body["data"].size(), 1u);
}

TEST_F(TodosApi, RescheduleOverdueMovesOpenOverdueTodosAndCountsGroups) {
  // Parent and both children are overdue, so the three move as one group.
  auto parent = create({{"title", "父"}, {"taskDate", "2026-03-01"}});
  for (int i = 0; i < 2; ++i) {
    create({{"title", "子"}, {"taskDate", "2026-03-01"}, {"parentId", parent["id"]}});
  }
  // Dated on beforeDate itself and so not overdue, as the limit is exclusive. Its overdue child
  // below moves alone and forms a group of its own.
  auto waiting = create({{"title", "未过期父"}, {"taskDate", "2026-03-10"}});
  auto lone =
      create({{"title", "过期子"}, {"taskDate", "2026-03-02"}, {"parentId", waiting["id"]}});
  // Its day is past, but the planned end lies on 10 March at 08:00, which keeps it from being
  // overdue.
  auto spanning = create({{"title", "跨天"},
                          {"taskDate", "2026-03-09"},
                          {"plannedStartTime", "2026-03-09T20:00"},
                          {"plannedEndTime", "2026-03-10T08:00"}});
  create({{"title", "已完成"}, {"taskDate", "2026-03-01"}, {"status", "completed"}});
  create({{"title", "重复"}, {"taskDate", "2026-03-01"}, {"isRecurring", true}});

  auto r =
      put("/todos/reschedule-overdue", {{"beforeDate", "2026-03-10"}, {"taskDate", "2026-03-10"}});
  ASSERT_EQ(r.status, 200) << r.raw;
  EXPECT_EQ(r.body["data"]["count"], 4);
  EXPECT_EQ(r.body["data"]["groupCount"], 2);
  auto today = day("2026-03-10");
  EXPECT_TRUE(rowOf(today, lone["id"]));
  auto kept = get("/todos/" + std::to_string(spanning["id"].get<std::int64_t>()));
  EXPECT_EQ(kept.body["data"]["taskDate"], "2026-03-09") << "its planned end is not past";
}

TEST_F(TodosApi, RescheduleMovesSubtasksAlongAndRefusesAnActiveSeries) {
  auto parent = create({{"title", "搬家"}, {"taskDate", "2026-03-01"}});
  create({{"title", "打包"}, {"taskDate", "2026-03-01"}, {"parentId", parent["id"]}});
  std::string path = "/todos/" + std::to_string(parent["id"].get<std::int64_t>());
  // includeChildren brings the subtask along, and the count includes the parent: 1 + 1.
  auto r = put(path + "/reschedule", {{"taskDate", "2026-03-05"}, {"includeChildren", true}});
  ASSERT_EQ(r.status, 200) << r.raw;
  EXPECT_EQ(r.body["data"]["count"], 2);
  EXPECT_EQ(day("2026-03-05").size(), 2u);
  auto series = create({{"title", "周会"}, {"taskDate", "2026-03-02"}, {"isRecurring", true}});
  // A series has no single day to move, so the request is refused while it is active.
  EXPECT_EQ(put("/todos/" + std::to_string(series["id"].get<std::int64_t>()) + "/reschedule",
                {{"taskDate", "2026-03-05"}})
                .status,
            400);
}

TEST_F(TodosApi, MovingATodoToAnotherDayTakesItsPlannedSpanAlong) {
  struct Case {
    const char* start;
    const char* end;
    const char* movedStart;
    const char* movedEnd;
  };
  // The start keeps its time of day on the new date, and the end keeps its distance from the
  // start: 20:00 to 08:00 still ends one day later, on the 6th. The last case shows that times
  // written in UTC with milliseconds keep that form.
  const Case cases[] = {
      {"2026-03-01T10:00", "2026-03-01T11:30", "2026-03-05T10:00", "2026-03-05T11:30"},
      {"2026-03-01T20:00", "2026-03-02T08:00", "2026-03-05T20:00", "2026-03-06T08:00"},
      {"2026-03-01T02:00:00.000Z", "2026-03-01T03:00:00.000Z", "2026-03-05T02:00:00.000Z",
       "2026-03-05T03:00:00.000Z"},
  };
  for (const auto& c : cases) {
    auto todo = create({{"title", "改期"},
                        {"taskDate", "2026-03-01"},
                        {"plannedStartTime", c.start},
                        {"plannedEndTime", c.end}});
    std::string path = "/todos/" + std::to_string(todo["id"].get<std::int64_t>());
    ASSERT_EQ(put(path + "/reschedule", {{"taskDate", "2026-03-05"}}).status, 200);
    auto moved = get(path).body["data"];
    EXPECT_EQ(moved["taskDate"], "2026-03-05") << c.start;
    EXPECT_EQ(moved["plannedStartTime"], c.movedStart) << c.start;
    EXPECT_EQ(moved["plannedEndTime"], c.movedEnd) << c.start;
  }

  // The bulk move has to shift planned times in the same way as the single one; here both go from
  // the 2nd to the 10th.
  auto overdue = create({{"title", "过期"},
                         {"taskDate", "2026-03-02"},
                         {"plannedStartTime", "2026-03-02T09:00"},
                         {"plannedEndTime", "2026-03-02T09:30"}});
  ASSERT_EQ(
      put("/todos/reschedule-overdue", {{"beforeDate", "2026-03-10"}, {"taskDate", "2026-03-10"}})
          .status,
      200);
  auto moved = get("/todos/" + std::to_string(overdue["id"].get<std::int64_t>())).body["data"];
  EXPECT_EQ(moved["plannedStartTime"], "2026-03-10T09:00");
  EXPECT_EQ(moved["plannedEndTime"], "2026-03-10T09:30");
}

TEST_F(TodosApi, ScheduleBlocksPlaceAnInboxTodoAndPrimaryRemovalKeepsOtherBlocks) {
  auto todo = create({{"title", "读论文"},
                      {"plannedStartTime", "2026-03-02T09:00"},
                      {"plannedEndTime", "2026-03-02T10:00"}});
  std::string path = "/todos/" + std::to_string(todo["id"].get<std::int64_t>());
  auto added = post(path + "/schedule-blocks", {{"taskDate", "2026-03-03"},
                                                {"startTime", "2026-03-03T06:00:00.000Z"},
                                                {"endTime", "2026-03-03T07:00:00.000Z"}});
  ASSERT_EQ(added.status, 200) << added.raw;
  EXPECT_EQ(get(path).body["data"]["taskDate"], "2026-03-03") << "a slot moves it out of the inbox";
  // A slot that ends when it starts has no length and is refused.
  EXPECT_EQ(post(path + "/schedule-blocks", {{"startTime", "2026-03-03T07:00:00.000Z"},
                                             {"endTime", "2026-03-03T07:00:00.000Z"}})
                .status,
            400);
  ASSERT_EQ(del(path + "/schedule-blocks/primary").status, 200);
  auto after = get(path).body["data"];
  EXPECT_TRUE(after["plannedStartTime"].is_null());
  EXPECT_TRUE(after["plannedEndTime"].is_null());
  auto blocks = get("/todos/schedule-blocks").body["data"];
  // The refused block left nothing behind, and the accepted one survived the removal of the
  // primary slot.
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0]["startTime"], "2026-03-03T06:00:00.000Z");
  // Putting the primary slot writes the planned times again, even after they were cleared.
  auto primary = put(path + "/schedule-blocks/primary", {{"taskDate", "2026-03-03"},
                                                         {"startTime", "2026-03-03T01:00:00.000Z"},
                                                         {"endTime", "2026-03-03T02:00:00.000Z"}});
  ASSERT_EQ(primary.status, 200) << primary.raw;
  EXPECT_EQ(get(path).body["data"]["plannedStartTime"], "2026-03-03T01:00:00.000Z");
}

TEST_F(TodosApi, BadFieldsAreRefusedWithFourHundred) {
  // Each body has one fault beside an otherwise acceptable title, or a faulty title alone: a day
  // that February doesn't have, an unknown status, a priority out of range, eleven tags, an
  // unknown repeat type, a time that isn't a timestamp, a number for text.
  std::vector<Json> bodies = {
      {{"title", ""}},
      {{"title", "x"}, {"taskDate", "2026-02-30"}},
      {{"title", "x"}, {"status", "done"}},
      {{"title", "x"}, {"priority", 9}},
      {{"title", "x"}, {"tags", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}}},
      {{"title", "x"}, {"repeatType", "yearly"}, {"isRecurring", true}},
      {{"title", "x"}, {"plannedStartTime", "tomorrow"}},
      {{"title", 5}},
  };
  for (const auto& body : bodies)
    EXPECT_EQ(post("/todos", body).status, 400) << body.dump();
  // Malformed JSON can't be held in a Json value, so it goes through postRaw, which needs the full
  // path and the token.
  EXPECT_EQ(service_->postRaw("/api/todos", "{not json", token_).status, 400);
}

TEST_F(TodosApi, AnotherUsersTodoIdsAreRefusedEverywhere) {
  // The owner gets a series, a category and a block, and then the test's own account tries to
  // reach them by their real ids.
  auto owner = newAccount();
  auto theirs =
      create({{"title", "别人的"}, {"taskDate", "2026-03-02"}, {"isRecurring", true}}, owner.token);
  auto category = post("/inbox-categories", {{"name", "工作"}}, owner.token).body["data"];
  std::string id = std::to_string(theirs["id"].get<std::int64_t>());
  auto block =
      post("/todos/" + id + "/schedule-blocks",
           {{"startTime", "2026-03-02T01:00:00.000Z"}, {"endTime", "2026-03-02T02:00:00.000Z"}},
           owner.token)
          .body["data"];
  std::string blockPath =
      "/todos/" + id + "/schedule-blocks/" + std::to_string(block["id"].get<std::int64_t>());
  std::string categoryPath =
      "/inbox-categories/" + std::to_string(category["id"].get<std::int64_t>());
  // A valid slot, so a refusal can't come from the times being wrong.
  Json slot = {{"startTime", "2026-03-02T03:00:00.000Z"}, {"endTime", "2026-03-02T04:00:00.000Z"}};

  std::vector<std::pair<std::string, Reply>> attempts;
  attempts.push_back({"read", get("/todos/" + id)});
  attempts.push_back(
      {"update", put("/todos/" + id,
                     {{"title", "改掉"}, {"status", "completed"}, {"viewDate", "2026-03-02"}})});
  attempts.push_back(
      {"stop series", put("/todos/" + id + "/end-recurrence", {{"endDate", "2026-03-03"}})});
  attempts.push_back(
      {"reschedule", put("/todos/" + id + "/reschedule", {{"taskDate", "2026-03-09"}})});
  attempts.push_back({"add block", post("/todos/" + id + "/schedule-blocks", slot)});
  attempts.push_back({"change block", put(blockPath, slot)});
  attempts.push_back({"change primary", put("/todos/" + id + "/schedule-blocks/primary", slot)});
  attempts.push_back({"remove block", del(blockPath)});
  attempts.push_back({"remove primary", del("/todos/" + id + "/schedule-blocks/primary")});
  attempts.push_back(
      {"subtask of it", post("/todos", {{"title", "子"}, {"parentId", theirs["id"]}})});
  attempts.push_back(
      {"their category", post("/todos", {{"title", "分"}, {"categoryId", category["id"]}})});
  attempts.push_back({"rename category", put(categoryPath, {{"name", "偷改"}})});
  attempts.push_back({"remove category", del(categoryPath)});
  // The replies are judged after all attempts, and 404 makes a foreign id look the same as one
  // that doesn't exist.
  attempts.push_back({"delete", del("/todos/" + id)});
  for (const auto& [what, reply] : attempts)
    EXPECT_EQ(reply.status, 404) << what << ": " << reply.raw;

  // Nothing of theirs shows in the caller's lists, and their data is untouched.
  EXPECT_TRUE(day("2026-03-02").empty());
  EXPECT_TRUE(get("/todos").body["data"].empty());
  EXPECT_TRUE(get("/todos/schedule-blocks").body["data"].empty());
  EXPECT_TRUE(get("/inbox-categories").body["data"].empty());
  EXPECT_EQ(get("/todos/search?q=别人").body["data"]["total"], 0);
  // Read with the owner's token, because a 404 alone doesn't show that nothing was written.
  auto still = get("/todos/" + id, owner.token).body["data"];
  EXPECT_EQ(still["title"], "别人的");
  EXPECT_EQ(still["isRecurring"], true);
  // The update attempt tried to complete 2 March; an empty list shows that this day was not
  // recorded.
  EXPECT_EQ(still["completedDates"], Json::array());
  EXPECT_EQ(get("/todos/schedule-blocks", owner.token).body["data"].size(), 1u);
  EXPECT_EQ(get("/inbox-categories", owner.token).body["data"][0]["name"], "工作");
}

TEST_F(TodosApi, TagSamplesOfferWhatTheUserTaggedBeforeAndOnlyTheirs) {
  auto me = newAccount();
  // Holds a duplicate and a tag with blanks around it, to show below that tags are stored trimmed
  // and once.
  create({{"title", "写周报"}, {"tags", {"工作/周报", "工作/周报", " 写作 "}}}, me.token);
  create({{"title", "没有标签"}}, me.token);
  // Created by the test's own account, which is the other user here; its tag must not reach the
  // samples of "me".
  create({{"title", "别人的周报"}, {"tags", {"工作"}}});
  // The repository is called directly on a second connection to the service's store. db is
  // declared before conn and so is destroyed after it.
  auto db = service_->openStore();
  auto conn = db->connection();
  auto samples = service::todos::TodoRepository(*conn, me.id).tagSamples(300);
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0].text, "写周报");
  EXPECT_EQ(Json::parse(samples[0].tagsJson), Json({"工作/周报", "写作"}));
}

TEST_F(TodosApi, ActualTimeAddsUpTheLinkedRecords) {
  auto todo = create({{"title", "读书"}, {"taskDate", "2026-03-02"}});
  auto id = todo["id"].get<std::int64_t>();
  for (auto [start, end] : {std::pair{"2026-03-02T01:00:00.000Z", "2026-03-02T02:30:00.000Z"},
                            std::pair{"2026-03-02T03:00:00.000Z", "2026-03-02T03:30:00.000Z"}}) {
    auto r = post("/records",
                  {{"startTime", start}, {"endTime", end}, {"content", "读书"}, {"todoId", id}});
    ASSERT_TRUE(r.body.value("success", false)) << r.raw;
  }
  EXPECT_DOUBLE_EQ(get("/todos/" + std::to_string(id)).body["data"]["actualTime"].get<double>(),
                   2.0);
  EXPECT_DOUBLE_EQ(row(day("2026-03-02"), id)["actualTime"].get<double>(), 2.0);
}

TEST_F(TodosApi, TagMoveMergeAndDeleteRewriteTodoTagsInTheSameChange) {
  auto weekly = create({{"title", "周报"}, {"tags", {"工作/周报", "学习"}}});
  auto work = create({{"title", "开会"}, {"tags", {"工作"}}});
  // Carries none of the tags that are changed, so it must come out as it went in.
  auto life = create({{"title", "买菜"}, {"tags", {"生活"}}});
  auto tagsOf = [&](const Json& todo) {
    return get("/todos/" + std::to_string(todo["id"].get<std::int64_t>())).body["data"]["tags"];
  };
  struct Step {
    std::string method;
    Json body;
    int updatedTodos;
    Json weekly, work;
  };
  std::vector<Step> steps = {
      {"move",
       {{"oldPath", "工作"}, {"newPath", "职业"}, {"dryRun", true}},
       2,
       {"工作/周报", "学习"},
       {"工作"}},
      {"move", {{"oldPath", "工作"}, {"newPath", "职业"}}, 2, {"职业/周报", "学习"}, {"职业"}},
      {"move",
       {{"oldPath", "学习"}, {"newPath", "职业"}, {"merge", true}},
       1,
       {"职业/周报", "职业"},
       {"职业"}},
      {"delete", {{"tagName", "职业"}}, 2, Json::array(), Json::array()},
  };
  for (const auto& step : steps) {
    // The deletion goes to the service directly because the local del() can't send a body.
    auto r = step.method == "move" ? put("/users/tags/move", step.body)
                                   : service_->del("/api/users/tags", step.body, token_);
    ASSERT_EQ(r.status, 200) << step.body.dump() << r.raw;
    EXPECT_EQ(r.body["data"]["updatedTodos"], step.updatedTodos) << step.body.dump();
    EXPECT_EQ(tagsOf(weekly), step.weekly) << step.body.dump();
    EXPECT_EQ(tagsOf(work), step.work) << step.body.dump();
  }
  EXPECT_EQ(tagsOf(life), Json({"生活"}));
  // The single tag field follows the list and becomes an empty string when no tag is left.
  EXPECT_EQ(get("/todos/" + std::to_string(work["id"].get<std::int64_t>())).body["data"]["tag"],
            "");
}

}  // namespace
}  // namespace velmoria::testing
