// Quick buttons and daily check-ins against a real running service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

// Drives the quick-button and home check-in endpoints over HTTP on one service that all tests here
// share. Tests stay apart because SetUp signs up a new account each time and keeps its token in
// token_, so no data has to be cleared between them. The request helpers prefix paths with /api
// and act as that account unless another token is passed, which is how the ownership checks speak
// for a second user. Ids returned by create feed the later edit, delete and record paths.
class QuickButtonsApi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { service_ = new RunningService(); }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }

  void SetUp() override { token_ = newAccount(); }

  static std::string newAccount(const std::string& zone = "Asia/Shanghai") {
    // The counter lives as long as the process, because the service keeps earlier accounts between
    // tests and each sign-up needs an address of its own.
    static int counter = 0;
    auto account = service_->signUp("quick-user-" + std::to_string(++counter) + "@example.com");
    // The zone must be stored before a button is recorded, since wall-clock times like 23:30 are
    // turned into instants with it.
    auto r =
        service_->put("/api/auth/profile", {{"settings", {{"timezone", zone}}}}, account.token);
    EXPECT_EQ(r.status, 200) << r.raw;
    return account.token;
  }

  // An empty token stands for the test's own account, so these helpers cannot be used to send a
  // request with an empty token.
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

  // EXPECT is used because GoogleTest's ASSERT macros need a void function. A failed create
  // therefore does not stop the test, and a button without an id yields 0.
  std::int64_t create(const Json& button) {
    auto r = post("/quick-buttons", button);
    EXPECT_EQ(r.status, 200) << r.raw;
    return r.body["data"]["button"].value("id", std::int64_t{0});
  }

  static RunningService* service_;
  std::string token_;
};

RunningService* QuickButtonsApi::service_ = nullptr;

TEST_F(QuickButtonsApi, ButtonsAreCreatedWithDefaultsEditedReorderedAndDeleted) {
  auto sleep = create({{"name", "睡觉"},
                       {"icon", "svg23"},
                       {"tags", {"生活/睡眠"}},
                       {"startTime", "23:30"},
                       {"endTime", "07:00"},
                       {"rating", 4}});
  // Only the name and the range switch are sent, so the list below shows the defaults for the
  // rest. The spaces around the name must be gone when it is read back.
  auto focus = create({{"name", "  深度工作 "}, {"useTimeRange", false}});

  auto list = get("/quick-buttons").body["data"]["buttons"];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["name"], "睡觉");
  EXPECT_EQ(list[0]["tags"], Json::array({"生活/睡眠"}));
  EXPECT_EQ(list[0]["sortOrder"], 0);
  EXPECT_EQ(list[1]["name"], "深度工作");
  EXPECT_EQ(list[1]["icon"], "⚡");
  EXPECT_EQ(list[1]["startTime"], "09:00");
  EXPECT_EQ(list[1]["endTime"], "10:00");
  EXPECT_EQ(list[1]["useTimeRange"], false);
  EXPECT_EQ(list[1]["sortOrder"], 1);

  // Reordering is one update per button; only the named fields change.
  EXPECT_EQ(put("/quick-buttons/" + std::to_string(focus), {{"sortOrder", 0}}).status, 200);
  // After the first update both buttons hold position 0, so the service has to accept a shared
  // position until this second one moves the other to 1.
  EXPECT_EQ(put("/quick-buttons/" + std::to_string(sleep), {{"sortOrder", 1}}).status, 200);
  list = get("/quick-buttons").body["data"]["buttons"];
  EXPECT_EQ(list[0]["id"], focus);
  EXPECT_EQ(list[1]["id"], sleep);
  EXPECT_EQ(list[1]["rating"], 4);
  EXPECT_EQ(list[1]["startTime"], "23:30");

  // Another account neither sees nor touches them.
  auto other = newAccount();
  EXPECT_TRUE(get("/quick-buttons", other).body["data"]["buttons"].empty());
  // A foreign id gets the same 404 as the deleted id further down, so the status does not reveal
  // that the button exists.
  EXPECT_EQ(put("/quick-buttons/" + std::to_string(sleep), {{"name", "x"}}, other).status, 404);
  EXPECT_EQ(del("/quick-buttons/" + std::to_string(sleep), other).status, 404);
  EXPECT_EQ(
      post("/quick-buttons/" + std::to_string(sleep) + "/record", {{"date", "2026-11-05"}}, other)
          .status,
      404);

  // Success here also shows that the stranger's delete above removed nothing.
  EXPECT_EQ(del("/quick-buttons/" + std::to_string(sleep)).status, 200);
  EXPECT_EQ(del("/quick-buttons/" + std::to_string(sleep)).status, 404);
  EXPECT_EQ(get("/quick-buttons").body["data"]["buttons"].size(), 1u);
}

TEST_F(QuickButtonsApi, ButtonsBreakingTheRulesAreRefused) {
  struct Case {
    const char* what;
    Json body;
  };
  // Sizes sit one past their limits: 51 for 50 characters, 61 for 60, and a rating of 6.
  const std::vector<Case> cases = {
      {"no name", {{"icon", "svg01"}}},
      {"blank name", {{"name", "   "}}},
      {"name over 50 characters", {{"name", std::string(51, 'a')}}},
      {"six tags", {{"name", "a"}, {"tags", {"a", "b", "c", "d", "e", "f"}}}},
      {"tag over 60 characters", {{"name", "a"}, {"tags", {std::string(61, 't')}}}},
      {"hour 24", {{"name", "a"}, {"startTime", "24:00"}}},
      {"no leading zero", {{"name", "a"}, {"endTime", "9:00"}}},
      {"rating 6", {{"name", "a"}, {"rating", 6}}},
      {"tags not a list", {{"name", "a"}, {"tags", "a"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(post("/quick-buttons", c.body).status, 400) << c.what;
  }
  // A refusal must also store nothing, which the status codes alone would not show.
  EXPECT_TRUE(get("/quick-buttons").body["data"]["buttons"].empty());
}

TEST_F(QuickButtonsApi, ARangeRunningPastMidnightIsRecordedIntoTheNextDayOnce) {
  auto id = create({{"name", "睡觉"},
                    {"tags", {"生活/睡眠", "休息"}},
                    {"startTime", "23:30"},
                    {"endTime", "07:00"},
                    {"rating", 3}});
  auto path = "/quick-buttons/" + std::to_string(id) + "/record";
  // Only the date is sent; content, tags, rating and hours come from the button. Its end is
  // earlier than its start, so the end moves to the following day.
  auto r = post(path, {{"date", "2026-11-05"}});
  ASSERT_EQ(r.status, 201) << r.raw;
  auto record = r.body["data"]["record"];
  EXPECT_EQ(record["startTime"], "2026-11-05T15:30:00.000Z");  // 23:30 in UTC+8
  EXPECT_EQ(record["endTime"], "2026-11-05T23:00:00.000Z");    // 07:00 the next morning
  EXPECT_EQ(record["content"], "睡觉");
  EXPECT_EQ(record["rating"], 3);
  EXPECT_EQ(record["tags"][0], "生活/睡眠");
  // The dates are local days: both instants fall on 5 November in UTC, yet the record reaches into
  // 6 November in Shanghai.
  EXPECT_EQ(r.body["data"]["dates"], Json::array({"2026-11-05", "2026-11-06"}));

  // The same range again overlaps the record just made.
  EXPECT_EQ(post(path, {{"date", "2026-11-05"}}).status, 409);
  auto day =
      get("/records?startDate=2026-11-05&endDate=2026-11-06&overlap=true").body["data"]["records"];
  // One record over both days proves that the refused repeat left nothing behind.
  EXPECT_EQ(day.size(), 1u);

  // The first text has the right shape but names a day that does not exist, so checking the format
  // alone would let it through.
  for (const char* bad : {"2026-02-30", "05/11/2026", ""}) {
    EXPECT_EQ(post(path, {{"date", bad}}).status, 400) << bad;
  }
  // This button still lists the default hours 09:00 to 10:00, but with the range switched off they
  // must not be used for recording.
  auto focusOnly = create({{"name", "专注"}, {"useTimeRange", false}});
  EXPECT_EQ(
      post("/quick-buttons/" + std::to_string(focusOnly) + "/record", {{"date", "2026-11-05"}})
          .status,
      400);
  // Equal start and end may be saved on a button, but recording must refuse them and not read them
  // as a full 24 hours.
  auto empty = create({{"name", "零"}, {"startTime", "09:00"}, {"endTime", "09:00"}});
  EXPECT_EQ(
      post("/quick-buttons/" + std::to_string(empty) + "/record", {{"date", "2026-11-05"}}).status,
      400);
}

TEST_F(QuickButtonsApi, ACheckInIsKeptOncePerDayAndTheLastMeaningWins) {
  auto r = post("/home-checkins",
                {{"day", "2026-11-05"}, {"timezone", "Asia/Shanghai"}, {"meaning", "wake"}});
  ASSERT_EQ(r.status, 200) << r.raw;
  EXPECT_EQ(r.body["data"]["recorded"], true);
  // The second post carries another zone and meaning for the same day. It must replace both
  // values, so the zone does not make it a separate check-in.
  r = post("/home-checkins",
           {{"day", "2026-11-05"}, {"timezone", "Europe/Berlin"}, {"meaning", "checkin"}});
  EXPECT_EQ(r.status, 200) << r.raw;
  auto read = get("/home-checkins/2026-11-05").body["data"];
  EXPECT_EQ(read["checkedIn"], true);
  EXPECT_EQ(read["meaning"], "checkin");
  EXPECT_EQ(read["timezone"], "Europe/Berlin");
  EXPECT_EQ(get("/home-checkins/2026-11-06").body["data"]["checkedIn"], false);
  // Check-ins belong to an account: a new user sees the same day as not checked in.
  EXPECT_EQ(get("/home-checkins/2026-11-05", newAccount()).body["data"]["checkedIn"], false);

  struct Case {
    const char* what;
    Json body;
  };
  const std::vector<Case> cases = {
      {"not a date", {{"day", "2026-13-01"}, {"timezone", "Asia/Shanghai"}}},
      {"no zone", {{"day", "2026-11-05"}}},
      {"zone too long", {{"day", "2026-11-05"}, {"timezone", std::string(81, 'z')}}},
      {"unknown meaning", {{"day", "2026-11-05"}, {"timezone", "UTC"}, {"meaning", "sleep"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(post("/home-checkins", c.body).status, 400) << c.what;
  }
}

}  // namespace
}  // namespace velmoria::testing
