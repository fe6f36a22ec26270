// Announcements published with the staff command, as members read them and
// mark them read, against a real running service.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

// Publishes and withdraws announcements with runStaffCommand, called inside the test process on
// the running service's store, and reads the effect back through the member routes. The tests
// share that store and an announcement reaches every account, so they find their entries by id,
// look at the newest ones or compare with an earlier count, and do not expect an empty list. Each
// test signs up new accounts, which begin without read marks.
class NotificationsApi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { service_ = new RunningService(); }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }

  static std::string newAccount() {
    static int counter = 0;
    return service_->signUp("notice-user-" + std::to_string(++counter) + "@example.com").token;
  }

  // What a shell would see of one run. The tests expect status 0 for success, 1 for an id that
  // does not exist and 2 for refused arguments.
  struct Outcome {
    int status;
    std::string out;
    std::string err;
  };
  // The staff command on the running service's own store.
  static Outcome staff(std::vector<std::string> args) {
    // Both places come from the service, whichever kind of store it runs on; otherwise the command
    // would write where the member routes do not read.
    service::ServiceConfig config;
    config.dataDir = service_->dataDir();
    config.databaseUrl = service_->databaseUrl();
    std::ostringstream out, err;
    int status = service::runStaffCommand(config, args, out, err);
    return {status, out.str(), err.str()};
  }
  // Takes the new id from the end of the command's output, after the last space, so that output
  // has to end with the number. std::stoll ignores a line break behind it and throws if no number
  // is there.
  static std::int64_t announce(const std::string& title, const std::string& content) {
    auto done = staff({"announce", "--title", title, "--content", content});
    EXPECT_EQ(done.status, 0) << done.err;
    return std::stoll(done.out.substr(done.out.rfind(' ') + 1));
  }
  static Json list(const std::string& token) {
    auto r = service_->get("/api/notifications", token);
    EXPECT_EQ(r.status, 200) << r.raw;
    return r.body["data"]["notifications"];
  }
  // Gives a null Json when the id is not listed, which callers test with is_null() or is_object()
  // before they index it.
  static Json byId(const Json& notifications, std::int64_t id) {
    for (const auto& n : notifications)
      if (n["id"] == id) return n;
    return Json();
  }

  static RunningService* service_;
};

RunningService* NotificationsApi::service_ = nullptr;

TEST_F(NotificationsApi, AnAnnouncementIsListedForEveryoneAndReadMarksArePerUser) {
  auto first = newAccount();
  auto second = newAccount();
  // The blanks around the title are trimmed, while the markup in the content has to come back
  // unchanged.
  auto id = announce("  版本更新  ", "<b>新功能</b> 上线");

  auto shown = byId(list(first), id);
  ASSERT_TRUE(shown.is_object());
  EXPECT_EQ(shown["title"], "版本更新");
  // Stored and returned as typed: the client shows it as text.
  EXPECT_EQ(shown["content"], "<b>新功能</b> 上线");
  EXPECT_EQ(shown["publisherName"], "栗舟团队");
  EXPECT_EQ(shown["isRead"], false);
  EXPECT_TRUE(shown["publishedAt"].get<std::string>().ends_with("Z"));

  auto path = "/api/notifications/" + std::to_string(id) + "/read";
  EXPECT_EQ(service_->post(path, Json::object(), first).status, 200);
  EXPECT_EQ(service_->post(path, Json::object(), first).status, 200);  // twice is fine
  EXPECT_EQ(byId(list(first), id)["isRead"], true);
  // The mark belongs to the first account, so the same announcement stays unread for the second.
  EXPECT_EQ(byId(list(second), id)["isRead"], false);
}

TEST_F(NotificationsApi, NewestComeFirstAndWithdrawnOnesLeaveTheList) {
  auto token = newAccount();
  auto older = announce("旧公告", "一");
  auto newer = announce("新公告", "二");
  auto shown = list(token);
  // At least two, because other tests may have left announcements in the store. The two just
  // published are the newest and so take the first places.
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[0]["id"], newer);
  EXPECT_EQ(shown[1]["id"], older);

  auto done = staff({"withdraw", "--id", std::to_string(older)});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_TRUE(byId(list(token), older).is_null());
  // A withdrawn announcement can no longer be marked as read, although its id was valid a moment
  // ago.
  EXPECT_EQ(service_->post("/api/notifications/" + std::to_string(older) + "/read",
                           Json::object(), token)
                .status,
            404);
  // Staff still see it, with its state, so withdrawing does not erase the entry.
  auto listed = staff({"announcements"});
  EXPECT_NE(listed.out.find("withdrawn"), std::string::npos);
}

TEST_F(NotificationsApi, MarkingReadRefusesWhatIsNotAnAnnouncement) {
  auto token = newAccount();
  // The first is a proper number that no announcement has. The others must not be read as far as
  // they parse: "1e3" is neither 1 nor 1000. Each gets 404, like an unknown id.
  for (const std::string id : {"999999", "0", "abc", "-1", "1e3"}) {
    auto r = service_->post("/api/notifications/" + id + "/read", Json::object(), token);
    EXPECT_EQ(r.status, 404) << id;
    EXPECT_EQ(r.body["success"], false) << id;
  }
  EXPECT_EQ(service_->get("/api/notifications").status, 401);
}

TEST_F(NotificationsApi, TheStaffCommandRefusesBadInputWithoutPublishing) {
  auto token = newAccount();
  // Taken before the refused commands, since the store may already hold announcements; the last
  // check needs the same count.
  auto before = list(token).size();
  // In turn: no title, a blank one, one of 121 characters, bytes that are not valid UTF-8, an
  // unknown option, an id that is no number, an unknown command and no command at all.
  const std::vector<std::vector<std::string>> refused = {
      {"announce", "--content", "没有标题"},
      {"announce", "--title", "   ", "--content", "空白标题"},
      {"announce", "--title", std::string(121, 'x'), "--content", "标题过长"},
      {"announce", "--title", "标题", "--content", std::string("\xff\xfe")},
      {"announce", "--title", "标题", "--content", "内容", "--colour", "red"},
      {"withdraw", "--id", "seven"},
      {"publish", "--title", "标题"},
      {},
  };
  for (const auto& args : refused) {
    auto done = staff(args);
    // The last case has no arguments, so args[0] must not be read for it.
    EXPECT_EQ(done.status, 2) << (args.empty() ? "" : args[0]);
    EXPECT_FALSE(done.err.empty());
  }
  // The arguments are well formed but the id is unknown, which is a failure of its own and not a
  // usage error.
  EXPECT_EQ(staff({"withdraw", "--id", "987654"}).status, 1);
  EXPECT_EQ(list(token).size(), before);
}

}  // namespace
}  // namespace velmoria::testing
