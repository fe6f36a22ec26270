// Personal API tokens against a real service: one per account, shown once,
// kept only as a digest, and held to its permission on the routes of every
// area; and the role scenes saved with the tag library.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <regex>
#include <string>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

// Builds a one-hour record with no tags; the fixed +08:00 offset keeps the times independent of
// the machine's zone. Each call gives the same hour. The permission test posts it twice, but the
// first post is refused, so a single record is stored.
Json record(const std::string& content) {
  return {{"startTime", "2026-06-01T09:00:00+08:00"},
          {"endTime", "2026-06-01T10:00:00+08:00"},
          {"content", content},
          {"tags", Json::array()}};
}

// One service is started for the whole suite and shared by its tests, so they are kept apart by
// accounts rather than by a clean store: each test signs up its own and works through that
// account's session token.
class TokensApi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { service_ = new RunningService(); }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }
  // The counter is static and outlives a single test, so the sign-ups run tokens-user-1,
  // tokens-user-2 and so on, and no two tests collide on the shared service.
  static Account newAccount() {
    static int counter = 0;
    return service_->signUp("tokens-user-" + std::to_string(++counter) + "@example.com");
  }
  // Builds the bearer header by hand for the generic request call. Session tokens and personal
  // tokens travel in this same header, which is why the tests can swap one for the other.
  static Reply patch(const std::string& path, const Json& body, const std::string& token) {
    return service_->request("PATCH", path, body.dump(), {{"Authorization", "Bearer " + token}});
  }
  // Creates a token through the account's session and returns its plain text, which has to be kept
  // here because later reads do not give it back. A gtest ASSERT cannot be used in a function that
  // returns a value, so a refused request is recorded with EXPECT and the caller carries on, with
  // an empty string if the data has no token field.
  static std::string generate(const Account& account, const std::string& permission) {
    auto r = service_->post("/api/tokens", {{"name", "API Token"}, {"permission", permission}},
                            account.token);
    EXPECT_EQ(r.status, 200) << r.raw;
    return r.body["data"].value("token", "");
  }
  static RunningService* service_;
};

RunningService* TokensApi::service_ = nullptr;

// Follows one account from no token to one token. The later checks all search for the plain text
// taken from the creation reply, so that reply must come first.
TEST_F(TokensApi, ATokenIsShownOnceStoredAsADigestAndOnePerAccount) {
  auto account = newAccount();
  auto empty = service_->get("/api/tokens", account.token);
  ASSERT_EQ(empty.status, 200) << empty.raw;
  EXPECT_EQ(empty.body["data"]["hasToken"], false);
  EXPECT_TRUE(empty.body["data"]["token"].is_null());

  auto created =
      service_->post("/api/tokens", {{"name", "API Token"}, {"permission", "read"}}, account.token);
  ASSERT_EQ(created.status, 200) << created.raw;
  auto plain = created.body["data"]["token"].get<std::string>();
  // The prefix of 3 characters plus 64 lowercase hex digits makes 67 characters.
  EXPECT_TRUE(std::regex_match(plain, std::regex("^qz_[0-9a-f]{64}$"))) << plain;
  EXPECT_EQ(created.body["data"]["permission"], "read");
  EXPECT_EQ(created.body["data"]["legacy"], false);

  // Asks for a different permission than the first token has, so the 409 also shows that a second
  // POST is no way to change it. That takes a PATCH, and a new token takes a DELETE first.
  auto again = service_->post("/api/tokens", {{"permission", "write"}}, account.token);
  EXPECT_EQ(again.status, 409) << "a second token is refused while one exists";

  auto status = service_->get("/api/tokens", account.token);
  EXPECT_EQ(status.body["data"]["hasToken"], true);
  EXPECT_EQ(status.body["data"]["token"]["id"], created.body["data"]["id"]);
  // Searches the raw reply instead of one field, so the plain text would be caught under any key.
  EXPECT_EQ(status.raw.find(plain), std::string::npos) << "the plain text is never sent again";
  // The stored value must be 64 characters long while the plain text has 67, so neither the token
  // nor the token with something added can pass for the digest.
  auto stored = service_->sqlText("SELECT token_hash FROM personal_tokens");
  EXPECT_NE(stored, plain);
  EXPECT_EQ(stored.size(), 64u);
  // Comes after the requests above, so the log has already seen the token being created.
  EXPECT_EQ(service_->log().find(plain), std::string::npos);
}

// Runs one token through three stages: read permission, write permission after a PATCH, and
// revoked. The plain text stays the same throughout, so each change in the replies comes from what
// the service holds about the token.
TEST_F(TokensApi, TheRouterHoldsATokenToItsPermissionOnEveryArea) {
  auto account = newAccount();
  auto plain = generate(account, "read");
  // A null body stands for a request without one and is sent as an empty string; readStatus is the
  // reply expected while the token may only read.
  struct Case {
    std::string method, path;
    Json body;
    int readStatus;
  };
  // The second row is a GET and still gets 403: read permission covers the records, not the
  // account's own details. The tag row is refused for its permission alone, as the next test makes
  // the same post with a write token and gets 200.
  std::vector<Case> cases = {
      {"GET", "/api/records?limit=5", nullptr, 200},
      {"GET", "/api/auth/me", nullptr, 403},
      {"POST", "/api/records", record("来自外部工具"), 403},
      {"POST", "/api/users/tags", {{"tagName", "外部"}}, 403},
      {"PUT", "/api/auth/profile", {{"nickname", "外部"}}, 403},
  };
  for (const auto& c : cases) {
    auto r = service_->request(c.method, c.path, c.body.is_null() ? "" : c.body.dump(),
                               {{"Authorization", "Bearer " + plain}});
    EXPECT_EQ(r.status, c.readStatus) << c.method << " " << c.path << " " << r.raw;
  }
  // The id comes from the session's view of the token, because a PATCH must name the token it
  // changes.
  auto id = service_->get("/api/tokens", account.token).body["data"]["token"]["id"];
  ASSERT_EQ(patch("/api/tokens", {{"tokenId", id}, {"permission", "write"}}, account.token).status,
            200);
  // The same body and the same token got 403 in the table above; after the PATCH they give 201,
  // without a new token being issued.
  auto written = service_->post("/api/records", record("来自外部工具"), plain);
  EXPECT_EQ(written.status, 201) << written.raw;

  // The account's own keys stay with its sessions, whatever the permission.
  for (const auto& [method, path] :
       std::vector<std::pair<std::string, std::string>>{{"GET", "/api/tokens"},
                                                        {"DELETE", "/api/tokens"},
                                                        {"PUT", "/api/auth/password"},
                                                        {"DELETE", "/api/auth/delete-account"}}) {
    auto r = service_->request(method, path, "{}", {{"Authorization", "Bearer " + plain}});
    EXPECT_EQ(r.status, 403) << method << " " << path;
  }

  // After the DELETE the expected status turns from 403 to 401: the token no longer identifies
  // anyone, so even the records route it could read before is closed.
  auto revoked = service_->del("/api/tokens", Json::object(), account.token);
  ASSERT_EQ(revoked.status, 200) << revoked.raw;
  EXPECT_EQ(revoked.body["data"]["success"], true);
  EXPECT_EQ(service_->get("/api/records?limit=5", plain).status, 401);
  EXPECT_EQ(service_->get("/api/tokens/test", plain).status, 401);
}

// Tries the account routes with the stronger permission, then uses the session to see that nothing
// changed, and last shows that the token still works on records and tags.
TEST_F(TokensApi, AWriteTokenReachesTheDataButNeverTheAccount) {
  auto account = newAccount();
  auto plain = generate(account, "write");
  // Several rows carry values that would fail by themselves, such as a wrong current password or a
  // token id of 1. They must still get the same 403 and code as the rest, so the refusal has to
  // rest on the kind of token and not on the body.
  const std::vector<std::tuple<std::string, std::string, Json>> accountRoutes = {
      {"GET", "/api/auth/me", nullptr},
      {"PUT", "/api/auth/profile", {{"nickname", "外部工具"}}},
      {"PUT", "/api/auth/profile", {{"settings", {{"locationCapture", true}}}}},
      {"PUT", "/api/auth/profile", {{"timezone", "America/New_York"}}},
      {"POST", "/api/auth/avatar/select-default", {{"avatarPath", "/avatars/default/1.svg"}}},
      {"PUT", "/api/auth/password", {{"currentPassword", "x"}, {"newPassword", "other-pass-2"}}},
      {"POST", "/api/auth/set-password", {{"newPassword", "other-pass-2"}}},
      {"POST", "/api/auth/bind-real-email", {{"email", "new@example.com"}, {"code", "123456"}}},
      {"GET", "/api/users/scene-profile", nullptr},
      {"PUT", "/api/users/scene-profile", {{"choice", "student"}}},
      {"GET", "/api/auth/wechat/binding-info", nullptr},
      {"GET", "/api/tokens", nullptr},
      {"POST", "/api/tokens", {{"name", "API Token"}, {"permission", "write"}}},
      {"PATCH", "/api/tokens", {{"tokenId", 1}, {"permission", "read"}}},
      {"DELETE", "/api/tokens", Json::object()},
      {"POST", "/api/auth/logout", Json::object()},
      {"DELETE", "/api/auth/delete-account", Json::object()},
  };
  for (const auto& [method, path, body] : accountRoutes) {
    auto r = service_->request(method, path, body.is_null() ? "" : body.dump(),
                               {{"Authorization", "Bearer " + plain}});
    EXPECT_EQ(r.status, 403) << method << " " << path << " " << r.raw;
    // The code tells this refusal apart from a 403 given for some other reason.
    EXPECT_EQ(r.code(), "PERSONAL_TOKEN_NOT_ALLOWED") << method << " " << path;
  }
  // Eight bytes of PNG signature and four '0' characters make the 12 given as the length. The
  // avatar goes as multipart, so it cannot be a row in the JSON table above.
  httplib::MultipartFormDataItems avatar = {
      {"avatar", std::string("\x89PNG\r\n\x1a\n0000", 12), "a.png", "image/png"}};
  EXPECT_EQ(service_->upload("/api/auth/avatar/upload", avatar, plain).status, 403);

  // A 403 alone would not show that the write was dropped, so the values the table tried to set
  // are looked up through the session.
  auto me = service_->get("/api/auth/me", account.token);
  ASSERT_EQ(me.status, 200);
  const auto& user = me.body["data"]["user"];
  EXPECT_NE(user.value("nickname", ""), "外部工具");
  EXPECT_NE(user.value("timezone", ""), "America/New_York");
  // value() throws on anything but an object, so the is_object check must stay on the left of the
  // &&.
  EXPECT_FALSE(user["settings"].is_object() && user["settings"].value("locationCapture", false));
  EXPECT_EQ(service_->get("/api/records?limit=5", plain).status, 200) << "the token itself still works";
  // The tag library is the records' data: a tool that writes records may add to it.
  EXPECT_EQ(service_->post("/api/users/tags", {{"tagName", "外部"}}, plain).status, 200);
}

// Covers both ways to test a token: sent as the bearer itself, or pasted into the body of a
// request made with a session.
TEST_F(TokensApi, AConnectionTestNamesTheTokenAndItsRealPermission) {
  auto account = newAccount();
  auto other = newAccount();
  auto plain = generate(account, "write");
  auto foreign = generate(other, "read");

  auto bearer = service_->get("/api/tokens/test", plain);
  ASSERT_EQ(bearer.status, 200) << bearer.raw;
  // Refers into bearer.body, so bearer has to stay alive and unchanged while result is in use.
  auto& result = bearer.body["data"];
  EXPECT_EQ(result["connected"], true);
  EXPECT_EQ(result["authentication"], "personal_token");
  EXPECT_EQ(result["canWrite"], true);
  EXPECT_EQ(result["permission"], "write");
  EXPECT_TRUE(result["token"]["id"].is_number_integer());

  auto pasted = service_->post("/api/tokens/test", {{"token", plain}}, account.token);
  EXPECT_EQ(pasted.status, 200) << pasted.raw;
  EXPECT_EQ(service_->post("/api/tokens/test", {{"token", foreign}}, account.token).status, 404)
      << "another account's token does not pass";
  // Three digits after the prefix instead of 64 make this malformed, hence 400, while the
  // well-formed token of the other account gets 404.
  EXPECT_EQ(service_->post("/api/tokens/test", {{"token", "qz_123"}}, account.token).status, 400);
  EXPECT_EQ(service_->get("/api/tokens/test", account.token).status, 400)
      << "a session is not a personal token";
  // Needs the bearer call at the top of the test, which is what counts as a use of the token.
  EXPECT_FALSE(
      service_->get("/api/tokens", account.token).body["data"]["token"]["lastUsedAt"].is_null());
}

// A client may still hold the id of a token that has since been replaced. The change must miss the
// new token: the old id gets 404 and the new one stays at read.
TEST_F(TokensApi, APermissionChangeForAReplacedTokenIsRefused) {
  auto account = newAccount();
  generate(account, "read");
  auto first = service_->get("/api/tokens", account.token).body["data"]["token"]["id"];
  service_->del("/api/tokens", Json::object(), account.token);
  generate(account, "read");
  auto stale = patch("/api/tokens", {{"tokenId", first}, {"permission", "write"}}, account.token);
  EXPECT_EQ(stale.status, 404);
  EXPECT_EQ(service_->get("/api/tokens", account.token).body["data"]["token"]["permission"],
            "read");
  // The id is stale here too, yet the answer is 400 and not 404, so an unknown permission is
  // refused before the token is looked up.
  EXPECT_EQ(
      patch("/api/tokens", {{"tokenId", first}, {"permission", "admin"}}, account.token).status,
      400);
}

// Each save names the revision it was based on. The first save moves it from 0 to 1, and the later
// steps build on that stored 1.
TEST_F(TokensApi, ScenesAreSavedWithTheirTagsAndARevision) {
  auto account = newAccount();
  auto fresh = service_->get("/api/users/scene-profile", account.token);
  ASSERT_EQ(fresh.status, 200) << fresh.raw;
  EXPECT_EQ(fresh.body["data"]["eligible"], true);
  EXPECT_EQ(fresh.body["data"]["profile"]["revision"], 0);

  Json save = {{"choice", "selected"},
               {"scenes", {"work", "life"}},
               {"tags", {"工作", "项目", "运动"}},
               {"revision", 0}};
  auto saved = service_->put("/api/users/scene-profile", save, account.token);
  ASSERT_EQ(saved.status, 200) << saved.raw;
  EXPECT_EQ(saved.body["data"]["profile"]["current"]["scenes"], Json({"work", "life"}));
  EXPECT_EQ(saved.body["data"]["profile"]["revision"], 1);
  EXPECT_EQ(saved.body["data"]["customTags"], Json({"工作", "项目", "运动"}));

  // Sends the same body again: it still says revision 0 while the store is at 1, so it conflicts
  // even though the content is identical.
  EXPECT_EQ(service_->put("/api/users/scene-profile", save, account.token).status, 409)
      << "a save from an old reading is refused";
  auto after = service_->get("/api/users/scene-profile", account.token);
  EXPECT_EQ(after.body["data"]["eligible"], false) << "offered only until a choice is stored";
  auto me = service_->get("/api/auth/me", account.token);
  EXPECT_EQ(me.body["data"]["user"]["settings"]["sceneProfile"]["revision"], 1);

  // Each body carries the current revision 1, so a 400 is down to the content and not to a
  // conflict. In turn: three scenes where two were accepted, custom next to another scene, an
  // unknown scene, and an unknown choice.
  for (const auto& bad :
       {Json{{"choice", "selected"}, {"scenes", {"work", "life", "study"}}, {"revision", 1}},
        Json{{"choice", "selected"}, {"scenes", {"custom", "life"}}, {"revision", 1}},
        Json{{"choice", "selected"}, {"scenes", {"pirate"}}, {"revision", 1}},
        Json{{"choice", "maybe"}, {"revision", 1}}}) {
    EXPECT_EQ(service_->put("/api/users/scene-profile", bad, account.token).status, 400) << bad;
  }
}

}  // namespace
}  // namespace velmoria::testing

namespace velmoria::testing {
namespace {

// Whichever way a record is written, the tags it carries reach the library (parents first), and
// paths that cannot be tags stay out of it.
TEST_F(TokensApi, EveryWayOfWritingARecordTeachesTheLibraryItsTags) {
  // The function writes the given record for the given account in its own way and returns the HTTP
  // status, so one loop can check them all.
  struct Way {
    std::string name;
    std::function<int(const Account&, const Json&)> write;
  };
  // Puts the paths into hierarchicalTags as objects with a full key and the plain names into tags.
  // The hour is padded to two digits, so 9 gives 09:00 to 09:30; each time is 25 characters and
  // fits its buffer.
  auto tagged = [](const std::string& content, int hour, const std::vector<std::string>& fulls,
                   const std::vector<std::string>& plain) {
    char start[40], end[40];
    std::snprintf(start, sizeof start, "2026-06-02T%02d:00:00+08:00", hour);
    std::snprintf(end, sizeof end, "2026-06-02T%02d:30:00+08:00", hour);
    Json hierarchical = Json::array();
    for (const auto& f : fulls) hierarchical.push_back({{"full", f}});
    return Json{{"startTime", start}, {"endTime", end}, {"content", content},
                {"tags", plain},      {"hierarchicalTags", hierarchical}};
  };
  std::vector<Way> ways = {
      {"one record", [&](const Account& a, const Json& r) { return service_->post("/api/records", r, a.token).status; }},
      {"the batch API",
       [&](const Account& a, const Json& r) {
         return service_->post("/api/records/batch", Json::array({r}), a.token).status;
       }},
      {"a personal token",
       [&](const Account& a, const Json& r) {
         // Each way gets a new account, so making a token here does not run into the limit of one
         // per account.
         return service_->post("/api/records", r, generate(a, "write")).status;
       }},
      {"an edit",
       [&](const Account& a, const Json& r) {
         // The record is first created with both tag lists empty, so any tags found in the library
         // afterwards must have come from the PUT.
         auto plainRecord = r;
         plainRecord["tags"] = Json::array();
         plainRecord["hierarchicalTags"] = Json::array();
         auto created = service_->post("/api/records", plainRecord, a.token);
         EXPECT_EQ(created.status, 201) << created.raw;
         // Accepts the new record either under a record key or directly in data.
         auto id = created.body["data"].contains("record") ? created.body["data"]["record"]["id"]
                                                           : created.body["data"]["id"];
         return service_->put("/api/records/" + std::to_string(id.get<std::int64_t>()), r, a.token).status;
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    auto account = newAccount();
    // Seeds one tag by hand, to show that learned tags are added behind the existing ones and do
    // not replace them.
    ASSERT_EQ(service_->post("/api/users/tags", {{"tagName", "运动"}}, account.token).status, 200);
    // The path yields three entries, 写作, 写作/小说 and 写作/小说/第一章. The plain 写作 is then already present
    // and not added twice, 阅读 is new, and 坏#标签 is left out without failing the record. With the
    // seeded tag that makes five.
    auto status = way.write(account, tagged("写了一章", 9, {"写作/小说/第一章"}, {"写作", "阅读", "坏#标签"}));
    ASSERT_TRUE(status == 200 || status == 201) << status;
    auto me = service_->get("/api/auth/me", account.token);
    ASSERT_EQ(me.status, 200) << me.raw;
    EXPECT_EQ(me.body["data"]["user"]["settings"]["customTags"],
              Json::array({"运动", "写作", "写作/小说", "写作/小说/第一章", "阅读"}));
    EXPECT_TRUE(me.body["data"]["user"]["settings"]["tagAddedAt"]["写作/小说/第一章"].is_number_integer());
  }
}

}  // namespace
}  // namespace velmoria::testing
