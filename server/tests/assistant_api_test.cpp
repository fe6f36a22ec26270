// The input assistant's routes against a real running service.
#include <gtest/gtest.h>

#include <string>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

// One service and one signed-up account serve the whole suite, so whatever a test saves stays
// there for the tests after it. SetUpTestSuite must finish before parse or conflicts is called,
// since both go through service_ and token_. Only the conflict test stores a record, on
// 2026-11-10, a day no other case here speaks of.
class AssistantApi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    service_ = new RunningService();
    auto account = service_->signUp("assistant-user@example.com");
    token_ = account.token;
    // Later tests expect their suggested tags from this list: 学习 for the review session and 健康/跑步
    // for the run. Changing it changes those results.
    auto r = service_->put(
        "/api/auth/profile",
        {{"settings",
          {{"timezone", "Asia/Shanghai"}, {"customTags", {"工作", "学习", "健康/跑步"}}}}},
        token_);
    ASSERT_EQ(r.status, 200) << r.raw;
  }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }
  // The default token is looked up at each call, so it is the one sign-up stored and not the empty
  // string token_ starts as. Passing "" explicitly gives the request that must be answered 401.
  static Reply parse(const Json& body, const std::string& token = token_) {
    return service_->post("/api/ai/assistant/parse", body, token);
  }
  static Reply conflicts(const Json& body) {
    return service_->post("/api/ai/assistant/record-conflicts", body, token_);
  }

  static RunningService* service_;
  static std::string token_;
};

RunningService* AssistantApi::service_ = nullptr;
std::string AssistantApi::token_;

TEST_F(AssistantApi, AGeneralParseAnswersItemsInTheShapeTheCardsRead) {
  // With the 5th as the reference day, 昨天晚上8点 is the 4th at 20:00, and an hour and a half later is
  // 21:30; 明天 is the 6th.
  auto r = parse({{"text", "昨天晚上8点复习了一个半小时，明天下午3点开会，记个想法：周报模板"},
                  {"referenceDate", "2026-11-05"},
                  {"now", "2026-11-05T04:00:00.000Z"}});
  ASSERT_EQ(r.status, 200) << r.raw;
  const auto& data = r.body["data"];
  // Without a mode the key has to be absent altogether; a false value would fail here.
  EXPECT_FALSE(data.contains("recordsOnly"));
  ASSERT_EQ(data["items"].size(), 3U) << r.raw;
  const auto& record = data["items"][0];
  EXPECT_EQ(record["type"], "record");
  EXPECT_EQ(record["typeCertainty"], "explicit");
  EXPECT_EQ(record["data"]["content"], "复习");
  EXPECT_EQ(record["data"]["startTime"], "2026-11-04 20:00");
  EXPECT_EQ(record["data"]["endTime"], "2026-11-04 21:30");
  EXPECT_EQ(record["suggestedTags"], Json({"学习"}));
  const auto& todo = data["items"][1];
  EXPECT_EQ(todo["type"], "todo");
  EXPECT_EQ(todo["data"]["title"], "开会");
  EXPECT_EQ(todo["data"]["taskDate"], "2026-11-06");
  EXPECT_EQ(todo["data"]["dueTime"], "15:00");
  // A plan with a clock but no length has a due time and no span, so startTime is null even though
  // 15:00 was said.
  EXPECT_TRUE(todo["data"]["startTime"].is_null());
  EXPECT_EQ(data["items"][2]["type"], "inbox");
  EXPECT_FALSE(data["reply"].get<std::string>().empty());
}

TEST_F(AssistantApi, RecordModeAnswersOnlyRecordsAndSaysSo) {
  // The middle clause is a plan (要去) and is dropped, which makes the run item 1. The first clause
  // gives only a length, so it stays a record with a null start.
  auto r = parse({{"text", "上午开了两小时会，下午三点要去健身房，晚上8点到9点跑步"},
                  {"mode", "records"},
                  {"referenceDate", "2026-11-05"},
                  {"timeZone", "Asia/Shanghai"}});
  ASSERT_EQ(r.status, 200) << r.raw;
  const auto& data = r.body["data"];
  EXPECT_EQ(data["recordsOnly"], true);
  ASSERT_EQ(data["items"].size(), 2U) << r.raw;
  EXPECT_TRUE(data["items"][0]["data"]["startTime"].is_null());
  EXPECT_EQ(data["items"][1]["data"]["startTime"], "2026-11-05 20:00");
  // The parent 健康 is not in the account's list, so the child tag comes back alone.
  EXPECT_EQ(data["items"][1]["suggestedTags"], Json({"健康/跑步"}));
  EXPECT_EQ(data["items"][1]["source"], "晚上8点到9点跑步");
}

// 02:00Z is still the 4th in New York and already the 5th in Shanghai.
TEST_F(AssistantApi, TodayIsTheDayOfTheAskedZone) {
  // The account's own zone is Shanghai, so the New York case also shows that timeZone in the
  // request wins over the profile. No referenceDate is sent, which leaves the day to be worked out
  // from now and the zone.
  for (auto [zone, day] :
       {std::pair{"America/New_York", "2026-11-04"}, {"Asia/Shanghai", "2026-11-05"}}) {
    auto r = parse(
        {{"text", "今天上午9点到10点开了会"}, {"timeZone", zone}, {"now", "2026-11-05T02:00:00Z"}});
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["data"]["items"][0]["data"]["startTime"], std::string(day) + " 09:00") << zone;
  }
}

TEST_F(AssistantApi, RefusesWhatItCannotRead) {
  struct Case {
    Json body;
    std::string message;
  };
  // Each message is matched as a substring, so the reply may say more around it. The long text is
  // one character over the limit of 8000, and 2026-02-30 has the right form but is no real day.
  for (const auto& c : std::vector<Case>{
           {Json::object(), "text"},
           {{{"text", "   "}}, "请先说一句话"},
           {{{"text", std::string(8001, 'a')}}, "一次最多解析 8000 字，请缩短描述后重试"},
           {{{"text", "读书"}, {"mode", "todos"}}, "mode 只能是 records"},
           {{{"text", "读书"}, {"referenceDate", "2026-02-30"}}, "referenceDate 应为 YYYY-MM-DD"},
           {{{"text", "读书"}, {"now", "yesterday"}}, "now 应为时间"},
       }) {
    auto r = parse(c.body);
    EXPECT_EQ(r.status, 400) << c.body.dump();
    EXPECT_NE(r.message().find(c.message), std::string::npos) << r.raw;
  }
  EXPECT_EQ(parse({{"text", "读书"}}, "").status, 401);
}

TEST_F(AssistantApi, ConflictsCountOverlapsAndKnowTheSameRecord) {
  auto saved = service_->post("/api/records",
                              {{"content", "开会"},
                               {"startTime", "2026-11-10T01:00:00.000Z"},
                               {"endTime", "2026-11-10T02:00:00.000Z"},
                               {"tags", Json::array()}},
                              token_);
  ASSERT_EQ(saved.status, 201) << saved.raw;
  // Against the saved 01:00 to 02:00, the first entry has the same times and content, so it is a
  // duplicate and still counts 1. The second overlaps from 01:30 to 02:00. The third starts just
  // as the saved one ends, and touching is no overlap. It does overlap the second entry from 02:00
  // to 03:00, yet its count is 0: entries are compared with saved records, not with each other.
  auto r = conflicts({{"records",
                       {{{"startTime", "2026-11-10T01:00:00.000Z"},
                         {"endTime", "2026-11-10T02:00:00.000Z"},
                         {"content", "开会"}},
                        {{"startTime", "2026-11-10T01:30:00.000Z"},
                         {"endTime", "2026-11-10T03:00:00.000Z"},
                         {"content", "读书"}},
                        {{"startTime", "2026-11-10T02:00:00.000Z"},
                         {"endTime", "2026-11-10T03:00:00.000Z"},
                         {"content", "跑步"}}}}});
  ASSERT_EQ(r.status, 200) << r.raw;
  EXPECT_EQ(r.body["data"]["conflicts"], Json::parse(R"([{"index":0,"duplicate":true,"count":1},
                            {"index":1,"duplicate":false,"count":1},
                            {"index":2,"duplicate":false,"count":0}])"));
  EXPECT_EQ(
      conflicts({{"records",
                  {{{"startTime", "2026-11-10T03:00:00Z"}, {"endTime", "2026-11-10T02:00:00Z"}}}}})
          .status,
      400);
  EXPECT_EQ(conflicts({{"records", "x"}}).status, 400);
}

}  // namespace
}  // namespace velmoria::testing
