// Endpoints several areas share: picture uploads and their serving, and the
// offline city lookup.
#include <gtest/gtest.h>

#include <regex>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

// A real signature followed by filler: 8 + 11 bytes here, 4 + 11 for the JPEG. The uploads below
// accept them because kinds are told by the leading bytes, so no decodable picture is needed. The
// explicit lengths must be kept in step with the text.
const std::string kPng("\x89PNG\r\n\x1a\npicture-one", 19);
const std::string kJpeg("\xff\xd8\xff\xe0picture-two", 15);

// One service and one signed-up account serve the whole suite, so uploaded files pile up from test
// to test. Tests therefore compare counts before and after instead of expecting absolute numbers.
class SharedTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    service = new RunningService();
    account = new Account(service->signUp("shared@example.com"));
  }
  static void TearDownTestSuite() {
    // Deleting the service also stops it and removes its temporary data folder.
    delete account;
    delete service;
  }
  // Counts every entry directly inside the folder; the empty braces stand for the end iterator. A
  // folder that does not exist makes the iterator throw, which fails the test.
  static std::size_t filesIn(const char* folder) {
    auto dir = service->dataDir() / "uploads" / folder;
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
  }
  static RunningService* service;
  static Account* account;
};

RunningService* SharedTest::service = nullptr;
Account* SharedTest::account = nullptr;

TEST_F(SharedTest, OneUploadIsStoredUnderAGeneratedNameAndServedWithItsType) {
  // The declared type says PNG while the bytes are JPEG. The .jpg ending and the image/jpeg reply
  // below show that the declaration is not what decides.
  auto r = service->upload("/api/upload/image", {{"image", kJpeg, "../../holiday.jpg", "image/png"}}, account->token);
  ASSERT_EQ(r.status, 200) << r.raw;
  auto path = r.body["data"]["imagePath"].get<std::string>();
  EXPECT_TRUE(std::regex_match(path, std::regex("^/uploads/images/[0-9a-f]{32}\\.jpg$"))) << path;
  EXPECT_EQ(r.body["data"]["originalName"], "../../holiday.jpg") << "shown back, never used as a path";
  EXPECT_EQ(r.body["data"]["size"], kJpeg.size());
  auto served = service->get(path);
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(served.raw, kJpeg);
  EXPECT_EQ(served.headers.find("Content-Type")->second, "image/jpeg");
}

TEST_F(SharedTest, SeveralUploadsAreAllOrNothing) {
  auto before = filesIn("images");
  // The first picture is valid and comes before the bad one, so storing files one by one as they
  // are checked would leave it behind. The second has a picture's name and type, and only its
  // bytes give it away.
  auto refused = service->upload("/api/upload/images", {{"images", kPng, "a.png", "image/png"},
                                                        {"images", "plain text", "b.png", "image/png"}},
                                 account->token);
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(filesIn("images"), before) << "nothing of a refused batch is kept";

  auto stored = service->upload("/api/upload/images", {{"images", kPng, "a.png", "image/png"},
                                                       {"images", kJpeg, "b.jpg", "image/jpeg"}},
                                account->token);
  ASSERT_EQ(stored.status, 200) << stored.raw;
  ASSERT_EQ(stored.body["data"]["images"].size(), 2u);
  EXPECT_EQ(filesIn("images"), before + 2);
  for (const auto& image : stored.body["data"]["images"]) {
    EXPECT_EQ(service->get(image["imagePath"].get<std::string>()).status, 200);
  }
}

TEST_F(SharedTest, UploadsNeedASession) {
  // The picture itself is acceptable, which leaves the session as the only ground for refusal.
  auto r = service->upload("/api/upload/image", {{"image", kPng, "a.png", "image/png"}}, "");
  EXPECT_EQ(r.status, 401);
}

// A body declared larger than the route takes is refused from its headers,
// before it is read (see account_abuse_test); a picture over 10 MB inside a
// body the route takes is refused with a readable envelope.
TEST_F(SharedTest, OversizedPicturesAre413) {
  // The signature's length is taken off the filler so that the total is exactly one byte over 10
  // MiB, 10,485,761 bytes. The PNG start keeps the size, not the kind, as the cause of refusal.
  std::string huge = kPng + std::string(10 * 1024 * 1024 + 1 - kPng.size(), 'x');
  auto r = service->upload("/api/upload/image", {{"image", huge, "big.png", "image/png"}}, account->token);
  EXPECT_EQ(r.status, 413);
  ASSERT_TRUE(r.body.is_object());
  EXPECT_EQ(r.body["success"], false);
  EXPECT_NE(r.message().find("10MB"), std::string::npos) << r.raw;
}

// A moment's picture may be up to 50 MiB; every other form keeps its 10 MB (a larger body for
// them is refused from its headers, see account_abuse_test). A refused picture leaves neither a
// stored file nor a spooled part behind.
TEST_F(SharedTest, EachPurposeKeepsItsOwnPictureLimit) {
  constexpr std::size_t kMiB = 1024 * 1024;
  struct Case {
    const char* name;
    std::string path;
    std::size_t bytes;
    int status;
    std::string code;
    std::string says;
  };
  // The first case is over the general 10 MiB but allowed for a moment. The next two sit on either
  // side of the edge: 52,428,800 bytes pass and 52,428,801 do not. The unknown purpose comes with
  // a tiny picture, so size cannot explain its 400.
  const Case cases[] = {
      {"a 20 MiB moment picture", "/api/upload/image?purpose=capture", 20 * kMiB, 200, "", ""},
      {"a moment picture of exactly 50 MiB", "/api/upload/image?purpose=capture", 50 * kMiB, 200,
       "", ""},
      {"a moment picture one byte over", "/api/upload/image?purpose=capture", 50 * kMiB + 1, 413,
       "FILE_TOO_LARGE", "50MB"},
      {"an unknown purpose", "/api/upload/image?purpose=banner", 1024, 400, "INVALID_PURPOSE", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto before = filesIn("images");
    std::string picture = kPng + std::string(c.bytes - kPng.size(), 'x');
    auto r = service->upload(c.path, {{"image", picture, "photo.png", "image/png"}}, account->token);
    picture = std::string();
    // The reply is cut to 200 characters to keep a failure readable.
    ASSERT_EQ(r.status, c.status) << r.raw.substr(0, 200);
    EXPECT_TRUE(std::filesystem::is_empty(service->dataDir() / "uploads" / ".incoming"))
        << "a spooled part was left behind";
    if (c.status == 200) {
      EXPECT_EQ(r.body["data"]["size"], c.bytes);
      EXPECT_EQ(filesIn("images"), before + 1);
      // imagePath starts with a slash, and appending an absolute path to a std::filesystem path
      // discards the left side. Dropping the first character keeps the lookup inside the data
      // folder.
      auto stored = service->dataDir() / r.body["data"]["imagePath"].get<std::string>().substr(1);
      EXPECT_EQ(std::filesystem::file_size(stored), c.bytes);
      continue;
    }
    EXPECT_EQ(r.body["code"], c.code) << r.raw;
    EXPECT_NE(r.message().find(c.says), std::string::npos) << r.raw;
    EXPECT_EQ(filesIn("images"), before) << "nothing of a refused picture is kept";
  }
}

TEST_F(SharedTest, ReverseGeocodingNamesTheNearestCityOrNone) {
  auto beijing = service->post("/api/location/reverse-geocode", {{"latitude", 39.95}, {"longitude", 116.30}}, account->token);
  ASSERT_EQ(beijing.status, 200);
  EXPECT_EQ(beijing.body["data"]["city"], "北京");
  // No city nearby is an ordinary answer with status 200. A latitude of 91, beyond the pole, is a
  // bad request instead and gets 400.
  auto ocean = service->post("/api/location/reverse-geocode", {{"latitude", -40.0}, {"longitude", -120.0}}, account->token);
  ASSERT_EQ(ocean.status, 200);
  EXPECT_EQ(ocean.body["data"]["city"], "");
  auto outside = service->post("/api/location/reverse-geocode", {{"latitude", 91}, {"longitude", 0}}, account->token);
  EXPECT_EQ(outside.status, 400);
}

}  // namespace
}  // namespace velmoria::testing
