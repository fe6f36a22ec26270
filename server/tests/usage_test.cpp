// The activity log and product events: what is stored, what is refused, and
// that a flood from one client is limited, against a real running service.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

// The number n becomes the end of the id: event(1) ends in 100000000001. The same n therefore
// gives the same id, which the resend test relies on. The context key `extra` is there to be
// dropped by the service.
Json event(int n, const std::string& name = "landing_view") {
  return {{"eventId", "00000000-0000-4000-8000-" + std::to_string(100000000000 + n)},
          {"eventName", name},
          {"visitorId", "visitor-1"},
          {"sessionId", "session-1"},
          {"context", {{"pagePath", "/"}, {"utmSource", "newsletter"}, {"extra", "dropped"}}},
          {"properties", {{"mode", "register"}}}};
}

// Event numbers run from `from` to from + count - 1, so batch(1, 3) holds 1, 2 and 3. Tests that
// share a service use separate ranges, because an id that was already stored is not accepted
// again.
Json batch(int from, int count) {
  Json events = Json::array();
  for (int i = 0; i < count; ++i)
    events.push_back(event(from + i));
  return {{"events", events}};
}

// The tests share one running service, so rows written by one test are still there in the next.
// They count by their own account id or compare with a count taken beforehand. The `identified =
// 1` count works only while a single test of this suite sends events with a token.
class UsageApi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { service_ = new RunningService(); }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }
  // The static counter gives each call a new address, so no two callers share an account and
  // activity counts by user id start at zero.
  static Account newAccount() {
    static int counter = 0;
    return service_->signUp("usage-user-" + std::to_string(++counter) + "@example.com");
  }
  // The default condition is true for each row, so leaving it out counts the whole table. The
  // result is text, hence the comparisons with "2" and the std::stoi calls.
  static std::string count(const std::string& table, const std::string& where = "1 = 1") {
    return service_->sqlText("SELECT COUNT(*) FROM " + table + " WHERE " + where);
  }
  static RunningService* service_;
};

RunningService* UsageApi::service_ = nullptr;

TEST_F(UsageApi, ActivitiesAreStoredWithoutWhatNamesThePerson) {
  auto account = newAccount();
  auto r = service_->post("/api/activity/log",
                          {{"activity_type", "login"}, {"activity_detail", {{"email", account.email}}}},
                          account.token);
  ASSERT_EQ(r.status, 200) << r.raw;
  EXPECT_EQ(r.body["success"], true);
  // The second address sits one level down under `Email` with a capital, so the removal has to
  // look into nested objects and ignore case. Its neighbour `kept` shows that only the naming key
  // goes, not the object around it.
  r = service_->post("/api/activity/log",
                     {{"activity_type", "feature_usage"},
                      {"activity_detail",
                       {{"featureKey", "app_theme_preference"},
                        {"action", "select"},
                        {"nested", {{"Email", "x@example.com"}, {"kept", 1}}}}}},
                     account.token);
  ASSERT_EQ(r.status, 200) << r.raw;
  auto user = std::to_string(account.id);
  EXPECT_EQ(count("usage_activities", "user_id = " + user), "2");
  // The address was the only key of this detail, so an empty object must remain.
  EXPECT_EQ(service_->sqlText("SELECT detail FROM usage_activities WHERE user_id = " + user +
                              " AND activity_type = 'login'"),
            "{}");
  // Parsed before comparing, so key order and spacing in the stored text do not matter.
  auto detail = Json::parse(service_->sqlText(
      "SELECT detail FROM usage_activities WHERE activity_type = 'feature_usage' AND user_id = " +
      user));
  EXPECT_EQ(detail["featureKey"], "app_theme_preference");
  EXPECT_EQ(detail["nested"], Json({{"kept", 1}}));
  // Dropping the address from the row is not enough: it must not reach the service's log either.
  EXPECT_EQ(service_->log().find(account.email), std::string::npos);
  EXPECT_EQ(service_->log().find("x@example.com"), std::string::npos);
}

TEST_F(UsageApi, ActivitiesThatAreMalformedOrTooLargeAreRefusedWithAnEnvelope) {
  auto account = newAccount();
  // Malformed bodies must give 400 and oversized ones 413. The last two are well formed apart from
  // their size, so 413 can only come from the length of the note.
  const std::vector<std::pair<Json, int>> cases = {
      {{{"activity_detail", Json::object()}}, 400},
      {{{"activity_type", "Login Now"}}, 400},
      {{{"activity_type", 7}}, 400},
      {{{"activity_type", "login"}, {"activity_detail", "text"}}, 400},
      {{{"activity_type", "login"}, {"activity_detail", {{"note", std::string(5000, 'a')}}}}, 413},
      {{{"activity_type", "login"}, {"activity_detail", {{"note", std::string(9000, 'a')}}}}, 413},
  };
  for (const auto& [body, status] : cases) {
    auto r = service_->post("/api/activity/log", body, account.token);
    // Only the first 80 characters are printed, so a failing size case does not fill the output
    // with 9000 letters.
    EXPECT_EQ(r.status, status) << body.dump().substr(0, 80);
    EXPECT_EQ(r.body["success"], false);
    EXPECT_FALSE(r.message().empty());
  }
  // Sent raw because a Json value cannot hold broken text.
  EXPECT_EQ(service_->postRaw("/api/activity/log", "{not json", account.token).status, 400);
  // The body is valid here, so only the missing token can cause the refusal.
  EXPECT_EQ(service_->post("/api/activity/log", {{"activity_type", "login"}}).status, 401);
  // The account is new, so a zero count shows that none of the refused requests above left a row.
  EXPECT_EQ(count("usage_activities", "user_id = " + std::to_string(account.id)), "0");
}

TEST_F(UsageApi, EventBatchesAreStoredOnceWithOnlyTheKnownContext) {
  // Taken as a number because other tests of the suite may have stored events before this one.
  auto before = std::stoi(count("usage_product_events"));
  auto r = service_->post("/api/product-events/collect-batch", batch(1, 3));
  ASSERT_EQ(r.status, 200) << r.raw;
  EXPECT_EQ(r.body["data"]["accepted"], 3);
  // The same events again (a page that resent them) are not stored twice.
  r = service_->post("/api/product-events/collect-batch", batch(1, 3));
  // `accepted` counts newly stored events, so a full resend succeeds with 0 instead of failing.
  EXPECT_EQ(r.body["data"]["accepted"], 0);
  EXPECT_EQ(std::stoi(count("usage_product_events")), before + 3);
  auto context = Json::parse(service_->sqlText(
      "SELECT context FROM usage_product_events WHERE event_id = '" +
      event(1)["eventId"].get<std::string>() + "'"));
  EXPECT_EQ(context, Json({{"pagePath", "/"}, {"utmSource", "newsletter"}}));

  // Event 50 lies outside 1 to 3, so it is not taken for a resend.
  auto account = newAccount();
  r = service_->post("/api/product-events/collect-batch", batch(50, 1), account.token);
  ASSERT_EQ(r.status, 200) << r.raw;
  // Counts over the whole table: the row sent with a token is marked, and the three sent without
  // one are not.
  EXPECT_EQ(count("usage_product_events", "identified = 1"), "1");
}

TEST_F(UsageApi, BatchesThatAreMalformedOrTooLargeAreRefusedWithAnEnvelope) {
  auto before = count("usage_product_events");
  // Each of these batches starts valid and has one thing changed, so the refusal can be traced to
  // that change.
  Json oversizedProperties = batch(200, 1);
  oversizedProperties["events"][0]["properties"] = {{"note", std::string(6000, 'p')}};
  Json badName = batch(300, 1);
  badName["events"][0]["eventName"] = "Landing View";
  Json noId = batch(400, 1);
  noId["events"][0].erase("eventId");
  Json longVisitor = batch(500, 1);
  longVisitor["events"][0]["visitorId"] = std::string(65, 'v');
  // Twenty notes of 1800 characters make 36000 in all, while each is far below the 6000 used for
  // the single oversized event. This reaches the limit on the whole batch, and with 20 events it
  // stays under the 21 that are refused by number with 400.
  Json tooBig = batch(600, 20);
  for (auto& e : tooBig["events"])
    e["properties"] = {{"note", std::string(1800, 'q')}};
  const std::vector<std::pair<Json, int>> cases = {
      {Json::object(), 400},
      {{{"events", Json::array()}}, 400},
      {{{"events", "x"}}, 400},
      {batch(100, 21), 400},
      {{{"events", {7}}}, 400},
      {badName, 400},
      {noId, 400},
      {longVisitor, 400},
      {oversizedProperties, 413},
      {tooBig, 413},
  };
  // One request per case goes to the shared service, which limits batches per client. These 10 and
  // the 3 of the test above stay below 30 a minute; many more cases could start to see 429
  // instead.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto r = service_->post("/api/product-events/collect-batch", cases[i].first);
    EXPECT_EQ(r.status, cases[i].second) << "case " << i;
    EXPECT_EQ(r.body["success"], false) << "case " << i;
  }
  // A batch is refused as a whole: the 21 events of the overlong one are valid singly, yet none
  // may be stored.
  EXPECT_EQ(count("usage_product_events"), before);
}

// Runs its own service, so the used-up limit cannot turn requests of the other tests into 429.
TEST(UsageLimits, AFloodFromOneClientIsLimited) {
  RunningService service;
  // 30 batches a minute: of 70 sent within at most two minutes' counts, 10 or more are refused.
  int limited = 0;
  for (int i = 0; i < 70; ++i) {
    // One event with a new id per batch makes the stored rows equal the batches let through, which
    // is what the check for at most 60 rows (70 - 10) relies on.
    auto r = service.post("/api/product-events/collect-batch", batch(1000 + i, 1));
    if (r.status == 429) {
      ++limited;
      EXPECT_EQ(r.code(), "RATE_LIMITED");
    }
  }
  EXPECT_GE(limited, 10);
  EXPECT_LE(std::stoi(service.sqlText("SELECT COUNT(*) FROM usage_product_events")), 60);

  auto account = service.signUp("flood@example.com");
  int refused = 0;
  // Activities are limited too. At least 10 of 250 must be refused, so no more than 240 may pass,
  // even if the loop runs from one minute into the next.
  for (int i = 0; i < 250; ++i) {
    auto r = service.post("/api/activity/log", {{"activity_type", "view_timeline"}}, account.token);
    // The comparison adds 1 for a 429 and 0 for any other status.
    refused += r.status == 429;
  }
  EXPECT_GE(refused, 10);
}

TEST(UsageSettings, ProductEventsCanBeSwitchedOffAndOldRowsAreRemoved) {
  service::ServiceConfig off;
  off.productEvents = false;
  off.usageRetentionDays = 30;
  RunningService service(off);
  auto r = service.post("/api/product-events/collect-batch", batch(1, 2));
  ASSERT_EQ(r.status, 200) << r.raw;
  // Switching off is not an error to the client: the reply stays 200 and says that nothing is
  // collected.
  EXPECT_EQ(r.body["data"]["collecting"], false);
  EXPECT_EQ(service.sqlText("SELECT COUNT(*) FROM usage_product_events"), "0");
  // Malformed batches are still refused, so a faulty client is noticed either way.
  EXPECT_EQ(service.post("/api/product-events/collect-batch", Json::object()).status, 400);

  auto account = service.signUp("retention@example.com");
  // Milliseconds since the epoch, 31 days back, one day past the 30 days kept. The LL is needed:
  // 31 * 86,400,000 is 2,678,400,000, which overflows a 32-bit int.
  auto old = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count() -
                            31LL * 86'400'000);
  // Written straight to the table because the log request has no field for an older time.
  service.execSql("INSERT INTO usage_activities (user_id, activity_type, detail, created_at) VALUES (" +
                  std::to_string(account.id) + ", 'view_timeline', '{}', " + old + ")");
  service.restart();  // the first write after a start prunes
  // Logging in again keeps the test independent of whether a token outlives the restart.
  auto token = service.passwordLogin(account.email, account.password);
  ASSERT_EQ(service.post("/api/activity/log", {{"activity_type", "view_analytics"}}, token).status,
            200);
  // One row alone could also be the old one with the new one lost, so the type is checked next.
  EXPECT_EQ(service.sqlText("SELECT COUNT(*) FROM usage_activities"), "1");
  EXPECT_EQ(service.sqlText("SELECT activity_type FROM usage_activities"), "view_analytics");
}

}  // namespace
}  // namespace velmoria::testing
