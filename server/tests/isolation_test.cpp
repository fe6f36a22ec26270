// One account can neither read, change nor delete another's data or
// uploads, and no request path reaches a file outside uploads/.
#include <gtest/gtest.h>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

// Sets up two accounts in one service, the first of them with an uploaded picture, and lets the
// second try to read, change, delete or borrow what belongs to the first. The service is an
// ordinary member of the fixture, so each test starts its own and may delete accounts or pictures
// without affecting the next. The last test turns from accounts to paths and tries to climb out of
// the uploads folder. The picture is the 8-byte PNG signature plus 18 letters; the length 26 must
// follow any change to the text.
const std::string kPng("\x89PNG\r\n\x1a\nfirst-user-picture", 26);

class IsolationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    first = service.signUp("first@example.com", "first-pass");
    second = service.signUp("second@example.com", "second-pass");
    auto up = service.upload("/api/upload/image", {{"image", kPng, "mine.png", "image/png"}}, first.token);
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an empty
    // firstUpload.
    ASSERT_EQ(up.status, 200) << up.raw;
    firstUpload = up.body["data"]["imagePath"].get<std::string>();
  }
  RunningService service;
  Account first;
  Account second;
  std::string firstUpload;
};

TEST_F(IsolationTest, EachTokenSeesOnlyItsOwnAccount) {
  auto me = service.get("/api/auth/me", second.token);
  EXPECT_EQ(me.body["data"]["user"]["id"], second.id);
  EXPECT_EQ(me.body["data"]["user"]["email"], "second@example.com");
}

TEST_F(IsolationTest, ChangesUnderOneTokenLeaveTheOtherAccountAlone) {
  // All three writes use the second token. The checks below read the first account, which must
  // still have the nickname from its sign-up and no theme, custom tags or colours.
  service.put("/api/auth/profile", {{"nickname", "Second"}, {"settings", {{"theme", "x"}}}}, second.token);
  service.put("/api/users/tag-colors", {{"工作", "#000000"}}, second.token);
  service.post("/api/users/tags", {{"tagName", "秘密"}}, second.token);
  auto firstUser = service.get("/api/auth/me", first.token).body["data"]["user"];
  EXPECT_EQ(firstUser["nickname"], "Tester");
  EXPECT_FALSE(firstUser["settings"].contains("theme"));
  EXPECT_FALSE(firstUser["settings"].contains("customTags"));
  EXPECT_TRUE(firstUser["tagColors"].empty());
}

TEST_F(IsolationTest, AnotherAccountCannotDeleteAnUpload) {
  auto r = service.del("/api/upload/image", {{"imagePath", firstUpload}}, second.token);
  EXPECT_EQ(r.status, 404) << "answered like a missing picture, revealing nothing";
  // The picture is compared byte for byte after the refused delete. Then the owner deletes it,
  // which shows that the 404 was due to the account and not to the path.
  EXPECT_EQ(service.get(firstUpload).raw, kPng);
  EXPECT_EQ(service.del("/api/upload/image", {{"imagePath", firstUpload}}, first.token).status, 200);
  EXPECT_EQ(service.get(firstUpload).status, 404);
}

TEST_F(IsolationTest, AnotherAccountCannotTakeAnUploadAsAvatar) {
  auto r = service.post("/api/auth/avatar/select-default", {{"avatarPath", firstUpload}}, second.token);
  EXPECT_EQ(r.status, 400);
}

TEST_F(IsolationTest, DeletingAnAccountLeavesTheOtherAccountsUploads) {
  ASSERT_EQ(service.del("/api/auth/delete-account", {{"email", second.email}}, second.token).status, 200);
  EXPECT_EQ(service.get(firstUpload).raw, kPng);
  EXPECT_EQ(service.get("/api/auth/me", first.token).status, 200);
}

TEST_F(IsolationTest, PathsFromRequestsNeverLeaveTheUploadsFolder) {
  // These are refused with 400 for their form, not with 404 as missing. The last one has a
  // plausible file name but sits in a folder that is not an upload folder.
  const std::vector<std::string> deletions = {
      "/uploads/images/../../velmoria.db",
      "/uploads/../velmoria.db",
      "../velmoria.db",
      "/etc/passwd",
      "/uploads/images/",
      "/uploads/other/" + std::string(32, 'a') + ".png",
  };
  for (const auto& p : deletions) {
    auto r = service.del("/api/upload/image", {{"imagePath", p}}, first.token);
    EXPECT_EQ(r.status, 400) << p;
  }
  // The same climb with slashes or dots percent-encoded, for the case that the path is checked
  // before it is decoded.
  const std::vector<std::string> reads = {
      "/uploads/images/..%2F..%2Fvelmoria.db",
      "/uploads/images/../../velmoria.db",
      "/uploads/..%2Fvelmoria.db",
      "/uploads/images/%2e%2e/%2e%2e/velmoria.db",
  };
  for (const auto& p : reads) {
    auto r = service.get(p);
    EXPECT_NE(r.status, 200) << p;
    // An SQLite database file begins with the text "SQLite format 3", so finding that word would
    // mean the database itself was sent.
    EXPECT_EQ(r.raw.find("SQLite"), std::string::npos) << p;
  }
  // With Postgres there is no database file in the data folder. Otherwise it must still be there
  // after the attempted deletions.
  if (!service.onPostgres()) {
    EXPECT_TRUE(std::filesystem::exists(service.dataDir() / "velmoria.db"));
  }
  EXPECT_EQ(service.get("/api/health").status, 200);
}

}  // namespace
}  // namespace velmoria::testing
