// The voice vocabulary and the tidying of a dictation, against a real running
// service with a fresh data folder.
#include <gtest/gtest.h>

#include <string>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

// The service is shared by the suite, but SetUp signs up a new account before each test. Every
// test therefore starts with an empty vocabulary at revision 0, whatever ran before it.
class VoiceApi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { service_ = new RunningService(); }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }
  void SetUp() override {
    static int counter = 0;
    account_ = service_->signUp("voice-user-" + std::to_string(++counter) + "@example.com");
  }
  // These helpers add the "/api" prefix and the token of the test's own account. To act as someone
  // else, call service_ directly with the full path.
  Reply get(const std::string& path) { return service_->get("/api" + path, account_.token); }
  Reply post(const std::string& path, const Json& body) {
    return service_->post("/api" + path, body, account_.token);
  }
  Reply put(const std::string& path, const Json& body) {
    return service_->put("/api" + path, body, account_.token);
  }
  Reply del(const std::string& path, const Json& body) {
    return service_->del("/api" + path, body, account_.token);
  }
  // `revision` is the one the caller claims to have seen. `accountId` is sent as text and matches
  // the token's account unless a test overwrites it.
  Json term(const std::string& word, Json aliases, std::int64_t revision) {
    return {{"term", word}, {"aliases", aliases}, {"note", "我的产品"}, {"revision", revision},
            {"accountId", std::to_string(account_.id)}};
  }

  static RunningService* service_;
  Account account_;
};

RunningService* VoiceApi::service_ = nullptr;

// The revision goes from 0 to 1 on adding, 2 on changing and 3 on removing. Refused requests in
// between do not raise it, which is why the change can still name 1 after five refusals.
TEST_F(VoiceApi, VocabularyChangesNameTheRevisionTheySaw) {
  auto empty = get("/users/voice-vocabulary");
  ASSERT_EQ(empty.status, 200) << empty.raw;
  EXPECT_EQ(empty.body["data"], Json({{"revision", 0}, {"entries", Json::array()}}));

  // Blanks around the term and the aliases are trimmed, then the repeated and the empty alias are
  // dropped: four aliases go in and two come out, in their first order.
  auto added = post("/users/voice-vocabulary", term(" 栗舟 ", {"立舟", " 力舟 ", "立舟", ""}, 0));
  ASSERT_EQ(added.status, 200) << added.raw;
  EXPECT_EQ(added.body["data"]["revision"], 1);
  auto entry = added.body["data"]["entries"][0];
  EXPECT_EQ(entry["term"], "栗舟");
  EXPECT_EQ(entry["aliases"], Json({"立舟", "力舟"}));
  auto id = entry["id"].get<std::string>();

  // Revision 0 is out of date after the first addition. The refusals below name the current
  // revision 1, so that each meets its own rule and not this conflict.
  EXPECT_EQ(post("/users/voice-vocabulary", term("别的词", Json::array(), 0)).code(),
            "VOCABULARY_CONFLICT");
  EXPECT_EQ(post("/users/voice-vocabulary", term("栗舟", Json::array(), 1)).code(), "TERM_EXISTS");
  // The token is valid but the body names another account, as a page would after the user switched
  // accounts.
  auto otherAccount = term("别的词", Json::array(), 1);
  otherAccount["accountId"] = "999999";
  EXPECT_EQ(post("/users/voice-vocabulary", otherAccount).code(), "VOCABULARY_ACCOUNT_MISMATCH");
  EXPECT_EQ(post("/users/voice-vocabulary", term("词", {"a", "b", "c", "d", "e", "f"}, 1)).code(),
            "TOO_MANY_ALIASES");
  EXPECT_EQ(post("/users/voice-vocabulary", term(std::string(41, 'x'), Json::array(), 1)).code(),
            "TERM_TOO_LONG");

  auto changed = put("/users/voice-vocabulary/" + id, term("栗舟", {"立州"}, 1));
  ASSERT_EQ(changed.status, 200) << changed.raw;
  EXPECT_EQ(changed.body["data"]["entries"][0]["aliases"], Json({"立州"}));
  // Revision 2 is current by now, so the unknown id is what gets refused.
  EXPECT_EQ(put("/users/voice-vocabulary/424242", term("x", Json::array(), 2)).code(),
            "TERM_NOT_FOUND");

  // Another account sees nothing of it and cannot remove it.
  auto stranger = service_->signUp("voice-stranger@example.com");
  EXPECT_EQ(service_->get("/api/users/voice-vocabulary", stranger.token).body["data"]["entries"],
            Json::array());
  // Revision 0 is right for the stranger's own empty vocabulary, so the reply is about the term
  // and not a revision conflict.
  EXPECT_EQ(service_->del("/api/users/voice-vocabulary/" + id, {{"revision", 0}}, stranger.token)
                .code(),
            "TERM_NOT_FOUND");

  auto removed = del("/users/voice-vocabulary/" + id, {{"revision", 2}});
  ASSERT_EQ(removed.status, 200) << removed.raw;
  // Removing the last entry still raises the revision; it does not fall back to 0.
  EXPECT_EQ(removed.body["data"], Json({{"revision", 3}, {"entries", Json::array()}}));
}

TEST_F(VoiceApi, ADictationIsPunctuatedAndUsesTheVocabulary) {
  // The alias has to be stored first, since the tidying below replaces it with its term.
  ASSERT_EQ(post("/users/voice-vocabulary", term("栗舟", {"立舟"}, 0)).status, 200);
  auto tidied = post("/ai/imprint-dictation",
                     {{"voiceText", "嗯今天用立舟记了时间 下午和 Anna 聊了 Velmoria 的计划"},
                      {"date", "2026-05-06"}});
  ASSERT_EQ(tidied.status, 200) << tidied.raw;
  // The leading filler is gone, the alias has become the term, the blank between the two clauses
  // has become a comma and a full stop is added. The blanks around the Latin names stay.
  EXPECT_EQ(tidied.body["data"]["text"],
            "今天用栗舟记了时间，下午和 Anna 聊了 Velmoria 的计划。");
  EXPECT_EQ(tidied.body["data"]["terms"], Json({"Anna", "Velmoria"}));

  // Text of blanks only has its own code, while a request without the field is just a 400.
  EXPECT_EQ(post("/ai/imprint-dictation", {{"voiceText", "   "}, {"date", "2026-05-06"}}).code(),
            "EMPTY_TEXT");
  EXPECT_EQ(post("/ai/imprint-dictation", {{"date", "2026-05-06"}}).status, 400);
}

}  // namespace
}  // namespace velmoria::testing
