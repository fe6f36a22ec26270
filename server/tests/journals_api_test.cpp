// The weekly journal endpoints against a real running service with a fresh
// data folder: drafts, limits, publication with the week's facts, the lock,
// unlocking, deletion, the AI draft and the owner's scope.
#include <gtest/gtest.h>

#include <string>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

class JournalsApi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { service_ = new RunningService(); }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }
  void SetUp() override { token_ = newAccount(); }

  static std::string newAccount() {
    // Counts on across tests, because they share one store and each account needs an address of
    // its own.
    static int counter = 0;
    return service_->signUp("journal-user-" + std::to_string(++counter) + "@example.com").token;
  }
  // An empty token stands for the test's own account, here and in the three helpers below, so none
  // of them can send a request without a session.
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
    return service_->del("/api" + path, Json::object(), token.empty() ? token_ : token);
  }

  static RunningService* service_;
  std::string token_;
};

RunningService* JournalsApi::service_ = nullptr;

// 2026-05-04 is a Monday.
constexpr const char* kWeek = "/weekly-journals/2026-05-04";

TEST_F(JournalsApi, AWeekNeverWrittenIsAnEmptyDraftAndOnlyARealMondayNamesAWeek) {
  // A week without a journal answers 200 and not 404. The null createdAt is what tells it from a
  // saved draft with no text.
  auto empty = get(kWeek);
  ASSERT_EQ(empty.status, 200) << empty.raw;
  EXPECT_EQ(empty.body["data"]["status"], "draft");
  EXPECT_EQ(empty.body["data"]["content"], "");
  EXPECT_TRUE(empty.body["data"]["createdAt"].is_null());
  EXPECT_TRUE(empty.body["data"]["vows"].empty());
  // A Tuesday and the Sunday of the same week, a day that does not exist, a date without dashes,
  // and no date at all. Writing is refused like reading, otherwise one week could be stored under
  // several dates.
  for (const char* bad : {"2026-05-05", "2026-05-10", "2026-02-30", "20260504", "x"}) {
    auto r = get(std::string("/weekly-journals/") + bad);
    EXPECT_EQ(r.status, 400) << bad;
    auto w = put(std::string("/weekly-journals/") + bad, {{"content", "x"}});
    EXPECT_EQ(w.status, 400) << bad;
  }
}

TEST_F(JournalsApi, ADraftKeepsItsNonBlankVowsAndFieldsOutsideTheLimitsAreRefused) {
  auto saved = put(kWeek, {{"theme", "春末"},
                           {"content", "本周读完了一本书 and wrote code"},
                           {"vows", {"早睡", "  ", "跑步"}},
                           {"score", 80},
                           {"aiDraft", ""}});
  ASSERT_EQ(saved.status, 200) << saved.raw;
  // The blank vow is dropped and leaves no gap, which is why the list below counts 2 filled vows
  // and not 3.
  EXPECT_EQ(saved.body["data"]["vows"], Json::array({"早睡", "跑步"}));
  EXPECT_EQ(saved.body["data"]["score"], 80);
  EXPECT_FALSE(saved.body["data"]["createdAt"].is_null());

  auto list = get("/weekly-journals");
  ASSERT_EQ(list.status, 200);
  ASSERT_EQ(list.body["data"].size(), 1u);
  EXPECT_EQ(list.body["data"][0]["vowsFilled"], 2);
  EXPECT_EQ(list.body["data"][0]["wordCount"], 8 + 3);  // 8 Chinese characters + 3 words

  // One character over the limit; the theme, the content and the number of vows in the cases below
  // also exceed theirs by one.
  std::string longVow(501, 'a');
  Json elevenVows = Json::array();
  for (int i = 0; i < 11; ++i)
    elevenVows.push_back("v" + std::to_string(i));
  // Each body has a single fault, so a 400 can be put down to it. The scores 15, 110 and 0 are
  // refused, while 80 above and 90 in the publishing test are taken.
  const std::vector<std::pair<std::string, Json>> refused = {
      {"theme of 201", {{"theme", std::string(201, 't')}}},
      {"content of 100001", {{"content", std::string(100001, 'c')}}},
      {"eleven vows", {{"vows", elevenVows}}},
      {"a vow of 501", {{"vows", {longVow}}}},
      {"a vow that is no text", {{"vows", {1}}}},
      {"score 15", {{"score", 15}}},
      {"score 110", {{"score", 110}}},
      {"score 0", {{"score", 0}}},
  };
  // These go to the week that already holds a good draft, so a body stored in spite of its 400
  // would show in the theme read afterwards.
  for (const auto& [name, body] : refused) {
    auto r = put(kWeek, body);
    EXPECT_EQ(r.status, 400) << name << " " << r.raw;
  }
  // Nothing of the refused bodies was stored.
  EXPECT_EQ(get(kWeek).body["data"]["theme"], "春末");
}

TEST_F(JournalsApi, PublishingFreezesTheWeeksFactsLocksTheWeekAndUnlockingOpensItAgain) {
  // The week is bounded by the account's local days, so the zone is set before anything is
  // counted. Cut at midnight UTC, the first record below would end at 17:00 on Sunday and add
  // nothing, giving 90 minutes instead of 150.
  ASSERT_EQ(
      service_->put("/api/auth/profile", {{"settings", {{"timezone", "Asia/Shanghai"}}}}, token_)
          .status,
      200);
  auto records = post(
      "/records/batch",
      Json::array({
          // Sunday before the week until 01:00 on Monday (Shanghai): 60 minutes count.
          {{"startTime", "2026-05-03T23:00:00+08:00"}, {"endTime", "2026-05-04T01:00:00+08:00"}},
          {{"startTime", "2026-05-06T09:00:00+08:00"}, {"endTime", "2026-05-06T10:30:00+08:00"}},
          // The next Monday lies outside.
          {{"startTime", "2026-05-11T09:00:00+08:00"}, {"endTime", "2026-05-11T10:00:00+08:00"}},
      }));
  ASSERT_EQ(records.status, 201) << records.raw;
  auto done = post("/todos", {{"title", "写周报"}, {"taskDate", "2026-05-05"}});
  ASSERT_EQ(done.status, 200) << done.raw;
  put("/todos/" + std::to_string(done.body["data"]["id"].get<std::int64_t>()),
      {{"status", "completed"}});
  // Sunday the 10th is the last day that counts and Monday the 11th the first that does not, so
  // the total is 2 with 1 completed.
  post("/todos", {{"title", "整理书架"}, {"taskDate", "2026-05-10"}});
  post("/todos", {{"title", "下周的事"}, {"taskDate", "2026-05-11"}});
  // The text has five characters and the tags around it are not counted, which gives wordCount 5.
  // The entry of the 12th belongs to the next week and adds neither words nor a covered day.
  put("/daily-reviews/2026-05-05", {{"content", "<p>读书三小时</p>"}});
  put("/daily-reviews/2026-05-12", {{"content", "<p>下一周</p>"}});

  auto facts = get(std::string(kWeek) + "/facts");
  ASSERT_EQ(facts.status, 200) << facts.raw;
  // Minutes: 60 from the record that crosses into Monday plus 90 from Wednesday. The same object
  // is compared with the snapshot after publishing, so the facts route and the publish route must
  // count alike.
  const Json expected = {{"recordDurationMin", 150},
                         {"todoCompleted", 1},
                         {"todoTotal", 2},
                         {"diaryCoverDays", 1},
                         {"wordCount", 5}};
  EXPECT_EQ(facts.body["data"], expected);

  // No draft was saved before: publishing stores the content and locks the week in one request.
  auto published = post(std::string(kWeek) + "/publish", {{"content", "一周"}, {"score", 90}});
  ASSERT_EQ(published.status, 200) << published.raw;
  EXPECT_EQ(published.body["data"]["status"], "published");
  EXPECT_EQ(published.body["data"]["factSnapshot"], expected);
  EXPECT_FALSE(published.body["data"]["publishedAt"].is_null());

  // Both requests are sent before the first pass of the loop. A published week refuses an edit and
  // a second publication alike.
  for (auto r : {put(kWeek, {{"content", "改写"}}),
                 post(std::string(kWeek) + "/publish", {{"content", "改写"}})}) {
    EXPECT_EQ(r.status, 409) << r.raw;
    EXPECT_EQ(r.body["code"], "LOCKED");
  }
  auto unlocked = post(std::string(kWeek) + "/unlock", Json::object());
  ASSERT_EQ(unlocked.status, 200) << unlocked.raw;
  EXPECT_EQ(unlocked.body["data"]["status"], "draft");
  // Still the published text, so neither refused request changed it and unlocking keeps the
  // content.
  EXPECT_EQ(unlocked.body["data"]["content"], "一周");
  auto edited = put(kWeek, {{"content", "改写"}, {"score", 90}});
  ASSERT_EQ(edited.status, 200) << edited.raw;
  EXPECT_EQ(edited.body["data"]["content"], "改写");
}

TEST_F(JournalsApi, DeletingAndTheAiDraftStayWithinTheOwnersOwnWeeks) {
  // Reading an unwritten week gives an empty draft, but deleting or unlocking needs a stored one.
  EXPECT_EQ(del(kWeek).status, 404);
  EXPECT_EQ(post(std::string(kWeek) + "/unlock", Json::object()).status, 404);
  auto none = get("/ai/weekly-journal-draft?weekStart=2026-05-04");
  EXPECT_EQ(none.status, 400) << none.raw;
  EXPECT_EQ(none.body["code"], "INSUFFICIENT_DATA");

  // The 6th is a Wednesday; the draft has to put that weekday in front of the entry's first
  // sentence. One entry is enough to lift the refusal above.
  put("/daily-reviews/2026-05-06", {{"content", "<p>和朋友爬山。晚上看书。</p>"}});
  auto draft = get("/ai/weekly-journal-draft?weekStart=2026-05-04");
  ASSERT_EQ(draft.status, 200) << draft.raw;
  auto text = draft.body["data"]["draft"].get<std::string>();
  EXPECT_NE(text.find("周三：和朋友爬山。"), std::string::npos) << text;
  // Asked again with the same entries, the route has to give the same text word for word.
  EXPECT_EQ(text, get("/ai/weekly-journal-draft?weekStart=2026-05-04").body["data"]["draft"]);

  ASSERT_EQ(put(kWeek, {{"content", "mine"}}).status, 200);
  // The second account asks for the very same week, so a lookup by date alone would show it the
  // first one's journal.
  auto other = newAccount();
  EXPECT_EQ(get(kWeek, other).body["data"]["content"], "");
  EXPECT_TRUE(get("/weekly-journals", other).body["data"].empty());
  EXPECT_EQ(get("/ai/weekly-journal-draft?weekStart=2026-05-04", other).status, 400);
  // The answer is 404, as for a week that was never written, so it does not tell that someone else
  // has a journal there. The owner's own deletion on the next line succeeds only if this one
  // removed nothing.
  EXPECT_EQ(del(kWeek, other).status, 404);
  EXPECT_EQ(del(kWeek).status, 200);
  // After deletion the week reads like one never written.
  EXPECT_TRUE(get(kWeek).body["data"]["createdAt"].is_null());
}

}  // namespace
}  // namespace velmoria::testing
