// The analytics area against a real running service: sums of a period placed
// in the account's zone (across a daylight-saving change), the tag trend, the
// stored reports and the record check.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>
#include <string>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

// Builds one record body in the shape the batch route takes. An empty tag becomes an empty array,
// not an array holding an empty string, so the record counts as untagged. The default rating of 0
// counts as not rated in the summary's average.
Json record(const std::string& start, const std::string& end, const std::string& tag,
            int rating = 0) {
  Json r = {{"startTime", start}, {"endTime", end}, {"content", "记录"}, {"rating", rating}};
  r["tags"] = tag.empty() ? Json::array() : Json::array({tag});
  return r;
}

// One service runs for the whole suite, and SetUp signs up a new account for each test, so exact
// sums in one test are not disturbed by another's records. Each account starts with the six March
// 2026 records below; a test that adds its own uses other months, or its totals would have to
// include these.
class AnalyticsApi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { service_ = new RunningService(); }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }

  // An account in Berlin, where summer time began on 2026-03-29 at 02:00.
  void SetUp() override {
    // Static because the framework builds a new fixture object for each test: a plain member would
    // start over and sign up the same address twice.
    static int counter = 0;
    token_ = service_->signUp("analytics-" + std::to_string(++counter) + "@example.com").token;
    auto r =
        service_->put("/api/auth/profile", {{"settings", {{"timezone", "Europe/Berlin"}}}}, token_);
    // A fatal failure in SetUp keeps the test body from running, so a refused profile shows up
    // here and not as wrong sums later.
    ASSERT_EQ(r.status, 200) << r.raw;
    r = service_->post(
        "/api/records/batch",
        Json::array({
            // Week before: 2 h of 学习.
            record("2026-03-17T09:00:00+01:00", "2026-03-17T11:00:00+01:00", "学习"),
            // The week of 2026-03-23: 学习/英语 1.5 h split over 09 and 10 o'clock, 学习 1 h,
            // 运动 45 min late on Saturday, one untagged half hour on Sunday after the change.
            record("2026-03-23T09:30:00+01:00", "2026-03-23T11:00:00+01:00", "学习/英语", 4),
            record("2026-03-24T10:00:00+01:00", "2026-03-24T11:00:00+01:00", "学习", 2),
            record("2026-03-28T23:00:00+01:00", "2026-03-28T23:45:00+01:00", "运动"),
            record("2026-03-29T10:00:00+02:00", "2026-03-29T10:30:00+02:00", ""),
            // The next Monday lies outside the week.
            record("2026-03-30T10:00:00+02:00", "2026-03-30T12:00:00+02:00", "学习"),
        }),
        token_);
    ASSERT_EQ(r.status, 201) << r.raw;
  }

  Reply get(const std::string& path) { return service_->get("/api" + path, token_); }
  Reply post(const std::string& path, const Json& body) {
    return service_->post("/api" + path, body, token_);
  }

  static RunningService* service_;
  std::string token_;
};

RunningService* AnalyticsApi::service_ = nullptr;

TEST_F(AnalyticsApi, SummaryPlacesRecordsOnLocalDaysAndHoursAcrossTheClockChange) {
  // The query says UTC while the profile says Berlin, and the figures below follow Berlin.
  // Saturday's 23:00 record starts at 22:00 UTC, so it would land in hour 22 if the query's zone
  // won.
  auto r = get("/analytics/summary?start=2026-03-23&end=2026-03-29&today=2026-03-29&tz=UTC");
  ASSERT_EQ(r.status, 200) << r.raw;
  auto d = r.body["data"];
  EXPECT_EQ(d["range"]["days"], 7);
  EXPECT_EQ(d["totals"]["minutes"], 90 + 60 + 45 + 30);
  // Four of the six seeded records fall in the week, on Monday, Tuesday, Saturday and Sunday. The
  // range includes both its ends, which is why it has 7 days and takes in Sunday the 29th.
  EXPECT_EQ(d["totals"]["records"], 4);
  EXPECT_EQ(d["totals"]["activeDays"], 4);
  EXPECT_EQ(d["totals"]["ratedCount"], 2);
  // Only rated records enter the average: (4 + 2) / 2 = 3. Counting the two unrated ones as zeros
  // would give 6 / 4 = 1.5.
  EXPECT_DOUBLE_EQ(d["totals"]["ratingAvg"].get<double>(), 3.0);
  // The comparison is with the seven days just before the range, 16 to 22 March, which hold only
  // the two-hour record of the 17th.
  EXPECT_EQ(d["compareTotals"]["minutes"], 120);
  EXPECT_EQ(d["comparePrimary"]["学习"], 120);

  // A parent tag includes its children: 90 minutes of the child path plus 60 tagged with the
  // parent alone make 150. The field "direct" holds just those 60, so direct and the children add
  // up to the total.
  auto study = d["tree"]["学习"];
  EXPECT_EQ(study["minutes"], 150);
  EXPECT_EQ(study["count"], 2);
  EXPECT_EQ(study["direct"], 60);
  EXPECT_EQ(study["children"]["英语"]["minutes"], 90);
  EXPECT_EQ(d["tree"]["运动"]["minutes"], 45);
  EXPECT_EQ(d["tree"]["未分类"]["minutes"], 30);

  // Days without records keep their place in the list, so an index is an offset from Monday: 5 is
  // Saturday even though Wednesday to Friday are empty.
  ASSERT_EQ(d["daily"].size(), 7u);
  EXPECT_EQ(d["daily"][0]["date"], "2026-03-23");
  EXPECT_EQ(d["daily"][5]["date"], "2026-03-28");
  EXPECT_EQ(d["daily"][5]["byPrimary"]["运动"], 45) << "23:00 local stays on Saturday";
  EXPECT_EQ(d["daily"][6]["minutes"], 30);

  // Hours are local wall-clock hours on both sides of the change.
  EXPECT_EQ(d["hourTotals"][9], 30);
  // Records are cut at the hour. Monday's 09:30 to 11:00 gives 30 minutes to hour 9 and 60 to hour
  // 10, where Tuesday adds 60 and Sunday 30, 150 in all.
  EXPECT_EQ(d["hourTotals"][10], 60 + 60 + 30);
  EXPECT_EQ(d["hourTotals"][23], 45);
  // The grid is indexed by weekday, Monday being 0, and then by hour. Sunday's record starts at
  // 08:00 UTC; keeping the winter offset of one hour would put it in hour 9.
  EXPECT_EQ(d["heat"][6][10], 30) << "Sunday 10:00 after the change";
  EXPECT_EQ(d["heat"][5][23], 45);
  EXPECT_EQ(d["weekday"][0]["minutes"], 90);
  EXPECT_EQ(d["weekday"][0]["days"], 1);

  EXPECT_EQ(d["depth"]["focus"], 1);   // 90 min
  EXPECT_EQ(d["depth"]["medium"], 2);  // 60 and 45 min
  EXPECT_EQ(d["depth"]["short"], 1);   // 30 min
  // Wednesday, Thursday and Friday are blank. They are not counted again in "under", whose 4 are
  // the days that have records but too few hours.
  EXPECT_EQ(d["coverage"]["blankDays"], 3);
  EXPECT_EQ(d["coverage"]["untagged"], 1);
  EXPECT_EQ(d["coverage"]["under"], 4);
}

TEST_F(AnalyticsApi, AllPeriodHasNoComparisonAndBadRangesAreRefused) {
  // The span takes in all six seeded records: 120 minutes before the week, 225 in it and 120 on
  // the Monday after. For a period this long the comparison is null, not a set of zeros.
  auto r = get("/analytics/summary?start=2015-01-01&end=2026-04-01");
  ASSERT_EQ(r.status, 200) << r.raw;
  EXPECT_TRUE(r.body["data"]["compareTotals"].is_null());
  EXPECT_EQ(r.body["data"]["totals"]["minutes"], 120 + 225 + 120);

  // In turn: an end before its start, a month and day without leading zeros, a missing start, and
  // a start too far back, although 2015 was accepted above.
  for (const char* query : {"start=2026-03-05&end=2026-03-01", "start=2026-3-1&end=2026-03-02",
                            "end=2026-03-02", "start=1900-01-01&end=2026-03-02"}) {
    EXPECT_EQ(get(std::string("/analytics/summary?") + query).status, 400) << query;
  }
}

TEST_F(AnalyticsApi, TagTrendCountsThePathAndItsChildrenByWeek) {
  // The path is the percent-encoded UTF-8 of 学习. The request names no date, so a window of 520
  // weeks, nearly ten years, is asked for to take in the fixed March 2026 records.
  auto r = get("/analytics/tag-trend?path=" + std::string("%E5%AD%A6%E4%B9%A0") + "&weeks=520");
  ASSERT_EQ(r.status, 200) << r.raw;
  auto d = r.body["data"];
  ASSERT_EQ(d["weeks"].size(), 520u);
  std::int64_t total = 0;
  for (const auto& w : d["weeks"])
    total += w["minutes"].get<std::int64_t>();
  // The child path's 90 minutes are inside the 150, so the trend of a parent tag follows the same
  // rule as the summary's tree.
  EXPECT_EQ(total, 120 + 150 + 120);
  ASSERT_EQ(d["children"].size(), 1u);
  EXPECT_EQ(d["children"][0]["name"], "英语");
  EXPECT_EQ(d["children"][0]["minutes"], 90);
  // Four records cover the whole of 10 to 11 o'clock local time: those of 17, 23, 24 and 30 March.
  // The last one is in summer time and still falls in hour 10.
  EXPECT_EQ(d["hours"][10], 60 + 60 + 60 + 60);
  EXPECT_EQ(get("/analytics/tag-trend").status, 400);
}

TEST_F(AnalyticsApi, ReportsAreWrittenReusedWhileDataIsUnchangedAndPrivate) {
  Json ask = {{"timeRange", "week"},
              {"startDate", "2026-03-23 00:00:00"},
              {"endDate", "2026-03-29 23:59:59"},
              {"analysisType", "timeRecord"}};
  // The order of the requests matters: the first writes a report, the same request again returns
  // that one by id, and the forced one writes another. That leaves two stored reports, not three,
  // for the list below.
  auto first = post("/analytics/ai-report", ask);
  ASSERT_EQ(first.status, 200) << first.raw;
  auto report = first.body["data"];
  EXPECT_EQ(report["reused"], false);
  EXPECT_NE(report["report"].get<std::string>().find("学习"), std::string::npos);
  // The request gave a date with a time of day; the stored report keeps the date alone.
  EXPECT_EQ(report["reportMeta"]["startDate"], "2026-03-23");

  auto again = post("/analytics/ai-report", ask);
  EXPECT_EQ(again.body["data"]["reused"], true);
  EXPECT_EQ(again.body["data"]["id"], report["id"]);
  ask["forceRegenerate"] = true;
  EXPECT_NE(post("/analytics/ai-report", ask).body["data"]["id"], report["id"]);

  auto list = get("/analytics/ai-reports?limit=30");
  ASSERT_EQ(list.body["data"]["reports"].size(), 2u);
  auto id = std::to_string(report["id"].get<std::int64_t>());
  EXPECT_EQ(get("/analytics/ai-reports/" + id).body["data"]["report"], report["report"]);
  auto stranger = service_->signUp("analytics-stranger@example.com").token;
  // Another account gets 404 and not 403, so the reply does not tell it that a report with this id
  // exists.
  EXPECT_EQ(service_->get("/api/analytics/ai-reports/" + id, stranger).status, 404);

  auto todos =
      post("/analytics/ai-report",
           {{"startDate", "2026-03-23"}, {"endDate", "2026-03-29"}, {"analysisType", "todo"}});
  EXPECT_EQ(todos.status, 400);
  EXPECT_EQ(todos.message(), "当前时间范围内没有待办任务数据");
}

TEST_F(AnalyticsApi, RecordCheckCommentsOnEachGapAndRefusesBadFigures) {
  // The figures come from the request body, and the text must repeat them: 7 days, 3 of them
  // empty, 4 under eight hours and 1 untagged record.
  auto r = post("/ai/record-health-check", {{"stats",
                                             {{"periodLabel", "本周"},
                                              {"totalDays", 7},
                                              {"daysWithRecords", 4},
                                              {"emptyDays", 3},
                                              {"daysUnder8Hours", 4},
                                              {"recordsWithoutTags", 1},
                                              {"daysWithoutDiary", 4},
                                              {"totalRecords", 4},
                                              {"avgDailyHours", 0.9}}}});
  ASSERT_EQ(r.status, 200) << r.raw;
  auto text = r.body["data"]["analysis"].get<std::string>();
  for (const char* part :
       {"本周共 7 天", "3 天完全空白", "4 天记录不足 8 小时", "1 条记录没有标签"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  }
  EXPECT_EQ(post("/ai/record-health-check", {{"stats", {{"totalDays", -1}}}}).status, 400);
  EXPECT_EQ(post("/ai/record-health-check", Json::object()).status, 400);
}

TEST_F(AnalyticsApi, FootprintSumsTheCitiesOfThePeriodsLocatedRecords) {
  // A null label leaves the key out altogether, which gives a point with coordinates but no name.
  auto at = [](double latitude, double longitude, const char* label) {
    Json where = {{"latitude", latitude}, {"longitude", longitude}};
    if (label) where["label"] = label;
    return where;
  };
  auto located = [](const char* start, const char* end, const Json& where) {
    Json r = {{"startTime", start}, {"endTime", end}, {"content", "记录"}};
    if (!where.is_null()) r["captureLocation"] = where;
    return r;
  };
  auto r = post("/records/batch",
                Json::array({
                    located("2026-11-01T01:00:00Z", "2026-11-01T01:30:00Z", at(31.2, 121.4, " 上海 ")),
                    located("2026-11-02T01:00:00Z", "2026-11-02T02:30:00Z", at(31.3, 121.6, "上海")),
                    located("2026-11-02T05:00:00Z", "2026-11-02T08:20:00Z", at(39.9, 116.4, "北京")),
                    // Tokyo lies outside the map: located, but no city.
                    located("2026-11-03T01:00:00Z", "2026-11-03T01:10:00Z", at(35.6, 139.7, "东京")),
                    located("2026-11-03T02:00:00Z", "2026-11-03T02:10:00Z", at(30.5, 114.3, nullptr)),
                    located("2026-11-03T03:00:00Z", "2026-11-03T03:10:00Z", nullptr),
                    // The day after the period.
                    located("2026-11-04T03:00:00Z", "2026-11-04T04:00:00Z", at(31.2, 121.4, "上海")),
                }));
  ASSERT_EQ(r.status, 201) << r.raw;
  r = get("/analytics/footprint?start=2026-11-01&end=2026-11-03");
  ASSERT_EQ(r.status, 200) << r.raw;
  auto d = r.body["data"];
  // Of the seven records sent, the one on 4 November is outside the period, which leaves 6. One of
  // those has no location, which leaves 5 located. The March records are outside it too.
  EXPECT_EQ(d["records"], 6);
  EXPECT_EQ(d["located"], 5);
  // The unnamed point goes under 未识别城市, while Tokyo gets no entry at all. The order follows the
  // latest start: 3 November 02:00, then 2 November 05:00, then 2 November 01:00.
  ASSERT_EQ(d["cities"].size(), 3u);
  // Newest city first; the page ranks them by the measure it shows.
  EXPECT_EQ(d["cities"][0]["city"], "未识别城市");
  EXPECT_EQ(d["cities"][1]["city"], "北京");
  EXPECT_EQ(d["cities"][1]["totalMinutes"], 200);
  auto shanghai = d["cities"][2];
  // One label was sent with spaces around it; they are trimmed, so both records make one city.
  EXPECT_EQ(shanghai["city"], "上海");
  EXPECT_EQ(shanghai["recordCount"], 2);
  EXPECT_EQ(shanghai["totalMinutes"], 30 + 90);
  EXPECT_EQ(shanghai["activeDays"], 2);
  // The position is the plain mean of the points, (31.2 + 31.3) / 2 = 31.25. Weighting by the 30
  // and 90 minutes would give 31.275.
  EXPECT_NEAR(shanghai["latitude"].get<double>(), 31.25, 1e-9);
  EXPECT_NEAR(shanghai["longitude"].get<double>(), 121.5, 1e-9);
  EXPECT_EQ(shanghai["firstSeenAt"], "2026-11-01T01:00:00.000Z");
  // Last seen is the start of the latest record, not its end at 02:30.
  EXPECT_EQ(shanghai["lastSeenAt"], "2026-11-02T01:00:00.000Z");

  auto empty = get("/analytics/footprint?start=2026-12-01&end=2026-12-31").body["data"];
  EXPECT_EQ(empty["records"], 0);
  EXPECT_TRUE(empty["cities"].empty());
  EXPECT_EQ(get("/analytics/footprint?start=2026-11-03&end=2026-11-01").status, 400);
}

// Every figure is counted on the account's local days (Berlin here), a record cut at local
// midnight: the days, the weekday pattern and the heat grid agree, and the footprint counts the
// local days a city was seen on.
TEST_F(AnalyticsApi, RecordsOverMidnightAreSplitOnLocalDaysInEveryFigure) {
  auto shanghai = Json{{"latitude", 31.2}, {"longitude", 121.4}, {"label", "上海"}};
  auto todo = [&](double hours) {
    auto t = post("/todos", {{"title", "读完一章"}, {"taskDate", "2026-04-07"}, {"estimatedTime", hours}});
    EXPECT_EQ(t.status, 200) << t.raw;
    auto data = t.body["data"].contains("todo") ? t.body["data"]["todo"] : t.body["data"];
    return data["id"].get<std::int64_t>();
  };
  auto planned = todo(1.5), half = todo(0.5);
  auto located = [&](const char* start, const char* end, std::optional<std::int64_t> todoId) {
    Json r = record(start, end, "阅读");
    r["captureLocation"] = shanghai;
    if (todoId) r["todoId"] = *todoId;
    return r;
  };
  auto r = post("/records/batch",
                Json::array({
                    // Monday 23:00 to Tuesday 01:30: 60 minutes on Monday, 90 on Tuesday.
                    located("2026-04-06T23:00:00+02:00", "2026-04-07T01:30:00+02:00", std::nullopt),
                    located("2026-04-07T10:00:00+02:00", "2026-04-07T10:50:00+02:00", planned),
                    located("2026-04-07T11:00:00+02:00", "2026-04-07T11:20:00+02:00", half),
                    // Wednesday 00:30 local is still Tuesday in UTC.
                    located("2026-04-08T00:30:00+02:00", "2026-04-08T00:40:00+02:00", std::nullopt),
                }));
  ASSERT_EQ(r.status, 201) << r.raw;

  auto week = get("/analytics/summary?start=2026-04-06&end=2026-04-08&today=2026-04-08&tz=UTC");
  ASSERT_EQ(week.status, 200) << week.raw;
  auto d = week.body["data"];
  std::vector<std::int64_t> daily;
  for (const auto& day : d["daily"]) daily.push_back(day["minutes"].get<std::int64_t>());
  EXPECT_EQ(daily, (std::vector<std::int64_t>{60, 90 + 50 + 20, 10}));
  // The record over midnight gives minutes to two days but counts once.
  EXPECT_EQ(d["totals"]["records"], 4);
  EXPECT_EQ(d["totals"]["activeDays"], 3);
  EXPECT_EQ(d["weekday"][0]["minutes"], 60);
  std::int64_t mondayHeat = 0;
  for (const auto& cell : d["heat"][0]) mondayHeat += cell.get<std::int64_t>();
  EXPECT_EQ(mondayHeat, 60) << "the heat grid's Monday sums to the weekday pattern's";
  // Tuesday's part after midnight, 00:00 to 01:30, gives 60 minutes to hour 0 and 30 to hour 1;
  // Wednesday's 00:30 record adds the other 10.
  EXPECT_EQ(d["hourTotals"][0], 60 + 10);
  EXPECT_EQ(d["hourTotals"][1], 30);
  // Planned hours become minutes, never truncated.
  ASSERT_EQ(d["todo"]["plan"].size(), 2u);
  // 1.5 hours is 90 minutes and 0.5 is 30. Cutting the hours to whole numbers first would give 60
  // and 0.
  EXPECT_EQ(d["todo"]["plan"][0]["planMinutes"], 90);
  EXPECT_EQ(d["todo"]["plan"][0]["actualMinutes"], 50);
  EXPECT_EQ(d["todo"]["plan"][1]["planMinutes"], 30);
  EXPECT_EQ(d["todo"]["planTotal"], 120);

  // Tuesday alone: the part after midnight is there, the record itself counts on Monday.
  auto tuesday = get("/analytics/summary?start=2026-04-07&end=2026-04-07&today=2026-04-08&tz=UTC");
  ASSERT_EQ(tuesday.status, 200) << tuesday.raw;
  EXPECT_EQ(tuesday.body["data"]["totals"]["minutes"], 90 + 50 + 20);
  EXPECT_EQ(tuesday.body["data"]["totals"]["records"], 2);
  EXPECT_EQ(tuesday.body["data"]["totals"]["activeDays"], 1);
  // The day compared with is Monday, which holds only the 60 minutes before midnight.
  EXPECT_EQ(tuesday.body["data"]["compareTotals"]["minutes"], 60);

  auto footprint = get("/analytics/footprint?start=2026-04-06&end=2026-04-08");
  ASSERT_EQ(footprint.status, 200) << footprint.raw;
  ASSERT_EQ(footprint.body["data"]["cities"].size(), 1u);
  // Monday, Tuesday and Wednesday by local days. By UTC days it would be 2, since Wednesday's
  // 00:30 is 22:30 on Tuesday there.
  EXPECT_EQ(footprint.body["data"]["cities"][0]["activeDays"], 3);
  auto tuesdayOnly = get("/analytics/footprint?start=2026-04-07&end=2026-04-07");
  EXPECT_EQ(tuesdayOnly.body["data"]["cities"][0]["activeDays"], 1);
}

TEST_F(AnalyticsApi, FocusRecordsAreTheTimersAndTheTodoSessionsWithTheirTodosTitles) {
  auto todo = post("/todos", {{"title", "写周报"}, {"taskDate", "2026-10-01"}});
  ASSERT_EQ(todo.status, 200) << todo.raw;
  auto todoId = todo.body["data"]["id"].get<std::int64_t>();
  int hour = 9;  // one session an hour from 10:00 local
  auto session = [&](const char* content, const Json& source, bool linked) {
    // The hour is raised before use, and a braced list is evaluated left to right, so the five
    // sessions start at 10:00 to 14:00 in the order written.
    auto day = "2026-11-02T" + std::to_string(++hour);
    Json r = {{"startTime", day + ":00:00+01:00"},
              {"endTime", day + ":25:00+01:00"},
              {"content", content},
              {"importSource", source}};
    if (linked) r["todoId"] = todoId;
    return r;
  };
  // Only the first two qualify: one by its timer source, the other by its link together with the
  // 待办 prefix, accepted even with a leading space and an ASCII colon. The rest each lack
  // something: the prefix, the link, or a source that is not an import.
  auto r = post("/records/batch", Json::array({
                                      session("专注：写周报", "focus_timer", false),
                                      session(" 待办: 写周报", nullptr, true),
                                      session("写周报", nullptr, true),
                                      session("专注：读书", nullptr, false),
                                      session("待办：写周报", "import", true),
                                  }));
  ASSERT_EQ(r.status, 201) << r.raw;
  r = get("/analytics/focus-records?start=2026-11-01&end=2026-11-30");
  ASSERT_EQ(r.status, 200) << r.raw;
  auto list = r.body["data"]["records"];
  ASSERT_EQ(list.size(), 2u) << list.dump();
  std::set<std::string> contents;
  for (const auto& c : list)
    contents.insert(c["content"].get<std::string>());
  EXPECT_EQ(contents, (std::set<std::string>{"专注：写周报", " 待办: 写周报"}));
  for (const auto& c : list) {
    if (c["todoId"].is_null()) {
      EXPECT_EQ(c["importSource"], "focus_timer");
      EXPECT_TRUE(c["todoTitle"].is_null());
    } else {
      // The todo's title even though its day lies outside the period.
      EXPECT_EQ(c["todoTitle"], "写周报");
      // The linked session is the second, at 11:00 in Berlin, which is 10:00 UTC in winter time.
      EXPECT_EQ(c["startTime"], "2026-11-02T10:00:00.000Z");
    }
  }
}

TEST_F(AnalyticsApi, BaseMapIsAPictureDrawnOffline) {
  auto r = get("/location/china-base-map");
  ASSERT_EQ(r.status, 200);
  EXPECT_NE(r.raw.find("<svg"), std::string::npos);
  bool svg = false;
  // Looks through the header values and ignores their names, so the letter case of the header's
  // name does not matter.
  for (const auto& [name, value] : r.headers)
    svg = svg || value.find("image/svg+xml") != std::string::npos;
  EXPECT_TRUE(svg);
}

}  // namespace
}  // namespace velmoria::testing
