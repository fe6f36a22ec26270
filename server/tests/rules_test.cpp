// Pure rules of the service: addresses, tag paths, captchas, time zones,
// the city table and what counts as an uploaded picture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "accounts/captcha.h"
#include "accounts/tag_paths.h"
#include "accounts/time_zone.h"
#include "records/list_cache.h"
#include "shared/cities.h"
#include "shared/upload_store.h"
#include "support/service_fixture.h"
#include "util/crypto.h"
#include "util/text.h"

namespace velmoria::service {
namespace {

// The table pins one @, no spaces, and a domain with a dot that has text on both sides: "a@b" has
// no dot, "a@.co" and "a@b." lack a side. DEL and the C1 controls U+0085 and U+009B are refused,
// although é and è pass, so a rule that simply lets through every non-ASCII byte would fail here.
TEST(EmailRuleTest, FollowsTheSignInScreensPattern) {
  struct Case {
    const char* text;
    bool valid;
  };
  for (auto [text, valid] : std::vector<Case>{{"a@b.co", true},
                                              {"first.last+tag@mail.example.com", true},
                                              {"a@b", false},
                                              {"@b.co", false},
                                              {"a@.co", false},
                                              {"a@b.", false},
                                              {"a b@c.co", false},
                                              {"a@b@c.co", false},
                                              {"a\x7f@b.co", false},
                                              {"a\xc2\x9b@b.co", false},
                                              {"a\xc2\x85@b.co", false},
                                              {"\xc3\xa9l\xc3\xa8ve@b.co", true},
                                              {"", false}}) {
    EXPECT_EQ(util::isValidEmail(text), valid) << text;
  }
  EXPECT_EQ(util::normalizeEmail("  Mixed@Case.COM "), "mixed@case.com");
}

// Segments are trimmed, empty ones dropped, and what is left is cut to three levels. In "a//b/c/d"
// the empty segment does not use up a level, so c survives and only d goes.
TEST(TagPathTest, NormalisesLikeTheLibrary) {
  EXPECT_EQ(accounts::normalizeTagPath(" 工作 / 项目A "), "工作/项目A");
  EXPECT_EQ(accounts::normalizeTagPath("a//b/c/d"), "a/b/c");
  EXPECT_EQ(accounts::normalizeTagPath(" / "), "");
  EXPECT_EQ(accounts::tagPathPrefixes("a/b/c"), (std::vector<std::string>{"a", "a/b", "a/b/c"}));
  EXPECT_TRUE(accounts::tagPathProblem(""));
  EXPECT_TRUE(accounts::tagPathProblem("a#b"));
  // The full-width ＃ counts like the ASCII one, and a fault in a later segment is enough to refuse
  // the path.
  EXPECT_TRUE(accounts::tagPathProblem("a/＃b"));
  // Twenty-one characters in one segment are too many, while the next line passes with twenty plus
  // a second segment. The limit is thus per segment and in characters: those twenty take 60 bytes
  // in UTF-8.
  EXPECT_TRUE(accounts::tagPathProblem("一二三四五六七八九十一二三四五六七八九十一"));
  EXPECT_FALSE(accounts::tagPathProblem("一二三四五六七八九十一二三四五六七八九十/x"));
}

// Questions are drawn at random, so 200 rounds stand in for a full enumeration. solveCaptcha()
// works the answer out from the SVG text alone, independently of q.answer, which catches a picture
// that shows one sum and expects another.
TEST(CaptchaTest, ThePictureHoldsTheQuestionItsAnswerSolves) {
  util::initCrypto();
  auto random = [](std::uint32_t n) { return util::randomBelow(n); };
  for (int i = 0; i < 200; ++i) {
    auto q = accounts::drawQuestion(random);
    auto svg = accounts::renderCaptchaSvg(q, random);
    EXPECT_EQ(testing::captchaQuestion(svg), accounts::questionText(q));
    EXPECT_EQ(testing::solveCaptcha(svg), q.answer);
    // A subtraction could go below zero if its operands were drawn in the wrong order.
    EXPECT_GE(q.answer, 0);
  }
}

// The text must be the decimal integer itself, apart from blanks around it. "12.0" and "0x0c" both
// equal 12 as numbers and are still refused.
TEST(CaptchaTest, AcceptsOnlyTheIntegerAnswer) {
  EXPECT_TRUE(accounts::answerMatches(" 12 ", 12));
  EXPECT_FALSE(accounts::answerMatches("12.0", 12));
  EXPECT_FALSE(accounts::answerMatches("", 0));
  EXPECT_FALSE(accounts::answerMatches("0x0c", 12));
  EXPECT_FALSE(accounts::answerMatches("13", 12));
}

// The first usable zone wins. "auto" and names that are no zone, such as "Mars/Olympus", are
// skipped rather than reported. Zone names usually double as file paths in the tz database, so a
// path like "../../etc/passwd" has to count as unknown too.
TEST(TimeZoneTest, SettingsThenAccountThenShanghai) {
  struct Case {
    const char* settings;
    const char* account;
    const char* chosen;
  };
  for (auto c : std::vector<Case>{{"Europe/Berlin", "Asia/Tokyo", "Europe/Berlin"},
                                  {"", "Asia/Tokyo", "Asia/Tokyo"},
                                  {"auto", "America/New_York", "America/New_York"},
                                  {"Mars/Olympus", "", "Asia/Shanghai"},
                                  {"../../etc/passwd", "", "Asia/Shanghai"},
                                  {"", "", "Asia/Shanghai"},
                                  {"UTC", "Asia/Tokyo", "UTC"}}) {
    EXPECT_EQ(accounts::chooseTimeZone(c.settings, c.account), c.chosen) << c.settings << "|" << c.account;
  }
}

TEST(CityTableTest, NearestCityWithinTheRadiusElseNone) {
  struct Case {
    double lat, lon;
    const char* city;  // empty: none
  };
  // 深圳 and 香港 lie only about 30 km apart, so this pair checks that the nearest city is chosen and
  // not just one within reach. The last two points, in the mid-Pacific and on a thinly settled
  // plateau, are too far from every city in the table.
  for (auto c : std::vector<Case>{{39.91, 116.40, "北京"},
                                  {31.20, 121.50, "上海"},
                                  {22.54, 114.06, "深圳"},
                                  {22.30, 114.17, "香港"},
                                  {48.86, 2.35, "巴黎"},
                                  {-33.87, 151.21, "悉尼"},
                                  {0.0, -160.0, ""},
                                  {35.0, 90.0, ""}}) {
    auto match = shared::nearestCity(c.lat, c.lon);
    EXPECT_EQ(match ? match->name : std::string(), c.city) << c.lat << "," << c.lon;
  }
  // An impossible latitude gives no match instead of the closest city to a nonsense point.
  EXPECT_FALSE(shared::nearestCity(200, 0));
}

TEST(UploadRulesTest, PicturesAreRecognisedByTheirBytes) {
  using shared::ImageKind;
  EXPECT_EQ(shared::sniffImage(std::string("\x89PNG\r\n\x1a\n", 8)), ImageKind::Png);
  EXPECT_EQ(shared::sniffImage("\xff\xd8\xff\xe0"), ImageKind::Jpeg);
  EXPECT_EQ(shared::sniffImage("GIF89a"), ImageKind::Gif);
  // A plain literal converts up to its first NUL, here after five bytes, so the WEBP mark at
  // offset 8 never arrives. The next line passes the length 16 to keep all bytes.
  EXPECT_EQ(shared::sniffImage("RIFF\x10\x00\x00\x00WEBPVP8 "), std::nullopt) << "embedded NUL cut short";
  EXPECT_EQ(shared::sniffImage(std::string("RIFF\x10\x00\x00\x00WEBPVP8 ", 16)), ImageKind::Webp);
  // SVG is markup that can carry script, and it is not among the recognised kinds.
  EXPECT_FALSE(shared::sniffImage("<svg xmlns='http://www.w3.org/2000/svg'/>"));
  EXPECT_FALSE(shared::sniffImage(""));
}

TEST(UploadRulesTest, OnlyGeneratedPathsInsideUploadsAreAccepted) {
  std::string name(32, 'a');
  EXPECT_TRUE(shared::parseUploadPath("/uploads/images/" + name + ".png"));
  EXPECT_TRUE(shared::parseUploadPath("/uploads/avatars/" + name + ".webp"));
  // Each path breaks one rule: ending, trailing text, a step upwards, upper case, folder, leading
  // slash, and a name of 31 instead of 32 characters.
  for (std::string bad : {"/uploads/images/" + name + ".svg", "/uploads/images/" + name + ".png/..",
                          "/uploads/images/../" + name + ".png", "/uploads/../images/" + name + ".png",
                          "/uploads/images/" + std::string(32, 'A') + ".png",
                          "/uploads/secrets/" + name + ".png", "uploads/images/" + name + ".png",
                          "/uploads/images/" + name.substr(1) + ".png"}) {
    EXPECT_FALSE(shared::parseUploadPath(bad)) << bad;
  }
}

// The encoded hash carries its cost and salt, so verifying needs nothing but this string. m counts
// KiB, making 19456 equal to 19 MiB, and t is the number of passes. Changing the chosen cost means
// changing this expectation too.
TEST(PasswordHashTest, IsArgon2idWithTheChosenCostAndVerifies) {
  util::initCrypto();
  auto hash = util::hashPassword("correct horse");
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
  EXPECT_NE(hash.find("m=19456,t=2"), std::string::npos) << hash;
  EXPECT_TRUE(util::verifyPassword("correct horse", hash));
  EXPECT_FALSE(util::verifyPassword("correct horsE", hash));
  EXPECT_NE(util::hashPassword("correct horse"), hash) << "salted";
}

TEST(ListReplyCacheTest, AnswersOnlyForTheVersionItWasKeptUnderAndDropsTheLeastRecentlyUsed) {
  records::ListReplyCache cache(4 * 1000);
  const std::string body(700, 'x');
  cache.store("a", 3, body);
  EXPECT_EQ(cache.find("a", 3), body);
  EXPECT_FALSE(cache.find("a", 4));  // the records moved on: never usable again
  // Even the version it was stored under fails now: asking with another version removed the entry,
  // it did not merely miss.
  EXPECT_FALSE(cache.find("a", 3));
  EXPECT_EQ(cache.size(), 0u);

  cache.store("a", 1, body);
  cache.store("b", 1, body);
  cache.store("c", 1, body);
  // This read matters for the eviction below. Five bodies take 3500 bytes and fit; the sixth would
  // make 4200, over the 4000 allowed, so something must go. Without the read, a would be the
  // oldest instead of b.
  ASSERT_TRUE(cache.find("a", 1));  // now used more recently than b
  cache.store("d", 1, body);
  cache.store("e", 1, body);
  cache.store("f", 1, body);
  EXPECT_LE(cache.bytes(), 4000u);
  EXPECT_FALSE(cache.find("b", 1));
  EXPECT_TRUE(cache.find("f", 1));

  // At 1200 bytes it could fit if others were evicted, but one entry may take at most 1000.
  cache.store("huge", 1, std::string(1200, 'y'));  // over a quarter of the room
  EXPECT_FALSE(cache.find("huge", 1));
}

}  // namespace
}  // namespace velmoria::service
