// The written plan-versus-actual analysis against a real running service.
#include <gtest/gtest.h>

#include <string>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

// One service and one account serve the whole suite, since starting a service for each test would
// be slow and the comparison gets its records and plans in the request body. Nothing needs to be
// stored first.
class CalendarComparison : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    service_ = new RunningService();
    auto account = service_->signUp("comparison-user@example.com");
    token_ = account.token;
    // The account's time zone decides the clock times and days in the text. The expectations below
    // are all written in Shanghai time.
    auto r =
        service_->put("/api/auth/profile", {{"settings", {{"timezone", "Asia/Shanghai"}}}}, token_);
    ASSERT_EQ(r.status, 200) << r.raw;
  }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }

  // The default argument is evaluated at each call, so it picks up the token set during setup and
  // not the empty string the member starts with. Passing "" sends a request without a sign-in.
  static Reply compare(const Json& body, const std::string& token = token_) {
    return service_->post("/api/ai/calendar-comparison", body, token);
  }
  // A function that returns a value cannot use ASSERT, so a refused request is reported here and
  // the text comes back empty, which makes the searches that follow fail as well.
  static std::string analysis(const Json& body) {
    auto r = compare(body);
    EXPECT_EQ(r.status, 200) << r.raw;
    return r.body["data"].value("analysis", "");
  }
  // Records use snake_case time fields while plans use planned...Time. The two shapes must stay
  // different, because the refusals tested below name these very fields.
  static Json record(const char* start, const char* end, const char* content,
                     Json tags = Json::array()) {
    return {
        {"start_time", start}, {"end_time", end}, {"content", content}, {"tags", std::move(tags)}};
  }
  static Json plan(const char* start, const char* end, const char* title) {
    return {{"plannedStartTime", start},
            {"plannedEndTime", end},
            {"title", title},
            {"tags", Json::array()}};
  }

  static RunningService* service_;
  static std::string token_;
};

RunningService* CalendarComparison::service_ = nullptr;
std::string CalendarComparison::token_;

// Shanghai is UTC+8: 06:00Z is 14:00 there.
TEST_F(CalendarComparison, ADayNamesHowEachPlanWasKeptAndTheTimeOutsideThePlans) {
  // Three plans of an hour make 3 hours; records of 30, 60 and 60 minutes make 2.5. The first plan
  // is covered for 30 of 60 minutes, the second fully, the third not at all.
  auto text =
      analysis({{"viewType", "day"},
                {"dateLabel", "2026年12月16日"},
                {"actualRecords",
                 {record("2026-12-16T06:10:00Z", "2026-12-16T06:40:00Z", "写周报"),
                  record("2026-12-16T07:00:00Z", "2026-12-16T08:00:00Z", "开会", {"工作/会议"}),
                  record("2026-12-16T01:00:00Z", "2026-12-16T02:00:00Z", "背单词", {"学习/英语"})}},
                {"plannedTodos",
                 {plan("2026-12-16T06:00:00Z", "2026-12-16T07:00:00Z", "周报"),
                  plan("2026-12-16T07:00:00Z", "2026-12-16T08:00:00Z", "例会"),
                  plan("2026-12-16T10:00:00Z", "2026-12-16T11:00:00Z", "健身")}}});
  EXPECT_NE(text.find("2026年12月16日"), std::string::npos) << text;
  EXPECT_NE(text.find("计划 3 项，共 3 小时；实际记录 3 条，共 2.5 小时"), std::string::npos)
      << text;
  // 30 of the plans' 180 minutes + 60 = 90 minutes covered.
  EXPECT_NE(text.find("覆盖 50%：吻合 1 项，部分执行 1 项，未执行 1 项"), std::string::npos)
      << text;
  EXPECT_NE(text.find("14:00–15:00 「周报」：部分执行（覆盖 50%），这段时间记录的是「写周报」"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("15:00–16:00 「例会」：吻合（覆盖 100%）"), std::string::npos) << text;
  EXPECT_NE(text.find("18:00–19:00 「健身」：未执行（覆盖 0%），这段时间没有记录"),
            std::string::npos)
      << text;
  // The record is tagged 学习/英语 but counted under 学习, the part before the slash.
  EXPECT_NE(text.find("- 学习：1 小时"), std::string::npos) << text;
  // The 09:00–10:00 record overlaps no plan: 1 of 2.5 recorded hours is 40%.
  EXPECT_NE(text.find("计划之外的记录 1 小时，占实际时间的 40%"), std::string::npos) << text;
  // The day-by-day section belongs to the week view and must not appear for a single day.
  EXPECT_EQ(text.find("按天看"), std::string::npos) << text;
}

// Monday has 2 of 2 planned hours done, Wednesday 0 of 2, so Wednesday is the day named, with 2
// hours missing. 01:00Z to 03:00Z reads as 09:00–11:00.
TEST_F(CalendarComparison, AWeekComparesDayByDayAndNamesTheDayThatDriftedMost) {
  auto text = analysis(
      {{"viewType", "week"},
       {"dateLabel", "2026-12-13 ~ 2026-12-19"},
       {"actualRecords", {record("2026-12-14T01:00:00Z", "2026-12-14T03:00:00Z", "写代码")}},
       {"plannedTodos",
        {plan("2026-12-14T01:00:00Z", "2026-12-14T03:00:00Z", "写代码"),
         plan("2026-12-16T01:00:00Z", "2026-12-16T03:00:00Z", "读论文")}}});
  EXPECT_NE(text.find("12月14日 周一：计划 2 小时，执行 2 小时（100%）"), std::string::npos)
      << text;
  EXPECT_NE(text.find("12月16日 周三 09:00–11:00 「读论文」：未执行"), std::string::npos) << text;
  EXPECT_NE(text.find("12月16日 周三 的偏差最大（少执行了 2 小时）"), std::string::npos) << text;
}

// Both lists are left out altogether. The helper still expects status 200, so missing lists count
// as empty ones and not as an error.
TEST_F(CalendarComparison, NothingToCompareStillAnswers) {
  auto text = analysis({{"viewType", "day"}, {"dateLabel", "2026年12月16日"}});
  EXPECT_NE(text.find("暂时无从对照"), std::string::npos) << text;
}

// Each body breaks one rule, and the message must name the field, with its index inside a list, so
// that a caller can find the entry. The search is for a part of the message, so the wording around
// it may change.
TEST_F(CalendarComparison, UnreadableRequestsAreRefusedWithTheField) {
  struct Case {
    const char* name;
    Json body;
    const char* message;
  };
  const Case cases[] = {
      {"no view", {{"dateLabel", "x"}}, "viewType"},
      {"month view", {{"viewType", "month"}}, "viewType 应为 day 或 week"},
      {"bad start",
       {{"viewType", "day"}, {"actualRecords", {record("yesterday", "2026-12-16T01:00:00Z", "a")}}},
       "actualRecords[0].start_time 应为时间"},
      {"end first",
       {{"viewType", "day"},
        {"plannedTodos", {plan("2026-12-16T02:00:00Z", "2026-12-16T01:00:00Z", "a")}}},
       "plannedTodos[0].plannedEndTime 应晚于开始时间"},
      {"long label", {{"viewType", "week"}, {"dateLabel", std::string(61, 'x')}}, "dateLabel"},
  };
  for (const auto& c : cases) {
    auto r = compare(c.body);
    EXPECT_EQ(r.status, 400) << c.name << ": " << r.raw;
    EXPECT_NE(r.message().find(c.message), std::string::npos) << c.name << ": " << r.raw;
  }
  // With no token the answer is 401, whatever the body holds.
  EXPECT_EQ(compare({{"viewType", "day"}}, "").status, 401);
}

}  // namespace
}  // namespace velmoria::testing
