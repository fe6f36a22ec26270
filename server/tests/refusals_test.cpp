// Every refusal the sign-in, registration and account screens act on, with
// the status they branch on and, where they look for one, the text fragment.
#include <gtest/gtest.h>

#include <functional>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

// Sends one faulty request per case to a running service and checks the refusal that comes back.
// The cases are data: a name, a function that makes the call, and the expected status and text.
// They share one service, one finished account and one address whose registration stopped halfway,
// all prepared before the first case. Because that state is shared, a case relies on the others
// being refused: a call that succeeded could change the account for those after it.
struct RefusalCase {
  // Becomes the last part of the test's name through the function at the end of the list, so it
  // must be unique and use just letters, digits and underscores.
  std::string name;
  // Gets the shared service and account at run time, since neither exists yet when the list of
  // cases is built.
  std::function<Reply(RunningService&, const Account&)> call;
  int status;
  std::string fragment;  // must appear in the message; empty: any text
};

// The test framework makes a new fixture object for each case, so the service and account are
// static to outlive them.
class RefusalsTest : public ::testing::TestWithParam<RefusalCase> {
 protected:
  static void SetUpTestSuite() {
    service = new RunningService();
    // Needs the running service, so it comes second. The account has a password and a verified
    // address, which several cases below depend on.
    owner = new Account(service->signUp("owner@example.com", "owner-pass"));
    // A registration that was started (and its mail sent) but not verified.
    service->post("/api/auth/pre-register", {{"email", "halfway@example.com"}});
  }
  static void TearDownTestSuite() {
    // Released in the reverse order of creation, the account before the service it was registered
    // with.
    delete owner;
    delete service;
  }
  static RunningService* service;
  static Account* owner;
};

RunningService* RefusalsTest::service = nullptr;
Account* RefusalsTest::owner = nullptr;

// Adds a correctly answered captcha to the body, so that a refusal comes from the fault the case
// is about and not from the captcha. The body is taken by value, which leaves the caller's copy
// unchanged.
Json withCaptcha(RunningService& s, Json body) {
  auto [id, answer] = s.solvedCaptcha();
  body["captchaId"] = id;
  body["captchaAnswer"] = answer;
  return body;
}

TEST_P(RefusalsTest, AnswersWithItsStatusAndAnEnvelope) {
  const auto& c = GetParam();
  auto reply = c.call(*service, *owner);
  EXPECT_EQ(reply.status, c.status) << reply.raw;
  // Stops here when the reply is not a JSON object, because the field lookups below need one. The
  // raw reply is printed to show what came instead.
  ASSERT_TRUE(reply.body.is_object()) << reply.raw;
  EXPECT_EQ(reply.body["success"], false);
  EXPECT_FALSE(reply.message().empty());
  EXPECT_EQ(reply.body["error"], reply.body["message"]) << "both fields carry the same text";
  // Texts are compared by fragment, so wording around it may change without breaking a case.
  if (!c.fragment.empty()) {
    EXPECT_NE(reply.message().find(c.fragment), std::string::npos) << reply.message();
  }
}

INSTANTIATE_TEST_SUITE_P(
    AccountScreens, RefusalsTest,
    ::testing::Values(
        RefusalCase{"LoginUnknownUser", [](auto& s, auto&) {
          return s.post("/api/auth/login", withCaptcha(s, {{"email", "nobody@example.com"}, {"password", "whatever"}}));
        }, 404, ""},
        RefusalCase{"LoginWrongPassword", [](auto& s, auto& o) {
          // The address exists and the captcha is right, leaving the password as the fault. The
          // status differs from the 404 for an unknown address, and the screens can tell the two
          // apart.
          return s.post("/api/auth/login", withCaptcha(s, {{"email", o.email}, {"password", "not-the-one"}}));
        }, 401, ""},
        RefusalCase{"LoginWrongCaptcha", [](auto& s, auto& o) {
          auto [id, answer] = s.solvedCaptcha();
          // Appending a digit makes any answer wrong: 7 becomes 71. The password is correct, so
          // the captcha alone must block the sign-in.
          return s.post("/api/auth/login", {{"email", o.email}, {"password", o.password}, {"captchaId", id}, {"captchaAnswer", answer + "1"}});
        }, 400, "验证码"},
        RefusalCase{"LoginWithoutCaptcha", [](auto& s, auto& o) {
          return s.post("/api/auth/login", {{"email", o.email}, {"password", o.password}});
        }, 400, "验证码"},
        RefusalCase{"LoginUnknownCaptcha", [](auto& s, auto& o) {
          // The id was not issued by the service. It is refused with the same status and fragment
          // as a wrong or absent answer.
          return s.post("/api/auth/login", {{"email", o.email}, {"password", o.password}, {"captchaId", "nope"}, {"captchaAnswer", "3"}});
        }, 400, "验证码"},
        RefusalCase{"PreRegisterTakenAddress", [](auto& s, auto& o) {
          return s.post("/api/auth/pre-register", {{"email", o.email}});
        }, 409, ""},
        RefusalCase{"PreRegisterBadAddress", [](auto& s, auto&) {
          return s.post("/api/auth/pre-register", {{"email", "not an address"}});
        }, 400, ""},
        RefusalCase{"PreRegisterAgainWithinAMinute", [](auto& s, auto&) {
          // The suite's setup has just requested mail for this address, so this first call in the
          // case is already the repeated one.
          return s.post("/api/auth/pre-register", {{"email", "halfway@example.com"}});
        }, 429, "请求过于频繁"},
        RefusalCase{"VerifyUnknownLink", [](auto& s, auto&) {
          return s.get("/api/auth/verify-email?token=0123456789abcdef");
        }, 400, ""},
        RefusalCase{"VerifyWithoutToken", [](auto& s, auto&) { return s.get("/api/auth/verify-email"); }, 400, ""},
        RefusalCase{"ResendForVerifiedAccount", [](auto& s, auto& o) {
          // Signing up completed the verification of the owner's address, so there is nothing left
          // to resend.
          return s.post("/api/auth/resend-email-verification", {{"email", o.email}});
        }, 400, "已经验证"},
        RefusalCase{"ResendForUnknownAddress", [](auto& s, auto&) {
          return s.post("/api/auth/resend-email-verification", {{"email", "ghost@example.com"}});
        }, 404, ""},
        RefusalCase{"ResendWithinAMinute", [](auto& s, auto&) {
          // The earlier mail came from pre-register, not from this endpoint, so the waiting time
          // has to count mail sent by either of them.
          return s.post("/api/auth/resend-email-verification", {{"email", "halfway@example.com"}});
        }, 429, "请求过于频繁"},
        RefusalCase{"CompleteWithWrongCaptcha", [](auto& s, auto&) {
          auto [id, answer] = s.solvedCaptcha();
          // The address is unverified as well, yet the captcha text is expected: the captcha has
          // to be reported first.
          return s.post("/api/auth/complete-registration", {{"email", "halfway@example.com"}, {"nickname", "n"}, {"password", "pass-word"}, {"confirmPassword", "pass-word"}, {"captchaId", id}, {"captchaAnswer", "x"}});
        }, 400, "验证码"},
        RefusalCase{"CompleteBeforeVerification", [](auto& s, auto&) {
          // Captcha, nickname and matching passwords are all in order, which leaves the unverified
          // address as the reason.
          return s.post("/api/auth/complete-registration", withCaptcha(s, {{"email", "halfway@example.com"}, {"nickname", "n"}, {"password", "pass-word"}, {"confirmPassword", "pass-word"}}));
        }, 400, ""},
        RefusalCase{"CompleteWithShortPassword", [](auto& s, auto&) {
          return s.post("/api/auth/complete-registration", withCaptcha(s, {{"email", "halfway@example.com"}, {"nickname", "n"}, {"password", "12345"}, {"confirmPassword", "12345"}}));
        }, 400, ""},
        RefusalCase{"CodeOfFiveDigits", [](auto& s, auto& o) {
          return s.post("/api/auth/login-with-code", {{"email", o.email}, {"code", "12345"}});
        }, 400, ""},
        RefusalCase{"CodeNeverSent", [](auto& s, auto&) {
          // Six digits have the right form, unlike the case above, so this reaches the question of
          // whether a code was sent to the address.
          return s.post("/api/auth/login-with-code", {{"email", "silent@example.com"}, {"code", "123456"}});
        }, 400, ""},
        RefusalCase{"ForgotUnknownAddress", [](auto& s, auto&) {
          return s.post("/api/auth/forgot-password", {{"email", "ghost@example.com"}});
        }, 404, ""},
        RefusalCase{"ResetUnknownLink", [](auto& s, auto&) {
          // An unknown reset token gives 404, whereas an unknown verification token above gives
          // 400. A missing token gives 400 in both places.
          return s.post("/api/auth/reset-password", {{"token", "feedface"}, {"newPassword", "new-pass"}, {"confirmPassword", "new-pass"}});
        }, 404, ""},
        RefusalCase{"ResetWithoutToken", [](auto& s, auto&) {
          return s.post("/api/auth/reset-password", {{"newPassword", "new-pass"}, {"confirmPassword", "new-pass"}});
        }, 400, ""},
        RefusalCase{"MeWithoutToken", [](auto& s, auto&) { return s.get("/api/auth/me"); }, 401, ""},
        RefusalCase{"MeWithUnknownToken", [](auto& s, auto&) { return s.get("/api/auth/me", std::string(64, 'a')); }, 401, ""},
        RefusalCase{"PasswordChangeWithWrongCurrent", [](auto& s, auto& o) {
          // The session token is valid, so a wrong current password answers 400 and not the 401
          // used for a missing or unknown token.
          return s.put("/api/auth/password", {{"currentPassword", "wrong-one"}, {"newPassword", "next-pass"}, {"confirmPassword", "next-pass"}}, o.token);
        }, 400, ""},
        RefusalCase{"PasswordChangeMismatch", [](auto& s, auto& o) {
          // The current password is right and the new ones differ in their last letter, so the
          // mismatch is what gets refused.
          return s.put("/api/auth/password", {{"currentPassword", o.password}, {"newPassword", "next-pass"}, {"confirmPassword", "next-pasz"}}, o.token);
        }, 400, ""},
        RefusalCase{"SetPasswordWhenOneExists", [](auto& s, auto& o) {
          // The owner signed up with a password. This endpoint takes no current password, so it
          // must not replace an existing one.
          return s.post("/api/auth/set-password", {{"password", "next-pass"}, {"confirmPassword", "next-pass"}}, o.token);
        }, 400, ""},
        RefusalCase{"DeleteAccountWithOtherAddress", [](auto& s, auto& o) {
          // The address in the body has to be the caller's own. The refusal also keeps the shared
          // account alive for the other cases.
          return s.del("/api/auth/delete-account", {{"email", "someone@example.com"}}, o.token);
        }, 400, ""},
        RefusalCase{"EmptyNickname", [](auto& s, auto& o) {
          // Three spaces are not an empty string, so the name has to be trimmed before it is
          // checked.
          return s.put("/api/auth/profile", {{"nickname", "   "}}, o.token);
        }, 400, ""},
        RefusalCase{"TagWithHash", [](auto& s, auto& o) {
          return s.post("/api/users/tags", {{"tagName", "a/#b"}}, o.token);
        }, 400, ""},
        RefusalCase{"UploadThatIsNoPicture", [](auto& s, auto& o) {
          // The file name and declared type both claim a PNG, but the content is markup. The
          // refusal must therefore rest on the bytes.
          return s.upload("/api/upload/image", {{"image", "<svg onload=alert(1)>", "x.png", "image/png"}}, o.token);
        }, 400, ""},
        RefusalCase{"UploadWithoutFile", [](auto& s, auto& o) {
          // The form holds a plain field and no part called "image", so the request is well formed
          // but carries no picture.
          return s.upload("/api/upload/image", {{"note", "hi", "", ""}}, o.token);
        }, 400, ""},
        RefusalCase{"WeChatUnbind", [](auto& s, auto& o) {
          return s.post("/api/auth/wechat/unbind", Json::object(), o.token);
        }, 501, "微信"},
        RefusalCase{"UnknownEndpoint", [](auto& s, auto&) { return s.get("/api/no/such/thing"); }, 404, ""}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

}  // namespace
}  // namespace velmoria::testing
