// The growth endpoints against a real running service whose clock the tests
// set: a week of use gives the experience, check-in days, streak, weekly score,
// tier and level of the stated rules; a level-up is claimed once; switched
// off, growth earns nothing and shows nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

// 2026-03-02 is a Monday; instants are Shanghai wall clock (the default zone).
constexpr std::int64_t kMonday0302Noon = 1772424000000;  // 2026-03-02T12:00:00+08:00
constexpr std::int64_t kDayMs = 86'400'000;

std::atomic<std::int64_t> clockNow{kMonday0302Noon};

service::ServiceConfig fixedClock() {
  service::ServiceConfig config;
  config.clock = [] { return clockNow.load(); };
  return config;
}

class GrowthApi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { service_ = new RunningService(fixedClock()); }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }
  void SetUp() override {
    static int counter = 0;
    token_ = service_->signUp("growth-user-" + std::to_string(++counter) + "@example.com").token;
    clockNow = kMonday0302Noon;
  }
  Reply get(const std::string& path) { return service_->get("/api" + path, token_); }
  Reply post(const std::string& path, const Json& body) {
    return service_->post("/api" + path, body, token_);
  }
  Json overview() {
    auto r = get("/growth/overview");
    EXPECT_EQ(r.status, 200) << r.raw;
    return r.body["data"];
  }
  void record(const std::string& day, const std::string& from, const std::string& to,
              bool tagged = false) {
    Json r = {{"startTime", day + "T" + from + ":00+08:00"},
              {"endTime", day + "T" + to + ":00+08:00"},
              {"content", "读书"}};
    if (tagged) r["tags"] = Json::array({"学习"});
    auto reply = post("/records/batch", Json::array({r}));
    ASSERT_EQ(reply.status, 201) << reply.raw;
  }
  void todosDone(const std::string& day, int count) {
    for (int i = 0; i < count; ++i) {
      auto t = post("/todos", {{"title", "事 " + std::to_string(i)}, {"taskDate", day}});
      ASSERT_EQ(t.status, 200) << t.raw;
      auto id = std::to_string(t.body["data"]["id"].get<std::int64_t>());
      auto done =
          service_->put("/api/todos/" + id,
                        {{"status", "completed"}, {"completedAt", day + "T06:00:00.000Z"}}, token_);
      ASSERT_EQ(done.status, 200) << done.raw;
    }
  }
  void review(const std::string& day) {
    auto r = service_->put("/api/daily-reviews/" + day, {{"content", "<p>今天不错</p>"}}, token_);
    ASSERT_EQ(r.status, 200) << r.raw;
  }
  static int poolGot(const Json& pool, const std::string& key) {
    for (const auto& item : pool["items"])
      if (item["key"] == key) return item["got"].get<int>();
    ADD_FAILURE() << "no pool item " << key;
    return -1;
  }

  static RunningService* service_;
  std::string token_;
};

RunningService* GrowthApi::service_ = nullptr;

TEST_F(GrowthApi, AWeekOfUseGivesTheStatedExperienceStreakScoreTierAndLevel) {
  // Each day's pool: check-in 5, ≥1h 10 / ≥3h 20 / ≥6h 30, 5 per todo (4 at
  // most), 10 for the diary entry, 5 for a tagged record; 60 a day at most.
  record("2026-03-02", "09:00", "11:00", true);  // 5 + 10 + 5 = 20
  record("2026-03-03", "08:00", "11:30");        // 5 + 20 + 5 (todo) = 30
  todosDone("2026-03-03", 1);
  review("2026-03-04");  // 5 + 10 = 15
  // Thursday 03-05: nothing, the run breaks.
  record("2026-03-06", "08:00", "14:00", true);  // 5 + 30 + 20 + 10 + 5 = 70 → 60
  todosDone("2026-03-06", 5);
  review("2026-03-06");
  record("2026-03-07", "20:00", "21:00");   // 5 + 10 = 15
  todosDone("2026-03-08", 1);               // 5 + 5 = 10
  clockNow = kMonday0302Noon + 7 * kDayMs;  // Monday 2026-03-09, noon

  auto o = overview();
  EXPECT_TRUE(o["enabled"].get<bool>());
  EXPECT_EQ(o["totalExp"], 150);
  EXPECT_EQ(o["checkinDays"], 6);
  EXPECT_EQ(o["importedDays"], 0);
  EXPECT_EQ(o["currentStreak"], 3);  // Friday to Sunday; today has no use yet
  // 150 experience passes level 3's 120, but 6 check-in days miss its 7.
  EXPECT_EQ(o["level"], 2);
  EXPECT_EQ(o["levelName"], "守时人");
  EXPECT_EQ(o["next"]["name"], "节律师");
  EXPECT_EQ(o["next"]["daysLeft"], 1);
  EXPECT_EQ(o["next"]["expLeft"], 0);
  EXPECT_FALSE(o["next"]["isMax"].get<bool>());
  // Week of 03-02: 6 active days → 3, 12.5 h → 1, 2 entries → 0, 7 todos → 0.
  EXPECT_EQ(o["totalScore"], 4);
  EXPECT_EQ(o["lastScoreGain"], 4);
  EXPECT_EQ(o["tier"]["key"], "start");
  EXPECT_EQ(o["nextTier"]["key"], "advance");
  EXPECT_EQ(o["nextTier"]["left"], 4);
  ASSERT_EQ(o["tiers"].size(), 5u);
  EXPECT_EQ(o["todayPool"]["total"], 0);
  EXPECT_EQ(o["todayPool"]["cap"], 60);
  // The first overview takes the seals history earned, without a ceremony.
  EXPECT_EQ(o["badges"].size(), 2u);
  EXPECT_FALSE(o.contains("pendingLevelUp"));
  EXPECT_FALSE(o["onboarded"].get<bool>());
  // The achievements page marks the user as having met growth.
  ASSERT_EQ(post("/growth/toggle", {{"enabled", true}}).status, 200);

  // Today's hour of reading makes the seventh day: level 3 waits to be claimed.
  record("2026-03-09", "09:00", "10:00");
  o = overview();
  EXPECT_EQ(poolGot(o["todayPool"], "checkin"), 5);
  EXPECT_EQ(poolGot(o["todayPool"], "duration"), 10);
  EXPECT_EQ(poolGot(o["todayPool"], "todo"), 0);
  EXPECT_EQ(o["todayPool"]["total"], 15);
  EXPECT_EQ(o["currentStreak"], 4);
  EXPECT_EQ(o["level"], 3);
  EXPECT_EQ(o["badges"].size(), 3u);
  EXPECT_EQ(o["badges"][2]["code"], "level_3");
  ASSERT_TRUE(o.contains("pendingLevelUp")) << o.dump();
  auto event = o["pendingLevelUp"];
  EXPECT_EQ(event["fromLevel"], 2);
  EXPECT_EQ(event["fromLevelName"], "守时人");
  EXPECT_EQ(event["toLevel"], 3);
  EXPECT_EQ(event["levelName"], "节律师");
  EXPECT_EQ(event["snapshot"]["checkinDays"], 7);
  EXPECT_EQ(event["snapshot"]["totalExp"], 165);
  EXPECT_EQ(event["snapshot"]["crossedLevels"], Json::array({3}));
  // The running week is not settled before next Monday.
  EXPECT_EQ(o["totalScore"], 4);

  auto id = std::to_string(event["id"].get<std::int64_t>());
  auto claimed = post("/growth/claim/" + id, Json::object());
  ASSERT_EQ(claimed.status, 200) << claimed.raw;
  auto again = post("/growth/claim/" + id, Json::object());
  EXPECT_EQ(again.status, 404) << again.raw;
  EXPECT_EQ(again.code(), "GROWTH_LEVEL_UP_NOT_FOUND");
  o = overview();
  EXPECT_FALSE(o.contains("pendingLevelUp"));
  EXPECT_EQ(o["level"], 3);
}

TEST_F(GrowthApi, ASettledWeekKeepsItsScoreWhenItsUseIsDeletedAndSevenDaysEarnTheExtraPoint) {
  for (int d = 2; d <= 8; ++d)
    record("2026-03-0" + std::to_string(d), "09:00", "11:00");
  clockNow = kMonday0302Noon + 7 * kDayMs;
  // 7 days → 3, 14 h → 1, seven out of seven → 1.
  EXPECT_EQ(overview()["totalScore"], 5);
  auto list = get("/records?startDate=2026-03-02&endDate=2026-03-08&limit=500");
  ASSERT_EQ(list.status, 200) << list.raw;
  ASSERT_EQ(list.body["data"]["records"].size(), 7u);
  for (const auto& r : list.body["data"]["records"]) {
    auto id = std::to_string(r["id"].get<std::int64_t>());
    EXPECT_EQ(service_->del("/api/records/" + id, Json::object(), token_).status, 200);
  }
  auto o = overview();
  EXPECT_EQ(o["totalScore"], 5);
  EXPECT_EQ(o["checkinDays"], 0);
}

TEST_F(GrowthApi, TodaysPoolTurnsOverAtFiveMinutesPastMidnight) {
  record("2026-03-02", "09:00", "10:00", true);  // 5 + 10 + 5
  EXPECT_EQ(overview()["todayPool"]["total"], 20);
  constexpr std::int64_t kMinuteMs = 60'000;
  struct Case {
    std::int64_t at;  // after Tuesday 00:00 in Shanghai
    int total;
  };
  for (auto [at, total] : {Case{3 * kMinuteMs, 20}, Case{5 * kMinuteMs - 1, 20},
                           Case{5 * kMinuteMs, 0}, Case{30 * kMinuteMs, 0}}) {
    clockNow = kMonday0302Noon + 12 * 60 * kMinuteMs + at;
    auto o = overview();
    EXPECT_EQ(o["todayPool"]["total"], total) << at / kMinuteMs << " min past midnight";
    EXPECT_EQ(o["totalExp"], 20);
  }
}

TEST_F(GrowthApi, SwitchedOffGrowthEarnsNothingAndShowsNoFigures) {
  record("2026-03-02", "09:00", "10:00");
  EXPECT_EQ(overview()["totalExp"], 15);
  ASSERT_EQ(post("/growth/toggle", {{"enabled", false}}).status, 200);

  auto off = overview();
  EXPECT_FALSE(off["enabled"].get<bool>());
  EXPECT_EQ(off["totalExp"], 0);
  EXPECT_EQ(off["checkinDays"], 0);
  EXPECT_EQ(off["badges"].size(), 0u);
  EXPECT_TRUE(off["beatPercent"].is_null());
  EXPECT_FALSE(off.contains("pendingLevelUp"));

  // Tuesday is spent with growth off; it is switched on again on Wednesday.
  clockNow = kMonday0302Noon + kDayMs;
  record("2026-03-03", "08:00", "14:00", true);
  todosDone("2026-03-03", 4);
  clockNow = kMonday0302Noon + 2 * kDayMs;
  ASSERT_EQ(post("/growth/toggle", {{"enabled", true}}).status, 200);
  auto on = overview();
  EXPECT_TRUE(on["enabled"].get<bool>());
  EXPECT_EQ(on["totalExp"], 15);
  EXPECT_EQ(on["checkinDays"], 1);
  EXPECT_EQ(on["currentStreak"], 0);
  // Use on the day it is back on counts again.
  record("2026-03-04", "08:00", "09:00");
  EXPECT_EQ(overview()["totalExp"], 30);

  EXPECT_EQ(post("/growth/toggle", {{"enabled", "no"}}).status, 400);
  EXPECT_EQ(post("/growth/toggle", Json::object()).status, 400);
}

TEST_F(GrowthApi, ARiseBeforeTheUserMetGrowthGivesTheSealWithoutACeremony) {
  overview();
  record("2026-03-02", "09:00", "10:00");
  auto o = overview();
  EXPECT_EQ(o["level"], 2);
  EXPECT_EQ(o["badges"].size(), 2u);
  EXPECT_FALSE(o.contains("pendingLevelUp"));
}

TEST_F(GrowthApi, ALevelUpOfAnotherUserOrAnUnknownIdCannotBeClaimed) {
  overview();
  ASSERT_EQ(post("/growth/toggle", {{"enabled", true}}).status, 200);
  record("2026-03-02", "09:00", "10:00");
  auto event = overview()["pendingLevelUp"];
  ASSERT_TRUE(event.is_object());
  auto id = std::to_string(event["id"].get<std::int64_t>());
  auto other = service_->signUp("growth-other@example.com").token;
  EXPECT_EQ(service_->post("/api/growth/claim/" + id, Json::object(), other).status, 404);
  for (const char* bad : {"abc", "0", "99999999", "-1"})
    EXPECT_EQ(post(std::string("/growth/claim/") + bad, Json::object()).status, 404) << bad;
  EXPECT_EQ(service_->post("/api/growth/claim/" + id, Json::object(), "").status, 401);
  // The owner still can.
  EXPECT_EQ(post("/growth/claim/" + id, Json::object()).status, 200);
}

}  // namespace
}  // namespace velmoria::testing
