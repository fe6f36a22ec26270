// The service run for several people, tried as an attacker would: taking over
// a registration, crashing it with one request, driving it from other sites,
// keeping sessions alive, guessing secrets, making it hold large bodies, and
// reading its files. Each attack fails; the honest flow beside it still works.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "accounts/sign_in_limits.h"
#include "support/service_fixture.h"
#include "util/crypto.h"

namespace velmoria::testing {
namespace {

namespace fs = std::filesystem;

// Gives the nine permission bits, or 0 when the path cannot be read, so a missing file fails a
// comparison with 0600 or 0700 instead of passing unnoticed.
unsigned modeOf(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

// Sends only the request head and waits for the service's answer: a refusal
// that comes back proves the body was never waited for.
std::string answerToHeadOnly(int port, const std::string& head) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    // An empty reply makes the caller's comparison of the status line fail with a readable
    // message.
    return "";
  }
  ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
  std::string reply;
  char buf[4096];
  pollfd p{fd, POLLIN, 0};
  // Each wait lasts at most five seconds. A service that sat waiting for the body would send
  // nothing, and the test would fail on the empty reply instead of hanging.
  while (::poll(&p, 1, 5000) > 0) {
    auto n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    reply.append(buf, static_cast<std::size_t>(n));
    // The service may keep the connection open, so the loop cannot count on recv returning 0. The
    // end of the headers together with a closing brace marks the short JSON answer as arrived.
    if (reply.find("\r\n\r\n") != std::string::npos && reply.find("}") != std::string::npos) break;
  }
  ::close(fd);
  return reply;
}

// Solves a new captcha on each call, because one captcha serves a single request. An empty ticket
// leaves the field out of the body, which tests a missing ticket and not an empty one.
Json registration(RunningService& s, const std::string& email, const std::string& password,
                  const std::string& ticket) {
  auto [captchaId, answer] = s.solvedCaptcha();
  Json body = {{"email", email},           {"nickname", "n"},       {"password", password},
               {"confirmPassword", password}, {"captchaId", captchaId}, {"captchaAnswer", answer}};
  if (!ticket.empty()) body["registrationTicket"] = ticket;
  return body;
}

bool verifiedFor(RunningService& s, const std::string& email, const std::string& ticket) {
  auto r = s.get("/api/auth/check-email-verification?email=" + email + "&ticket=" + ticket);
  // The status is tested first, so an error reply without the data field gives false before the
  // body is looked into.
  return r.status == 200 && r.body["data"]["emailVerified"].get<bool>();
}

// GoogleTest builds a new fixture object for each test, so each one talks to a RunningService of
// its own.
class AccountAbuseTest : public ::testing::Test {
 protected:
  RunningService service;
};

TEST_F(AccountAbuseTest, AnOpenedLinkLetsOnlyTheAskerOrTheLinkHolderFinishTheRegistration) {
  const std::string email = "owner@example.com";
  auto pre = service.post("/api/auth/pre-register", {{"email", email}});
  ASSERT_EQ(pre.status, 200) << pre.raw;
  auto ticket = pre.body["data"]["registrationTicket"].get<std::string>();
  ASSERT_EQ(ticket.size(), 64u);
  // The owner opens the link somewhere else (a phone, another browser).
  auto link = linkParameter(service.lastMailTo(email)->text, "token");
  // From here on the address is verified, so the refusals below depend on the ticket alone and not
  // on an unopened link.
  ASSERT_EQ(service.get("/api/auth/verify-email?token=" + link).status, 200);

  // The attacker watches the address and tries to finish first.
  EXPECT_FALSE(verifiedFor(service, email, "")) << "the public check tells strangers nothing";
  EXPECT_FALSE(verifiedFor(service, email, std::string(64, 'a')));
  // Three wrong tickets: none at all, one with the length of a real ticket, and one that is too
  // short. A check of the length alone would let the second through.
  for (const std::string& forged : {std::string(), std::string(64, '0'), std::string("x")}) {
    auto r = service.post("/api/auth/complete-registration", registration(service, email, "attacker-pw", forged));
    EXPECT_EQ(r.status, 400) << r.raw;
    EXPECT_EQ(r.code(), "EMAIL_NOT_VERIFIED");
  }

  // The owner's wizard, which asked for the mail, sees the address verified and finishes.
  EXPECT_TRUE(verifiedFor(service, email, ticket));
  auto done = service.post("/api/auth/complete-registration", registration(service, email, "owner-pass", ticket));
  ASSERT_EQ(done.status, 200) << done.raw;
  EXPECT_FALSE(service.passwordLogin(email, "owner-pass").empty());
  // The refused attempts carried this password, so it must not have been stored by one of them.
  EXPECT_TRUE(service.passwordLogin(email, "attacker-pw").empty());
}

// The ticket in the pre-register answer is never read here. The token from the mailed link takes
// its place, both in the check and in the finishing request.
TEST_F(AccountAbuseTest, WhoeverOpensTheLinkMayFinishWithItsToken) {
  const std::string email = "phone@example.com";
  ASSERT_EQ(service.post("/api/auth/pre-register", {{"email", email}}).status, 200);
  auto link = linkParameter(service.lastMailTo(email)->text, "token");
  ASSERT_EQ(service.get("/api/auth/verify-email?token=" + link).status, 200);
  EXPECT_TRUE(verifiedFor(service, email, link));
  auto done = service.post("/api/auth/complete-registration", registration(service, email, "phone-pass", link));
  EXPECT_EQ(done.status, 200) << done.raw;
}

TEST_F(AccountAbuseTest, ANewMailAndTimeEndTheVerifiedState) {
  const std::string email = "late@example.com";
  auto first = service.post("/api/auth/pre-register", {{"email", email}});
  auto oldTicket = first.body["data"]["registrationTicket"].get<std::string>();
  auto oldLink = linkParameter(service.lastMailTo(email)->text, "token");
  ASSERT_EQ(service.get("/api/auth/verify-email?token=" + oldLink).status, 200);
  // Shows that the old ticket did work, which gives the later refusals of the same ticket their
  // meaning.
  ASSERT_TRUE(verifiedFor(service, email, oldTicket));

  // A minute later someone starts the registration again: the address is
  // unverified again and the old ticket and link no longer count.
  service.execSql("UPDATE pending_registrations SET sent_at = sent_at - 61000");
  // The stored send time was moved back by 61,000 ms, one second more than the minute, so the test
  // need not sleep before asking for a second mail.
  auto resent = service.post("/api/auth/pre-register", {{"email", email}});
  ASSERT_EQ(resent.status, 200) << resent.raw;
  auto newTicket = resent.body["data"]["registrationTicket"].get<std::string>();
  EXPECT_NE(newTicket, oldTicket);
  // The new ticket is valid but its link has not been opened yet, so neither ticket counts as
  // verified at this point.
  EXPECT_FALSE(verifiedFor(service, email, newTicket));
  EXPECT_FALSE(verifiedFor(service, email, oldTicket));
  EXPECT_EQ(service.get("/api/auth/verify-email?token=" + oldLink).status, 400);

  auto newLink = linkParameter(service.lastMailTo(email)->text, "token");
  ASSERT_EQ(service.get("/api/auth/verify-email?token=" + newLink).status, 200);
  // Opening the new link verifies the new ticket only; the old one must not come back to life with
  // the address.
  EXPECT_FALSE(verifiedFor(service, email, oldTicket));
  ASSERT_TRUE(verifiedFor(service, email, newTicket));

  // Half an hour after the link was opened the verified state has run out.
  service.execSql("UPDATE pending_registrations SET verified_at = verified_at - 31 * 60000");
  EXPECT_FALSE(verifiedFor(service, email, newTicket));
  // The time was moved by 31 minutes, one past the limit. Finishing the registration has to check
  // the expiry itself and may not leave that to the check route.
  auto r = service.post("/api/auth/complete-registration", registration(service, email, "late-pass", newTicket));
  EXPECT_EQ(r.status, 400) << r.raw;
}

TEST_F(AccountAbuseTest, DeeplyNestedBodiesAreRefusedAndTheServiceStaysUp) {
  auto account = service.signUp("deep@example.com");
  // 100,000 levels where the route takes 200 KB; under 64 KB elsewhere.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The sizes are chosen so that depth and not length causes the refusal: this body has 200,013
  // bytes, and smallDeep below has 60,010, under 64 KB. A body over a limit would be answered with
  // 413 and prove nothing about nesting.
  const std::string deepObject = "{\"settings\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  const std::string smallDeep = "{\"title\":" + std::string(30000, '{') + std::string(30000, '}') + "}";
  struct Case {
    std::string method;
    std::string path;
    std::string body;
  };
  for (const auto& c : std::vector<Case>{{"PUT", "/api/auth/profile", deep},
                                         {"PUT", "/api/auth/profile", deepObject},
                                         {"POST", "/api/records/batch", deep},
                                         {"POST", "/api/auth/login", smallDeep},
                                         {"POST", "/api/todos", smallDeep}}) {
    // The body goes out as raw text, so the nesting reaches the service exactly as written here.
    // The token is sent to routes that need no session as well, which keeps the loop uniform.
    auto r = service.request(c.method, c.path, c.body, {{"Authorization", "Bearer " + account.token}});
    EXPECT_EQ(r.status, 400) << c.method << " " << c.path << ": " << r.raw;
    EXPECT_EQ(r.body["success"], false);
  }
  // Brackets inside strings are text, not nesting; and ordinary depth is fine.
  Json nested = "leaf";
  // Wraps the leaf in 60 objects. With the settings object and the body around them the request is
  // 62 levels deep, which must still parse.
  for (int i = 0; i < 60; ++i) nested = Json{{"n", nested}};
  auto ok = service.put("/api/auth/profile",
                        {{"nickname", std::string(200, '[')}, {"settings", {{"deep", nested}}}}, account.token);
  // The route may still refuse this profile for reasons of its own, such as the long nickname. The
  // test claims only that the body was parsed and that nothing crashed.
  EXPECT_NE(ok.status, 500);
  EXPECT_NE(ok.code(), "INVALID_JSON") << ok.raw;
  // A last ordinary request with the same session shows that the service is still running after
  // all the deep bodies.
  EXPECT_EQ(service.get("/api/auth/me", account.token).status, 200);
}

TEST_F(AccountAbuseTest, ChangesFromForeignSitesAndForeignHostNamesAreRefused) {
  // Counted before the requests and compared afterwards, so the check does not depend on how many
  // mails exist at the start.
  const auto mailsBefore = service.mails().size();
  struct Case {
    std::string name;
    httplib::Headers headers;
    std::string contentType;
    int status;
  };
  const std::string body = R"({"email":"victim@example.com"})";
  // A foreign or opaque origin and a foreign host name give 403, and a body type other than JSON
  // gives 415. The first case breaks both rules and expects 403, so the origin is judged before
  // the type.
  for (const auto& c : std::vector<Case>{
           {"plain-text form post from another site", {{"Origin", "http://evil.example"}}, "text/plain", 403},
           {"json from another site", {{"Origin", "http://evil.example"}}, "application/json", 403},
           {"opaque origin", {{"Origin", "null"}}, "application/json", 403},
           {"plain text without an origin", {}, "text/plain", 415},
           {"form encoding", {}, "application/x-www-form-urlencoded", 415},
           {"rebinding host name", {{"Host", "evil.example:3000"}}, "application/json", 403},
       }) {
    auto r = service.request("POST", "/api/auth/send-login-code", body, c.headers, c.contentType);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.raw;
    EXPECT_EQ(r.body["success"], false) << c.name;
  }
  EXPECT_EQ(service.mails().size(), mailsBefore) << "no refused request sent a mail";

  // Reads through a rebound name are refused too; loopback names and literals are not.
  EXPECT_EQ(service.request("GET", "/api/health", "", {{"Host", "attacker.example"}}).status, 403);
  // Covers the forms a local client may send: an IPv4 literal, a name, an IPv6 literal in brackets
  // with a port, and a name below localhost without one.
  for (const std::string host : {"127.0.0.1:3000", "localhost:3000", "[::1]:3000", "velmoria.localhost"}) {
    EXPECT_EQ(service.request("GET", "/api/health", "", {{"Host", host}}).status, 200) << host;
  }
  // The desktop pages' origin may send changes.
  auto fromApp = service.request("POST", "/api/auth/send-login-code", body,
                                 {{"Origin", "http://velmoria.localhost"}});
  // The body is the same as in the refused cases, so those refusals came from the headers and not
  // from the content.
  EXPECT_EQ(fromApp.status, 200) << fromApp.raw;
}

// Stands outside the fixture because the allowed names must be in the configuration when the
// service is built.
TEST(AccountAbuseHosts, AConfiguredNameIsAnswered) {
  service::ServiceConfig config;
  config.allowedHosts = {"time.team.example"};
  RunningService service(config);
  EXPECT_EQ(service.request("GET", "/api/health", "", {{"Host", "time.team.example"}}).status, 200);
  // The name is compared without regard to case, and the port is ignored.
  EXPECT_EQ(service.request("GET", "/api/health", "", {{"Host", "Time.Team.Example:8080"}}).status, 200);
  // A name that shares the parent domain is still refused: the match is on the whole name, not on
  // its ending.
  EXPECT_EQ(service.request("GET", "/api/health", "", {{"Host", "other.team.example"}}).status, 403);
}

TEST_F(AccountAbuseTest, ChangingOrSettingAPasswordEndsEveryOtherSession) {
  auto account = service.signUp("sessions@example.com", "first-pass");
  // The account now has three sessions: the one from signing up, this one, which will change the
  // password, and a third that must end with the change.
  auto laptop = service.passwordLogin(account.email, "first-pass");
  auto stolen = service.passwordLogin(account.email, "first-pass");
  ASSERT_FALSE(stolen.empty());
  auto changed = service.put("/api/auth/password",
                             {{"currentPassword", "first-pass"}, {"newPassword", "second-pass"}, {"confirmPassword", "second-pass"}},
                             laptop);
  ASSERT_EQ(changed.status, 200) << changed.raw;
  EXPECT_EQ(service.get("/api/auth/me", laptop).status, 200) << "the session that changed it stays";
  EXPECT_EQ(service.get("/api/auth/me", stolen).status, 401);
  // The session from signing up ends as well, although it is older than the other two and belongs
  // to the same person.
  EXPECT_EQ(service.get("/api/auth/me", account.token).status, 401);

  // A first password after code sign-ins ends the other code sessions too.
  const std::string email = "codes@example.com";
  // Signs in with a mailed code and returns the token. Moving the creation times back by 61
  // seconds lets the second call ask for a new code without waiting a minute.
  auto codeSession = [&] {
    service.execSql("UPDATE one_time_secrets SET created_at = created_at - 61000");
    EXPECT_EQ(service.post("/api/auth/send-login-code", {{"email", email}}).status, 200);
    auto code = mailedCode(service.lastMailTo(email)->text);
    auto r = service.post("/api/auth/login-with-code", {{"email", email}, {"code", code}});
    return r.body["data"]["token"].get<std::string>();
  };
  auto first = codeSession();
  auto second = codeSession();
  ASSERT_EQ(service.get("/api/auth/me", first).status, 200);
  // This account came into being through codes and has no password, so the request names no
  // current one. The session that sets the password is the second, and the first must end.
  auto set = service.post("/api/auth/set-password", {{"password", "new-pass"}, {"confirmPassword", "new-pass"}}, second);
  ASSERT_EQ(set.status, 200) << set.raw;
  EXPECT_EQ(service.get("/api/auth/me", second).status, 200);
  EXPECT_EQ(service.get("/api/auth/me", first).status, 401);
}

TEST_F(AccountAbuseTest, SignOutEndsTheSessionAndExpiredSessionsAreSwept) {
  auto account = service.signUp("sweep@example.com", "sweep-pass");
  auto other = service.passwordLogin(account.email, "sweep-pass");
  ASSERT_EQ(service.post("/api/auth/logout", Json::object(), account.token).status, 200);
  EXPECT_EQ(service.get("/api/auth/me", account.token).status, 401);
  // Signing out ends one session only; the other session of the same account goes on.
  EXPECT_EQ(service.get("/api/auth/me", other).status, 200);

  service.execSql("UPDATE sessions SET expires_at = 1");
  EXPECT_EQ(service.get("/api/auth/me", other).status, 401);
  // Signing out removed the row of the first session. The expired one is refused but still stored,
  // because a refused request does not delete it.
  EXPECT_EQ(service.sqlText("SELECT COUNT(*) FROM sessions"), "1");
  ASSERT_FALSE(service.passwordLogin(account.email, "sweep-pass").empty());
  // The new sign-in adds a row and sweeps the expired one, so the count stays at 1. Without the
  // sweep it would be 2.
  EXPECT_EQ(service.sqlText("SELECT COUNT(*) FROM sessions"), "1") << "the expired row went";
}

TEST(SignInDelays, GrowAfterTheFreeFailuresUpToAQuarterOfAnHour) {
  struct Case {
    int failures;
    std::int64_t seconds;
  };
  // With five free failures the wait doubles from the sixth on: 6 gives 1 second, 7 gives 2, 8
  // gives 4 and 14 gives 256. At 16 the doubling would reach 1024 and is held at 900. The 500
  // checks that a huge count stays at the cap and does not overflow.
  for (auto c : std::vector<Case>{{0, 0}, {5, 0}, {6, 1}, {7, 2}, {8, 4}, {14, 256}, {16, 900}, {500, 900}}) {
    EXPECT_EQ(service::accounts::delayAfter(c.failures, 5), c.seconds) << c.failures;
  }
}

TEST_F(AccountAbuseTest, FailedPasswordsMakeTheNextAttemptWaitEvenWhenItIsRight) {
  auto account = service.signUp("guess@example.com", "right-pass");
  // Five failures are free and the sixth starts the wait. All six must still be answered with 401,
  // each with a captcha of its own.
  for (int i = 0; i < 6; ++i) {
    auto [id, answer] = service.solvedCaptcha();
    auto r = service.post("/api/auth/login",
                          {{"email", account.email}, {"password", "wrong-" + std::to_string(i)}, {"captchaId", id}, {"captchaAnswer", answer}});
    ASSERT_EQ(r.status, 401) << i << ": " << r.raw;
  }
  auto [id, answer] = service.solvedCaptcha();
  auto blocked = service.post("/api/auth/login",
                              {{"email", account.email}, {"password", "right-pass"}, {"captchaId", id}, {"captchaAnswer", answer}});
  // The password is right and the captcha is fresh, so only the wait can be the reason. Were the
  // right password let through, the different answer would tell a guesser that it had been found.
  EXPECT_EQ(blocked.status, 429) << blocked.raw;
  EXPECT_NE(blocked.message().find("秒后再试"), std::string::npos) << blocked.message();
  // Both fields carry the same text, so a client may read either one.
  EXPECT_EQ(blocked.body["error"], blocked.body["message"]);

  // Another account from the same address is not held up by it.
  auto bystander = service.signUp("bystander@example.com", "own-pass");
  EXPECT_FALSE(service.passwordLogin(bystander.email, "own-pass").empty());

  // Once the wait is over the right password signs in and clears the count.
  service.execSql("UPDATE sign_in_failures SET last_failure_at = last_failure_at - 10000");
  // The last failure now lies ten seconds further back, well past the wait of one second that six
  // failures bring.
  EXPECT_FALSE(service.passwordLogin(account.email, "right-pass").empty());
  // Counts just the subjects that begin with "password:", so rows kept under other kinds of
  // subject do not disturb the check.
  EXPECT_EQ(service.sqlText("SELECT COUNT(*) FROM sign_in_failures WHERE subject LIKE 'password:%'"), "0");
}

TEST_F(AccountAbuseTest, OneAddressGuessingAcrossManyAccountsIsHeldUp) {
  int refused = 0;
  // The account name changes each time, so no single account reaches its own limit and only the
  // count for the shared address grows. The loop stops at the first refusal, or after 40 attempts
  // if there is none.
  for (int i = 0; i < 40 && refused == 0; ++i) {
    auto [id, answer] = service.solvedCaptcha();
    auto r = service.post("/api/auth/login", {{"email", "nobody" + std::to_string(i) + "@example.com"},
                                              {"password", "guess-pass"}, {"captchaId", id}, {"captchaAnswer", answer}});
    // i counts from 0, so it equals the number of attempts let through before the refusal.
    if (r.status == 429) refused = i;
  }
  // If nothing was refused, the value is still 0 and fails here. Together with the next check it
  // allows 26 to 32 attempts before the refusal.
  EXPECT_GT(refused, 25) << "a shared address has room for honest mistakes";
  EXPECT_LE(refused, 32);
}

TEST_F(AccountAbuseTest, WrongCodesAcrossFreshCodesAreHeldUp) {
  const std::string email = "coder@example.com";
  int refused = 0;
  for (int round = 0; round < 3 && refused == 0; ++round) {
    // Makes the last code look older than a minute, so each round can request a new one. The count
    // of wrong tries has to survive that change of code.
    service.execSql("UPDATE one_time_secrets SET created_at = created_at - 61000");
    ASSERT_EQ(service.post("/api/auth/send-login-code", {{"email", email}}).status, 200);
    for (int i = 0; i < 5; ++i) {
      auto r = service.post("/api/auth/login-with-code", {{"email", email}, {"code", "00000" + std::to_string(i)}});
      // The error code is checked along with the status, so that a 429 given for some other reason
      // is not taken for this limit.
      if (r.status == 429 && r.code() == "TOO_MANY_ATTEMPTS") {
        // Numbers the attempts from 1 across the rounds: round 1 with i = 1 gives 1 * 5 + 1 + 1 =
        // 7.
        refused = round * 5 + i + 1;
        break;
      }
    }
  }
  EXPECT_EQ(refused, 7) << "six wrong codes, then a wait, whatever code is current";
}

TEST_F(AccountAbuseTest, ACaptchaIsSpentOnceEvenByParallelRequests) {
  service.signUp("race@example.com", "race-pass");
  // All eight threads send this one captcha with its right answer, so the first to spend it should
  // be the only one to get past it.
  auto [id, answer] = service.solvedCaptcha();
  std::atomic<int> pastCaptcha{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    // i is copied because the loop goes on changing it while the thread runs. The rest is captured
    // by reference and stays alive until the joins below.
    threads.emplace_back([&, i] {
      auto r = service.post("/api/auth/login", {{"email", "race@example.com"}, {"password", "wrong-" + std::to_string(i)},
                                                {"captchaId", id}, {"captchaAnswer", answer}});
      // The refusal of a spent captcha mentions 验证码. Any other message means that the request got
      // as far as the password, which is wrong in all eight.
      if (r.message().find("验证码") == std::string::npos) ++pastCaptcha;
    });
  }
  // The joins come before the counter is read, so that every answer has been counted.
  for (auto& t : threads) t.join();
  EXPECT_EQ(pastCaptcha.load(), 1);
}

TEST_F(AccountAbuseTest, StoredCodesCannotBeReadBackByTryingEveryCode) {
  const std::string email = "digest@example.com";
  ASSERT_EQ(service.post("/api/auth/send-login-code", {{"email", email}}).status, 200);
  auto code = mailedCode(service.lastMailTo(email)->text);
  auto stored = service.sqlText("SELECT secret_hash FROM one_time_secrets WHERE purpose = 'login_code'");
  // 64 hexadecimal characters are the length of a SHA-256 digest, so the code is not stored as
  // plain text.
  ASSERT_EQ(stored.size(), 64u);
  // A login code has so few possible values that a plain hash could be matched by trying them all.
  // The stored value must therefore differ from the hash of the code, with or without the address.
  EXPECT_NE(stored, service::util::sha256Hex(email + ":" + code));
  EXPECT_NE(stored, service::util::sha256Hex(code));
  // The key is outside the database, readable by the service's account only.
  EXPECT_EQ(modeOf(service.dataDir() / "service.key"), 0600u);
  // The code from the mail still signs in, so the stored form can be checked by the service that
  // holds the key.
  EXPECT_EQ(service.post("/api/auth/login-with-code", {{"email", email}, {"code", code}}).status, 200);
}

TEST_F(AccountAbuseTest, LargeBodiesAreRefusedFromTheirHeadersBeforeBeingRead) {
  // The cases that expect 413 on an upload need a real session, since without one the answer is
  // 401 before the size matters.
  auto account = service.signUp("upload@example.com");
  struct Case {
    std::string name;
    std::string head;
    std::string status;
  };
  const std::string host = "Host: 127.0.0.1\r\nContent-Type: application/json\r\n";
  // Each head announces a body that is never sent. The two uploads without a valid session also
  // exceed the size limit and still expect 401, so the session is checked first. The picture sizes
  // lie just above their limits: 20,000,000 bytes against 10 MB, and 60,000,000 against 50 MiB,
  // which is 52,428,800.
  for (const auto& c : std::vector<Case>{
           {"sign-in over its limit", "POST /api/auth/login HTTP/1.1\r\n" + host + "Content-Length: 10000000\r\n\r\n", "413"},
           {"upload without a session", "POST /api/upload/images HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=x\r\nContent-Length: 80000000\r\n\r\n", "401"},
           {"upload with a forged session", "POST /api/upload/images HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer forged\r\nContent-Type: multipart/form-data; boundary=x\r\nContent-Length: 80000000\r\n\r\n", "401"},
           {"upload over its limit", "POST /api/upload/image HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + account.token + "\r\nContent-Type: multipart/form-data; boundary=x\r\nContent-Length: 80000000\r\n\r\n", "413"},
           {"a form's picture over its 10 MB", "POST /api/upload/image HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + account.token + "\r\nContent-Type: multipart/form-data; boundary=x\r\nContent-Length: 20000000\r\n\r\n", "413"},
           {"a moment's picture over its 50 MiB", "POST /api/upload/image?purpose=capture HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + account.token + "\r\nContent-Type: multipart/form-data; boundary=x\r\nContent-Length: 60000000\r\n\r\n", "413"},
           {"chunked body of unknown length", "POST /api/auth/login HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n", "411"},
       }) {
    auto reply = answerToHeadOnly(service.port(), c.head);
    // "HTTP/1.1 " has nine characters and the status three, which makes the twelve compared here.
    EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 " + c.status) << c.name << ": " << reply.substr(0, 200);
    EXPECT_NE(reply.find("\"success\":false"), std::string::npos) << c.name;
  }
  EXPECT_EQ(service.get("/api/auth/me", account.token).status, 200);
}

TEST_F(AccountAbuseTest, AFreshDataFolderIsPrivateFromItsFirstStart) {
  auto account = service.signUp("fresh-files@example.com");
  // The eight bytes of the PNG signature followed by 64 zero bytes, enough for the upload to be
  // accepted as a picture. It puts an uploaded file into the data folder, so the walk below covers
  // one.
  httplib::MultipartFormDataItems items{{"avatar", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0'), "a.png", "image/png"}};
  ASSERT_EQ(service.upload("/api/auth/avatar/upload", items, account.token).status, 200);
  for (const auto& entry : fs::recursive_directory_iterator(service.dataDir())) {
    // Folders need the execute bit for their owner to enter them, hence 0700 beside 0600 for
    // files.
    auto expected = entry.is_directory() ? 0700u : 0600u;
    EXPECT_EQ(modeOf(entry.path()), expected) << entry.path();
  }
}

TEST_F(AccountAbuseTest, TheDataFolderIsPrivateToTheServicesAccount) {
  auto account = service.signUp("files@example.com");
  httplib::MultipartFormDataItems items{{"avatar", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0'), "a.png", "image/png"}};
  service.upload("/api/auth/avatar/upload", items, account.token);
  // The service is stopped before the modes are loosened, so that it is the next start that has to
  // tighten them.
  service.stop();
  // A folder left by an older version with the usual modes.
  fs::permissions(service.dataDir(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
  for (const auto& entry : fs::recursive_directory_iterator(service.dataDir())) {
    fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
  }
  service.restart();
  // Makes the restarted service write to its database, so files created after the start are part
  // of the walk too.
  ASSERT_EQ(service.post("/api/auth/send-login-code", {{"email", "mail@example.com"}}).status, 200);

  // The folder itself is checked on its own, because the iterator yields only what lies inside it.
  EXPECT_EQ(modeOf(service.dataDir()), 0700u);
  for (const auto& entry : fs::recursive_directory_iterator(service.dataDir())) {
    auto expected = entry.is_directory() ? 0700u : 0600u;
    EXPECT_EQ(modeOf(entry.path()), expected) << entry.path();
  }
  if (!service.onPostgres()) {
    // With SQLite the write-ahead log lies beside the database while the service runs. Its
    // presence shows that the walk above had this file to check as well.
    EXPECT_TRUE(fs::exists(service.dataDir() / "velmoria.db-wal"));
  }
}

}  // namespace
}  // namespace velmoria::testing
