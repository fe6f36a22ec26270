// Passwords, tokens, codes and links never show up where they could leak:
// the log, error replies, or the database in clear.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

// Binary mode and one whole-stream copy keep NUL and other non-text bytes, so a search covers an
// entire SQLite file. A file that cannot be opened yields an empty string, not an error.
std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Everything the store keeps, as text: the SQLite file itself, or every row of
// every table on PostgreSQL.
std::string storeContents(const RunningService& service) {
  if (!service.onPostgres()) return readAll(service.dataDir() / "velmoria.db");
  std::string out;
  auto tables = service.sqlText(
      "SELECT string_agg(table_name, ',') FROM information_schema.tables WHERE table_schema = current_schema()");
  // Cuts one name per pass out of the comma-separated list. For "a,b" from goes 0, 2, 4, and 4 is
  // past the size of 3, so the loop ends after "b".
  std::size_t from = 0;
  while (from < tables.size()) {
    auto comma = tables.find(',', from);
    if (comma == std::string::npos) comma = tables.size();
    auto table = tables.substr(from, comma - from);
    // Casting the alias x to text renders whole rows, so no column needs naming. COALESCE turns
    // the NULL that string_agg gives for an empty table into "".
    out += service.sqlText("SELECT COALESCE(string_agg(x::text, ' '), '') FROM " + table + " x") + "\n";
    from = comma + 1;
  }
  return out;
}

// Secrets are collected while the account goes through its flows and are searched for in the log
// and the store only at the end, once the service has stopped.
TEST(SecretsTest, NoSecretReachesTheLogRepliesOrTheDatabaseInClear) {
  RunningService service;
  const std::string password = "Pa55-word-Zebra";
  auto account = service.signUp("secret@example.com", password);
  std::vector<std::string> secrets = {password, account.token};
  secrets.push_back(linkParameter(service.mails().front().text, "token"));

  // A failed sign-in must not echo the password or the captcha answer.
  auto [captchaId, answer] = service.solvedCaptcha();
  const std::string wrongPassword = "Wrong-Secret-42";
  auto failed = service.post("/api/auth/login", {{"email", account.email},
                                                 {"password", wrongPassword},
                                                 {"captchaId", captchaId},
                                                 {"captchaAnswer", answer}});
  EXPECT_EQ(failed.status, 401);
  EXPECT_EQ(failed.raw.find(wrongPassword), std::string::npos);
  EXPECT_EQ(failed.raw.find(captchaId), std::string::npos);
  secrets.push_back(wrongPassword);

  ASSERT_EQ(service.post("/api/auth/send-login-code", {{"email", account.email}}).status, 200);
  auto code = mailedCode(service.lastMailTo(account.email)->text);
  // The guess must differ from the real code, so 999998 is sent if the code happens to be 999999.
  // The login after it shows that one miss does not use the code up.
  auto wrongCode = service.post("/api/auth/login-with-code", {{"email", account.email}, {"code", code == "999999" ? "999998" : "999999"}});
  EXPECT_EQ(wrongCode.raw.find(code), std::string::npos);
  auto codeLogin = service.post("/api/auth/login-with-code", {{"email", account.email}, {"code", code}});
  ASSERT_EQ(codeLogin.status, 200);
  secrets.push_back(codeLogin.body["data"]["token"].get<std::string>());

  ASSERT_EQ(service.post("/api/auth/forgot-password", {{"email", account.email}}).status, 200);
  auto resetToken = linkParameter(service.lastMailTo(account.email)->text, "token");
  secrets.push_back(resetToken);
  // The token is genuine and only the two passwords disagree, so the 400 comes from a request full
  // of real secrets.
  auto badReset = service.post("/api/auth/reset-password", {{"token", resetToken}, {"newPassword", "New-Secret-77"}, {"confirmPassword", "New-Secret-78"}});
  EXPECT_EQ(badReset.status, 400);
  // The shared prefix lets one search cover both passwords, ending in 77 and 78.
  EXPECT_EQ(badReset.raw.find("New-Secret-7"), std::string::npos);
  EXPECT_EQ(badReset.raw.find(resetToken), std::string::npos);
  secrets.push_back("New-Secret-77");

  // Query strings carry tokens too.
  service.get("/api/auth/verify-email?token=" + resetToken);
  auto wrongChange = service.put("/api/auth/password", {{"currentPassword", "Guess-Secret-1"}, {"newPassword", "Next-Secret-2"}, {"confirmPassword", "Next-Secret-2"}}, account.token);
  EXPECT_EQ(wrongChange.status, 400);
  EXPECT_EQ(wrongChange.raw.find("Guess-Secret-1"), std::string::npos);
  secrets.push_back("Guess-Secret-1");

  service.stop();  // flushes the log and folds the write-ahead log into the file
  auto log = service.log();
  // Without a line known to be present, the searches below would also pass on an empty or unread
  // log.
  ASSERT_NE(log.find("POST /api/auth/login 401"), std::string::npos) << "requests are logged";
  auto database = storeContents(service);
  // Guards the searches the same way: nothing can be found in an empty string.
  ASSERT_FALSE(database.empty());
  for (const auto& secret : secrets) {
    EXPECT_EQ(log.find(secret), std::string::npos) << "log holds " << secret;
    EXPECT_EQ(database.find(secret), std::string::npos) << "database holds " << secret;
  }
  // The code is not in secrets, so it is looked for in the log but not in the database.
  EXPECT_EQ(log.find(code), std::string::npos);
  // The fixture sends tokens as "Authorization: Bearer ...", so this word in the log would mean a
  // header was written out.
  EXPECT_EQ(log.find("Bearer"), std::string::npos);
}

}  // namespace
}  // namespace velmoria::testing
