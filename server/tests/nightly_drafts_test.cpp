// The nightly diary draft against a running service whose wall clock the test
// sets: the draft of the day is composed once the account's local clock
// reaches its chosen time, once a day, only for accounts that turned it on,
// and not before the day has something to write from.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

// 2026-05-06 in Asia/Shanghai (UTC+08:00, no daylight saving).
constexpr std::int64_t kDayStartUtcMs = 1778025600000 - 8 * 3600 * 1000;
constexpr std::int64_t kMinute = 60 * 1000;
const std::string kDay = "2026-05-06";

std::atomic<std::int64_t> wallClock{kDayStartUtcMs};
std::atomic<int> clockReads{0};

service::ServiceConfig fixedClock() {
  service::ServiceConfig config;
  config.clock = [] {
    ++clockReads;
    return wallClock.load();
  };
  config.scheduleCheckMs = 5;
  return config;
}

bool waitUntil(const std::function<bool()>& holds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

class NightlyDrafts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { service_ = new RunningService(fixedClock()); }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }
  static Account newAccount() {
    static int counter = 0;
    return service_->signUp("nightly-" + std::to_string(++counter) + "@example.com");
  }
  // Sets the wall clock to the local time `hhmm` of the day and waits for a whole run of the job
  // that read it.
  static void clockAt(int hours, int minutes) {
    wallClock = kDayStartUtcMs + (hours * 60 + minutes) * kMinute;
    int seen = clockReads.load();
    ASSERT_TRUE(waitUntil([&] { return clockReads.load() >= seen + 2; }));
  }
  static Json stream(const Account& a) {
    return service_->get("/api/daily-reviews/" + kDay + "/captures", a.token).body["data"];
  }
  static void turnOn(const Account& a, bool enabled = true) {
    auto r = service_->put("/api/daily-reviews/imprint-auto-settings",
                           {{"enabled", enabled}, {"time", "23:30"}, {"timezone", "Asia/Shanghai"}},
                           a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
  }
  static void capture(const Account& a, const std::string& text) {
    auto r = service_->post("/api/daily-reviews/" + kDay + "/captures",
                            {{"text", text}, {"capturedAt", kDay + "T20:00:00+08:00"}}, a.token);
    ASSERT_EQ(r.status, 200) << r.raw;
  }
  static RunningService* service_;
};

RunningService* NightlyDrafts::service_ = nullptr;

TEST_F(NightlyDrafts, TheDayIsComposedOnceAtTheChosenLocalTimeForAccountsThatTurnedItOn) {
  auto on = newAccount();
  auto off = newAccount();
  turnOn(on);
  turnOn(off, false);
  capture(on, "傍晚在河边散步");
  capture(off, "没有打开定时整理");

  clockAt(23, 29);
  EXPECT_TRUE(stream(on)["draft"].is_null()) << "a minute early";
  EXPECT_TRUE(stream(on)["autoStatus"].is_null());

  clockAt(23, 31);
  ASSERT_TRUE(waitUntil([&] { return !stream(on)["draft"].is_null(); }));
  auto day = stream(on);
  EXPECT_EQ(day["draft"]["source"], "auto");
  EXPECT_NE(day["draft"]["html"].get<std::string>().find("傍晚在河边散步"), std::string::npos);
  EXPECT_EQ(day["draft"]["createdAt"], "2026-05-06T15:31:00.000Z") << "the service's clock";
  EXPECT_EQ(day["autoStatus"]["status"], "completed");
  EXPECT_EQ(day["autoStatus"]["retryAutomatically"], false);
  EXPECT_TRUE(stream(off)["draft"].is_null()) << "an account that did not turn it on";

  // Applied, the draft is not written again later that night.
  auto applied = service_->post("/api/daily-reviews/" + kDay + "/apply-draft",
                                {{"draftId", day["draft"]["id"]}}, on.token);
  ASSERT_EQ(applied.status, 200) << applied.raw;
  clockAt(23, 50);
  EXPECT_TRUE(stream(on)["draft"].is_null());
  EXPECT_EQ(stream(on)["revision"], applied.body["data"]["revision"]);

  // A draft asked for by hand replaces the nightly run's report.
  auto manual = service_->post("/api/daily-reviews/" + kDay + "/compose", Json::object(), on.token);
  ASSERT_EQ(manual.status, 200) << manual.raw;
  EXPECT_EQ(manual.body["data"]["draft"]["source"], "manual");
  EXPECT_TRUE(manual.body["data"]["autoStatus"].is_null());
}

TEST_F(NightlyDrafts, ADayWithNothingToWriteFromIsComposedOnceAMomentIsNoted) {
  auto late = newAccount();
  turnOn(late);
  clockAt(23, 40);
  EXPECT_TRUE(stream(late)["draft"].is_null());
  capture(late, "睡前想到的一句");
  ASSERT_TRUE(waitUntil([&] { return !stream(late)["draft"].is_null(); }));
  EXPECT_EQ(stream(late)["draft"]["source"], "auto");
}

}  // namespace
}  // namespace velmoria::testing
