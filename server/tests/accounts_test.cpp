// Sign-up, sign-in and account flows through the real service, as the
// sign-in screens drive them.
#include <gtest/gtest.h>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

// Sends requests to a running service and checks the status and JSON of the replies, then often
// asks a second route whether the change took hold. What a user would get by mail or captcha comes
// from the fixture: the mail text yields the link token or code, and a solved captcha is an id
// with its answer. A sign-in token travels as the last argument of later calls, and a 401 from
// /api/auth/me is how the tests see that a session has ended.
class AccountsTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so each test has its own service. The
  // count over the whole mailbox in the limit test depends on that.
  RunningService service;
};

TEST_F(AccountsTest, RegistrationVerificationPasswordSignInProfileAndSignOut) {
  const std::string email = "reader@example.com";
  // Sent with capitals and outer spaces, while the rest of the test uses the plain lower-case
  // form. The check by address below holds only if the service normalises the address first.
  auto pre = service.post("/api/auth/pre-register", {{"email", "  Reader@Example.com "}});
  ASSERT_EQ(pre.status, 200) << pre.raw;
  EXPECT_TRUE(pre.body["success"].get<bool>());
  auto ticket = pre.body["data"]["registrationTicket"].get<std::string>();
  const auto check = "/api/auth/check-email-verification?email=reader%40example.com&ticket=" + ticket;

  // Asked before the link is opened. A pending address is an ordinary 200 with false, not an
  // error, so a screen can keep asking.
  auto unverified = service.get(check);
  ASSERT_EQ(unverified.status, 200);
  EXPECT_FALSE(unverified.body["data"]["emailVerified"].get<bool>());

  auto mail = service.lastMailTo(email);
  ASSERT_TRUE(mail) << "a verification mail names its recipient";
  auto link = linkParameter(mail->text, "token");
  EXPECT_NE(mail->text.find("http://127.0.0.1:4173/verify-email?token="), std::string::npos);
  // Opening the link sends just the mailed token, without the ticket, yet the same check then
  // turns true: the two are joined on the server.
  ASSERT_EQ(service.get("/api/auth/verify-email?token=" + link).status, 200);
  auto verified = service.get(check);
  EXPECT_TRUE(verified.body["data"]["emailVerified"].get<bool>());

  auto [captchaId, answer] = service.solvedCaptcha();
  auto done = service.post("/api/auth/complete-registration", {{"email", email},
                                                               {"nickname", "读者"},
                                                               {"password", "first-pass"},
                                                               {"confirmPassword", "first-pass"},
                                                               {"captchaId", captchaId},
                                                               {"captchaAnswer", answer},
                                                               {"registrationTicket", ticket}});
  ASSERT_EQ(done.status, 200) << done.raw;
  const auto& user = done.body["data"]["user"];
  EXPECT_EQ(user["email"], email);
  EXPECT_EQ(user["nickname"], "读者");
  EXPECT_TRUE(user["hasPassword"].get<bool>());
  EXPECT_TRUE(user["settings"].is_object());
  EXPECT_TRUE(user["tagColors"].is_object());
  EXPECT_TRUE(user["createdAt"].get<std::string>().ends_with("Z"));

  auto token = service.passwordLogin(email, "first-pass");
  ASSERT_FALSE(token.empty());
  auto me = service.get("/api/auth/me", token);
  ASSERT_EQ(me.status, 200);
  EXPECT_EQ(me.body["data"]["user"]["email"], email);

  auto saved = service.put("/api/auth/profile", {{"nickname", "新名字"}, {"settings", {{"timezone", "Europe/Berlin"}}}}, token);
  ASSERT_EQ(saved.status, 200) << saved.raw;
  EXPECT_EQ(saved.body["data"]["user"]["nickname"], "新名字");
  EXPECT_EQ(saved.body["data"]["user"]["settings"]["timezone"], "Europe/Berlin");

  // The token is sent once more after sign-out; 401 shows that the session ended on the server and
  // was not merely dropped by the client.
  ASSERT_EQ(service.post("/api/auth/logout", Json::object(), token).status, 200);
  EXPECT_EQ(service.get("/api/auth/me", token).status, 401);
}

TEST_F(AccountsTest, ProfileSettingsAreMergedKeyByKeyAndNullRemovesAKey) {
  auto a = service.signUp("merge@example.com");
  service.put("/api/auth/profile", {{"settings", {{"timezone", "Asia/Tokyo"}, {"customTags", {"工作"}}}}}, a.token);
  // Sends one key only. The two keys from the request before must come through unchanged, which a
  // plain replacement of the settings object would fail.
  auto r = service.put("/api/auth/profile", {{"settings", {{"locationCapture", true}}}}, a.token);
  ASSERT_EQ(r.status, 200);
  const auto& settings = r.body["data"]["user"]["settings"];
  EXPECT_EQ(settings["timezone"], "Asia/Tokyo");
  EXPECT_EQ(settings["customTags"], Json::array({"工作"}));
  EXPECT_EQ(settings["locationCapture"], true);

  // Assigning r replaces the body that settings refers to, so the checks after this read from
  // r.body again. A null value takes the key out instead of storing null, which is why contains is
  // asked.
  r = service.put("/api/auth/profile", {{"settings", {{"timezone", nullptr}}}}, a.token);
  EXPECT_FALSE(r.body["data"]["user"]["settings"].contains("timezone"));
  EXPECT_EQ(r.body["data"]["user"]["settings"]["locationCapture"], true);
}

TEST_F(AccountsTest, CodeSignInCreatesAnAccountWithoutPasswordThenSignsInAgain) {
  const std::string email = "coder@example.com";
  ASSERT_EQ(service.post("/api/auth/send-login-code", {{"email", email}}).status, 200);
  auto code = mailedCode(service.lastMailTo(email)->text);
  // No sign-up came before: the first correct code creates the account. It has no password yet,
  // hence needSetPassword.
  auto first = service.post("/api/auth/login-with-code", {{"email", email}, {"code", code}});
  ASSERT_EQ(first.status, 200) << first.raw;
  EXPECT_TRUE(first.body["data"]["isNewUser"].get<bool>());
  EXPECT_TRUE(first.body["data"]["needSetPassword"].get<bool>());
  auto token = first.body["data"]["token"].get<std::string>();
  EXPECT_EQ(service.get("/api/auth/me", token).status, 200);

  // A used code does not work twice.
  auto again = service.post("/api/auth/login-with-code", {{"email", email}, {"code", code}});
  EXPECT_EQ(again.status, 400);

  ASSERT_EQ(service.post("/api/auth/set-password", {{"password", "now-set-1"}, {"confirmPassword", "now-set-1"}}, token).status, 200);
  // Set-password works while the account has no password. With one in place even a matching pair
  // is refused, and the sign-in below shows that the first password still stands.
  EXPECT_EQ(service.post("/api/auth/set-password", {{"password", "other-22"}, {"confirmPassword", "other-22"}}, token).status, 400);
  EXPECT_FALSE(service.passwordLogin(email, "now-set-1").empty());
}

TEST_F(AccountsTest, CodeRequestsAreLimitedWithTooManyRequests) {
  const std::string email = "hasty@example.com";
  ASSERT_EQ(service.post("/api/auth/send-login-code", {{"email", email}}).status, 200);
  // Follows at once for the same address, so it meets the limit. The mailbox count below shows
  // that the refused request sent nothing.
  auto second = service.post("/api/auth/send-login-code", {{"email", email}});
  EXPECT_EQ(second.status, 429);
  EXPECT_NE(second.message().find("请求过于频繁"), std::string::npos);
  EXPECT_EQ(service.mails().size(), 1u);
}

TEST_F(AccountsTest, WrongCodesEndTheCodeAfterFiveTries) {
  const std::string email = "guesser@example.com";
  ASSERT_EQ(service.post("/api/auth/send-login-code", {{"email", email}}).status, 200);
  auto code = mailedCode(service.lastMailTo(email)->text);
  // A fixed guess could happen to be the real code. If the code is 000000 the guess becomes
  // 111111, otherwise 000000, so the two always differ.
  std::string wrong = code == "000000" ? "111111" : "000000";
  // The fifth wrong try still answers 400. The cut-off shows on the sixth request, where even the
  // right code gets 429.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(service.post("/api/auth/login-with-code", {{"email", email}, {"code", wrong}}).status, 400);
  }
  auto locked = service.post("/api/auth/login-with-code", {{"email", email}, {"code", code}});
  EXPECT_EQ(locked.status, 429) << "the right code no longer helps once guessing was cut off";
}

TEST_F(AccountsTest, ForgotAndResetPasswordEndsOldSessions) {
  auto a = service.signUp("forgetful@example.com", "old-password");
  auto forgot = service.post("/api/auth/forgot-password", {{"email", a.email}});
  ASSERT_EQ(forgot.status, 200);
  EXPECT_FALSE(forgot.body["data"]["message"].get<std::string>().empty());
  auto token = linkParameter(service.lastMailTo(a.email)->text, "token");

  // The two passwords differ in the last letter. This refusal must leave the token usable, since
  // the next request resets the password with the same one.
  auto mismatch = service.post("/api/auth/reset-password", {{"token", token}, {"newPassword", "brand-new"}, {"confirmPassword", "brand-nex"}});
  EXPECT_EQ(mismatch.status, 400);
  auto reset = service.post("/api/auth/reset-password", {{"token", token}, {"newPassword", "brand-new"}, {"confirmPassword", "brand-new"}});
  ASSERT_EQ(reset.status, 200) << reset.raw;
  EXPECT_EQ(service.get("/api/auth/me", a.token).status, 401);
  EXPECT_TRUE(service.passwordLogin(a.email, "old-password").empty());
  EXPECT_FALSE(service.passwordLogin(a.email, "brand-new").empty());
  auto reused = service.post("/api/auth/reset-password", {{"token", token}, {"newPassword", "third-one"}, {"confirmPassword", "third-one"}});
  EXPECT_EQ(reused.status, 400);
}

TEST_F(AccountsTest, PasswordChangeNeedsTheCurrentPasswordAndAnswers400WhenWrong) {
  auto a = service.signUp("changer@example.com", "current-1");
  auto wrong = service.put("/api/auth/password", {{"currentPassword", "not-it"}, {"newPassword", "next-one"}, {"confirmPassword", "next-one"}}, a.token);
  EXPECT_EQ(wrong.status, 400) << "a 401 would sign the user out";
  EXPECT_EQ(service.get("/api/auth/me", a.token).status, 200);
  auto right = service.put("/api/auth/password", {{"currentPassword", "current-1"}, {"newPassword", "next-one"}, {"confirmPassword", "next-one"}}, a.token);
  ASSERT_EQ(right.status, 200);
  EXPECT_FALSE(service.passwordLogin(a.email, "next-one").empty());
}

TEST_F(AccountsTest, CaptchaIsGoodForOneCheckOnly) {
  auto a = service.signUp("once@example.com", "pass-word");
  auto [id, answer] = service.solvedCaptcha();
  Json body{{"email", a.email}, {"password", "wrong-pass"}, {"captchaId", id}, {"captchaAnswer", answer}};
  // 401 means the captcha passed and the password failed. The captcha is used up all the same.
  EXPECT_EQ(service.post("/api/auth/login", body).status, 401);
  // The body keeps its captcha and now has the right password, so the 400 that follows, with a
  // message naming the captcha, can be traced to the reuse.
  body["password"] = "pass-word";
  auto reused = service.post("/api/auth/login", body);
  EXPECT_EQ(reused.status, 400);
  EXPECT_NE(reused.message().find("验证码"), std::string::npos);
}

TEST_F(AccountsTest, DeletingTheAccountNeedsItsAddressAndRemovesSessionsAndUploads) {
  auto a = service.signUp("leaver@example.com");
  // The length is given by hand: eight signature bytes plus four filler characters make 12. The
  // upload is accepted without a complete picture behind the signature.
  std::string png("\x89PNG\r\n\x1a\n0000", 12);
  auto up = service.upload("/api/upload/image", {{"image", png, "a.png", "image/png"}}, a.token);
  ASSERT_EQ(up.status, 200) << up.raw;
  auto path = up.body["data"]["imagePath"].get<std::string>();

  EXPECT_EQ(service.del("/api/auth/delete-account", {{"email", "other@example.com"}}, a.token).status, 400);
  // The capital L differs from the address signed up with, so the comparison ignores case.
  ASSERT_EQ(service.del("/api/auth/delete-account", {{"email", "Leaver@example.com"}}, a.token).status, 200);
  EXPECT_EQ(service.get("/api/auth/me", a.token).status, 401);
  EXPECT_EQ(service.get(path).status, 404);
  // The address is free again.
  EXPECT_EQ(service.post("/api/auth/pre-register", {{"email", a.email}}).status, 200);
}

TEST_F(AccountsTest, RestartKeepsUsersAndSessions) {
  auto a = service.signUp("stayer@example.com", "keep-me-1");
  service.put("/api/auth/profile", {{"settings", {{"theme", "dark"}}}}, a.token);
  service.restart();
  // The token was issued before the restart, so the session must have been read back from storage
  // along with the settings.
  auto me = service.get("/api/auth/me", a.token);
  ASSERT_EQ(me.status, 200);
  EXPECT_EQ(me.body["data"]["user"]["settings"]["theme"], "dark");
  EXPECT_FALSE(service.passwordLogin(a.email, "keep-me-1").empty());
}

TEST_F(AccountsTest, TagLibraryAddsEveryLevelAndColoursMergeKeyByKey) {
  auto a = service.signUp("tagger@example.com");
  // Spaces around each level are trimmed. Adding a nested tag also adds its parent, so one request
  // yields the two entries 工作 and 工作/项目A.
  auto added = service.post("/api/users/tags", {{"tagName", " 工作 / 项目A "}, {"color", "#112233"}}, a.token);
  ASSERT_EQ(added.status, 200) << added.raw;
  EXPECT_EQ(added.body["data"]["tagName"], "工作/项目A");
  EXPECT_EQ(added.body["data"]["customTags"], Json::array({"工作", "工作/项目A"}));
  EXPECT_EQ(added.body["data"]["tagColors"]["工作/项目A"], "#112233");
  EXPECT_TRUE(added.body["data"]["user"]["settings"].is_object());

  service.put("/api/users/tag-colors", {{"学习", "#2ca02c"}}, a.token);
  auto merged = service.put("/api/users/tag-colors", {{"生活", "#d62728"}}, a.token);
  ASSERT_EQ(merged.status, 200);
  auto colors = merged.body["data"]["tagColors"];
  EXPECT_EQ(colors["学习"], "#2ca02c") << "a colour not sent is kept";
  EXPECT_EQ(colors["生活"], "#d62728");
  EXPECT_EQ(colors["工作/项目A"], "#112233");

  auto removed = service.del("/api/users/tag-colors/%E5%AD%A6%E4%B9%A0", nullptr, a.token);
  ASSERT_EQ(removed.status, 200);
  EXPECT_FALSE(removed.body["data"]["tagColors"].contains("学习"));
  // %2F keeps the slash of 工作/项目A inside one path segment; a raw slash would read as a further
  // path level.
  auto nested = service.del("/api/users/tag-colors/%E5%B7%A5%E4%BD%9C%2F%E9%A1%B9%E7%9B%AEA", nullptr, a.token);
  EXPECT_FALSE(nested.body["data"]["tagColors"].contains("工作/项目A"));

  EXPECT_EQ(service.put("/api/users/tag-colors", {{"学习", "red"}}, a.token).status, 400);
}

TEST_F(AccountsTest, AvatarsFromPresetsAndUploads) {
  auto a = service.signUp("face@example.com");
  auto list = service.get("/api/auth/avatars/default");
  ASSERT_EQ(list.status, 200);
  auto preset = list.body["data"]["avatars"][0].get<std::string>();
  auto svg = service.get(preset);
  EXPECT_EQ(svg.status, 200);
  EXPECT_NE(svg.raw.find("<svg"), std::string::npos);
  auto chosen = service.post("/api/auth/avatar/select-default", {{"avatarPath", preset}}, a.token);
  ASSERT_EQ(chosen.status, 200);
  EXPECT_EQ(chosen.body["data"]["avatar"], preset);
  EXPECT_EQ(service.post("/api/auth/avatar/select-default", {{"avatarPath", "/etc/passwd"}}, a.token).status, 400);

  // The data contains zero bytes. Without the length 10 the string would end at the first one,
  // after 7 bytes, and the byte-for-byte comparison below would test less.
  std::string gif("GIF89a\x01\x00\x01\x00", 10);
  auto first = service.upload("/api/auth/avatar/upload", {{"avatar", gif, "me.gif", "image/gif"}}, a.token);
  ASSERT_EQ(first.status, 200) << first.raw;
  auto firstPath = first.body["data"]["avatar"].get<std::string>();
  EXPECT_EQ(service.get(firstPath).raw, gif);
  auto second = service.upload("/api/auth/avatar/upload", {{"avatar", gif, "me2.gif", "image/gif"}}, a.token);
  ASSERT_EQ(second.status, 200);
  EXPECT_EQ(service.get(firstPath).status, 404) << "a replaced uploaded avatar is removed";
}

TEST_F(AccountsTest, WeChatSignInIsRefusedPlainly) {
  auto r = service.get("/api/auth/wechat/login-url");
  EXPECT_EQ(r.status, 501);
  EXPECT_EQ(r.code(), "PROVIDER_UNAVAILABLE");
  EXPECT_NE(r.message().find("微信"), std::string::npos);
  auto a = service.signUp("wechatless@example.com");
  // With sign-in by this provider unavailable, the binding question still gets a normal 200 and
  // false.
  auto info = service.get("/api/auth/wechat/binding-info", a.token);
  ASSERT_EQ(info.status, 200);
  EXPECT_FALSE(info.body["data"]["isBound"].get<bool>());
}

}  // namespace
}  // namespace velmoria::testing
