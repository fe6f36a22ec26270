// The diary endpoints (reviews, templates, day themes, the imprint stream and
// the diary's writers) against a real running service with a fresh data folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

// Drives the diary over HTTP and checks both the replies and what later reads return. One service
// is started for the whole suite, while SetUp signs up a new account for each test, so tests can
// reuse the same dates without seeing each other's data. The request helpers add the /api prefix
// and the bearer token of that account; some tests pass a second account's token to check
// ownership. A typical test saves something, tries a stale, malformed or foreign request, and then
// reads again to see that the refusal changed nothing.
class DiaryApi : public ::testing::Test {
 protected:
  // The service is shared because the tests are kept apart by account, not by process. It has to
  // exist before the first SetUp, which already signs up through it.
  static void SetUpTestSuite() { service_ = new RunningService(); }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }
  void SetUp() override { token_ = newAccount().token; }

  static Account newAccount() {
    // The counter lives as long as the process, so an address is not repeated on the shared
    // service, whether SetUp or a test asks for the account.
    static int counter = 0;
    return service_->signUp("diary-user-" + std::to_string(++counter) + "@example.com");
  }
  Reply get(const std::string& path, const std::string& token = "") {
    // An empty token stands for the test's own account, here and in the helpers below, so these
    // helpers cannot send a request without a token.
    return service_->get("/api" + path, token.empty() ? token_ : token);
  }
  Reply post(const std::string& path, const Json& body, const std::string& token = "") {
    return service_->post("/api" + path, body, token.empty() ? token_ : token);
  }
  Reply put(const std::string& path, const Json& body, const std::string& token = "") {
    return service_->put("/api" + path, body, token.empty() ? token_ : token);
  }
  Reply patch(const std::string& path, const Json& body) {
    // This goes through the general request call, so the body is serialised and the Authorization
    // header built by hand. It acts for the test's own account only.
    return service_->request("PATCH", "/api" + path, body.dump(),
                             {{"Authorization", "Bearer " + token_}});
  }
  // The body is there because deleting a capture must carry its expectedVersion; other deletions
  // send an empty object.
  Reply del(const std::string& path, const Json& body = Json::object(),
            const std::string& token = "") {
    return service_->del("/api" + path, body, token.empty() ? token_ : token);
  }

  static RunningService* service_;
  std::string token_;
};

RunningService* DiaryApi::service_ = nullptr;

TEST_F(DiaryApi, ReviewIsStoredCleanCountedAndOwnedByItsWriter) {
  auto saved =
      put("/daily-reviews/2026-05-03",
          {{"content",
            "<h4>今日</h4><p onclick=\"x()\">今天写了 3 pages<script>alert(1)</script></p>"
            "<div data-image-container=\"true\"><img src=\"/uploads/images/a1.png\"></div>"},
           {"captureLocation",
            {{"latitude", 31.2}, {"longitude", 121.5}, {"city", "上海"}, {"evil", 1}}}});
  ASSERT_EQ(saved.status, 200) << saved.raw;
  // A reference into saved.body, so saved has to stay alive and unchanged until the createdAt
  // comparison further down.
  const auto& review = saved.body["data"];
  // The script element goes together with its text, while the paragraph loses just its onclick
  // attribute. The image container and its data attribute survive.
  EXPECT_EQ(review["content"],
            "<h4>今日</h4><p>今天写了 3 pages</p><div data-image-container=\"true\">"
            "<img src=\"/uploads/images/a1.png\"></div>");
  EXPECT_EQ(review["plainContent"], "今日\n今天写了 3 pages");
  // Chinese characters count one by one and other runs as words: 今日 gives 2, 今天写了 gives 4, "3" and
  // "pages" one each, 8 in all.
  EXPECT_EQ(review["wordCount"], 8);
  EXPECT_EQ(review["revision"], 1);
  // Comparing the whole object shows that the unknown key "evil" was dropped, not just that the
  // known ones were kept.
  EXPECT_EQ(review["captureLocation"],
            Json({{"latitude", 31.2}, {"longitude", 121.5}, {"city", "上海"}}));

  auto again =
      put("/daily-reviews/2026-05-03",
          {{"content", "<p>改写</p>"}, {"captureLocation", {{"latitude", 1}, {"longitude", 2}}}});
  EXPECT_EQ(again.body["data"]["revision"], 2);
  // The second save sent a valid location without a city, so finding the city here proves that the
  // later location neither replaced the first nor was merged over it.
  EXPECT_EQ(again.body["data"]["captureLocation"]["city"], "上海") << "the first location stays";
  EXPECT_EQ(again.body["data"]["createdAt"], review["createdAt"]);

  auto other = newAccount();
  // Another account gets 404, the same answer as for a day without a review, so the status does
  // not reveal that one exists. The last read below shows that the foreign delete left the text in
  // place.
  EXPECT_EQ(get("/daily-reviews/2026-05-03", other.token).status, 404);
  EXPECT_EQ(del("/daily-reviews/2026-05-03", Json::object(), other.token).status, 404);
  EXPECT_EQ(get("/daily-reviews/2026-05-03").body["data"]["content"], "<p>改写</p>");
}

TEST_F(DiaryApi, ReviewRefusals) {
  // The cases differ in what is wrong: a date of the right shape that is not in the calendar, a
  // word instead of a date, content with nothing left once the script and the non-breaking space
  // are discounted, content that is not a string, and a latitude above 90.
  struct Case {
    const char* path;
    Json body;
    int status;
  } cases[] = {
      {"/daily-reviews/2026-02-30", {{"content", "<p>x</p>"}}, 400},
      {"/daily-reviews/today", {{"content", "<p>x</p>"}}, 400},
      {"/daily-reviews/2026-05-01", {{"content", "<p>&nbsp;</p><script>x</script>"}}, 400},
      {"/daily-reviews/2026-05-01", {{"content", 5}}, 400},
      {"/daily-reviews/2026-05-01",
       {{"content", "<p>x</p>"}, {"captureLocation", {{"latitude", 91}, {"longitude", 0}}}},
       400},
  };
  for (const auto& c : cases)
    EXPECT_EQ(put(c.path, c.body).status, c.status) << c.path << " " << c.body.dump();
  // Three of the refused saves were aimed at this day, so a 404 shows that none of them stored
  // anything before being turned down.
  EXPECT_EQ(get("/daily-reviews/2026-05-01").status, 404);
}

// Two editors that started from the same revision: the second one's save is
// refused instead of silently replacing the first one's text.
TEST_F(DiaryApi, SaveFromAnOlderRevisionIsAConflict) {
  // A base revision of 1 claims a review that does not exist yet, which is a conflict as well; 0
  // is the base for a first save.
  EXPECT_EQ(put("/daily-reviews/2026-05-04", {{"content", "<p>a</p>"}, {"baseRevision", 1}}).code(),
            "REVIEW_CONFLICT");
  ASSERT_EQ(put("/daily-reviews/2026-05-04", {{"content", "<p>a</p>"}, {"baseRevision", 0}}).status,
            200);
  ASSERT_EQ(
      put("/daily-reviews/2026-05-04", {{"content", "<p>tab one</p>"}, {"baseRevision", 1}}).status,
      200);
  // The first save made revision 1 and tab one made it 2, so a base of 1 is out of date. The
  // refused save uses up no number: the save without a base below gets 3.
  auto late =
      put("/daily-reviews/2026-05-04", {{"content", "<p>tab two</p>"}, {"baseRevision", 1}});
  EXPECT_EQ(late.status, 409);
  EXPECT_EQ(late.code(), "REVIEW_CONFLICT");
  EXPECT_EQ(get("/daily-reviews/2026-05-04").body["data"]["content"], "<p>tab one</p>");
  // A writer without a base revision (an outside tool) replaces as before.
  EXPECT_EQ(put("/daily-reviews/2026-05-04", {{"content", "<p>tool</p>"}}).body["data"]["revision"],
            3);
}

TEST_F(DiaryApi, RangesSummariesAndStatistics) {
  for (const char* date : {"2026-05-01", "2026-05-02", "2026-05-05"}) {
    ASSERT_EQ(put(std::string("/daily-reviews/") + date,
                  {{"content",
                    std::string("<p>day ") + date + "</p><img src=\"/uploads/images/p.png\">"}})
                  .status,
              200);
  }
  // Both ends belong to the range: of the days 1, 2 and 5, the range from 2 to 5 returns two
  // reviews. Days without a review are left out instead of being returned empty.
  auto range = get("/daily-reviews/range/2026-05-02/2026-05-05").body["data"];
  ASSERT_EQ(range.size(), 2u);
  EXPECT_EQ(range[0]["date"], "2026-05-02");
  auto summaries = get("/daily-reviews/summaries/2026-05-01/2026-05-31").body["data"];
  ASSERT_EQ(summaries.size(), 3u);
  EXPECT_EQ(summaries[0]["excerpt"], "day 2026-05-01");
  EXPECT_EQ(summaries[0]["firstImage"], "/uploads/images/p.png");
  // Summaries carry an excerpt and the first image in place of the content, so a caller that needs
  // the full text has to use the range or the single day.
  EXPECT_FALSE(summaries[0].contains("content"));
  auto stats = get("/daily-reviews/statistics").body["data"];
  EXPECT_EQ(stats["totalReviews"], 3);
  // May 1 and 2 are consecutive and May 5 stands alone, so the longest streak is 2. The total of 3
  // relies on the account being new.
  EXPECT_EQ(stats["longestStreak"], 2);
  EXPECT_EQ(get("/daily-reviews/range/2026-05-05/2026-05-01").status, 400);
}

TEST_F(DiaryApi, TemplatesAreCleanedCheckedAndOwned) {
  // The name is stored without its surrounding spaces, and the empty list item is accepted here
  // because the heading beside it has text.
  auto created =
      post("/review-templates",
           {{"name", "  晨间  "}, {"content", "<h4 onmouseover=x>感恩</h4><ul><li></li></ul>"}});
  ASSERT_EQ(created.status, 200) << created.raw;
  auto id = created.body["data"]["id"].get<std::int64_t>();
  EXPECT_EQ(created.body["data"]["name"], "晨间");
  EXPECT_EQ(created.body["data"]["content"], "<h4>感恩</h4><ul><li></li></ul>");
  EXPECT_EQ(post("/review-templates", {{"name", " "}, {"content", "<p>x</p>"}}).status, 400);
  // A list holding nothing but a non-breaking space counts as empty, so markup alone does not make
  // a template.
  EXPECT_EQ(
      post("/review-templates", {{"name", "空"}, {"content", "<ul><li>&nbsp;</li></ul>"}}).status,
      400);
  EXPECT_EQ(
      post("/review-templates", {{"name", std::string(101, 'n')}, {"content", "<p>x</p>"}}).status,
      400);

  auto other = newAccount();
  // The list is limited to the account asking, and knowing the id does not help: changing or
  // deleting a foreign template answers 404, like an id that does not exist.
  EXPECT_EQ(get("/review-templates", other.token).body["data"].size(), 0u);
  EXPECT_EQ(put("/review-templates/" + std::to_string(id), {{"name", "x"}, {"content", "<p>y</p>"}},
                other.token)
                .status,
            404);
  EXPECT_EQ(del("/review-templates/" + std::to_string(id), Json::object(), other.token).status,
            404);

  auto updated = put("/review-templates/" + std::to_string(id),
                     {{"name", "晚间"}, {"content", "<p>反思</p>"}});
  EXPECT_EQ(updated.body["data"]["name"], "晚间");
  EXPECT_EQ(get("/review-templates").body["data"][0]["content"], "<p>反思</p>");
  EXPECT_EQ(del("/review-templates/" + std::to_string(id)).status, 200);
  EXPECT_EQ(get("/review-templates").body["data"].size(), 0u);
}

TEST_F(DiaryApi, DayThemes) {
  // A day without a theme is answered with an empty theme, not with an error, so a client can read
  // any day before one has been saved.
  EXPECT_EQ(get("/day-themes/2026-05-01").body["data"]["theme"], "");
  ASSERT_EQ(
      put("/day-themes/2026-05-01", {{"theme", "搬家"}, {"is_ai_generated", false}, {"level", 2}})
          .status,
      200);
  ASSERT_EQ(put("/day-themes/2026-05-03", {{"theme", "生日"}, {"level", nullptr}}).status, 200);
  EXPECT_EQ(put("/day-themes/2026-05-03", {{"theme", "x"}, {"level", 4}}).status, 400);
  // The range is an object keyed by date, unlike the array that the reviews' range returns. May 3
  // still has its null level, so the refused save with level 4 did not overwrite it.
  auto range = get("/day-themes/range/2026-05-01/2026-05-31").body["data"];
  EXPECT_EQ(
      range["2026-05-01"],
      Json({{"date", "2026-05-01"}, {"theme", "搬家"}, {"is_ai_generated", false}, {"level", 2}}));
  EXPECT_TRUE(range["2026-05-03"]["level"].is_null());
  EXPECT_EQ(del("/day-themes/2026-05-01").status, 200);
  EXPECT_FALSE(get("/day-themes/range/2026-05-01/2026-05-31").body["data"].contains("2026-05-01"));
  // The suggestion is taken from the text without its tags and ends before the first comma, so the
  // remark about the scenery is not part of it.
  auto suggestion =
      post("/day-themes/2026-05-01/generate-ai", {{"content", "<p>和朋友去爬山，风景很好。</p>"}});
  EXPECT_EQ(suggestion.body["data"]["theme"], "和朋友去爬山");
}

TEST_F(DiaryApi, ImprintStreamVersionsDraftsAndRestore) {
  const std::string base = "/daily-reviews/2026-05-06";
  // Reading an untouched day already gives a complete state with revision 0, an empty diary and
  // the default settings. Composing is refused because there is nothing yet to write from.
  auto empty = get(base + "/captures").body["data"];
  EXPECT_EQ(empty["revision"], 0);
  EXPECT_EQ(empty["diaryHtml"], "");
  EXPECT_EQ(empty["autoSettings"]["time"], "23:30");
  EXPECT_EQ(post(base + "/compose", Json::object()).code(), "COMPOSE_EMPTY");

  auto added =
      post(base + "/captures",
           {{"text", "<b>看到</b>晚霞"},
            {"images",
             {"/uploads/images/a.png", "/uploads/images/a.png", "javascript:x", "/etc/passwd"}},
            {"capturedAt", "2026-05-06T10:15:00.000Z"}});
  ASSERT_EQ(added.status, 200) << added.raw;
  auto capture = added.body["data"]["entries"][0];
  // Of the four images sent, the repeated path is stored once, and the script URL and the path
  // outside the uploads are left out. The capture is still accepted, without an error for the
  // dropped entries.
  EXPECT_EQ(capture["images"], Json({"/uploads/images/a.png"}));
  // Two counters are at work: version belongs to one capture and starts at 0, revision belongs to
  // the whole day and has gone from 0 to 1 with this addition.
  EXPECT_EQ(capture["version"], 0);
  EXPECT_EQ(added.body["data"]["revision"], 1);
  auto id = capture["id"].get<std::string>();

  EXPECT_EQ(patch(base + "/captures/" + id, {{"text", "晚霞很美"}, {"expectedVersion", 0}}).status,
            200);
  // The edit before this one raised the version from 0 to 1, so a second window that still expects
  // 0 is refused instead of overwriting the newer text.
  auto stale = patch(base + "/captures/" + id, {{"text", "另一个窗口"}, {"expectedVersion", 0}});
  EXPECT_EQ(stale.status, 409);
  EXPECT_EQ(stale.code(), "CAPTURE_VERSION_CONFLICT");
  EXPECT_EQ(patch(base + "/captures/nope", {{"text", "x"}, {"expectedVersion", 0}}).code(),
            "CAPTURE_NOT_FOUND");

  // Saves a diary first, so that applying the draft has something to replace and restoring has
  // something to bring back.
  ASSERT_EQ(put(base, {{"content", "<p>旧日记</p>"}}).status, 200);
  auto composed = post(base + "/compose", Json::object()).body["data"];
  ASSERT_TRUE(composed["draft"].is_object());
  auto draft = composed["draft"]["html"].get<std::string>();
  EXPECT_NE(draft.find("晚霞很美"), std::string::npos);
  EXPECT_EQ(draft.find("<b>"), std::string::npos) << "a moment's text is text, not markup";
  // A draft is applied only under its own id. The refusal leaves it in place, as the next request
  // applies that same draft.
  EXPECT_EQ(post(base + "/apply-draft", {{"draftId", "other"}}).code(), "DRAFT_CONFLICT");
  // Applying moves three things at once: the draft becomes the diary, the old diary becomes
  // previousDiary, and the draft slot is emptied.
  auto applied = post(base + "/apply-draft", {{"draftId", composed["draft"]["id"]}}).body["data"];
  EXPECT_EQ(applied["diaryHtml"], draft);
  EXPECT_EQ(applied["previousDiary"]["html"], "<p>旧日记</p>");
  EXPECT_TRUE(applied["draft"].is_null());
  auto restored = post(base + "/restore-diary", Json::object()).body["data"];
  EXPECT_EQ(restored["diaryHtml"], "<p>旧日记</p>");
  EXPECT_EQ(restored["previousDiary"]["html"], draft)
      << "the replaced draft can be restored in turn";
  // Restoring swaps the diary and previousDiary, and it counts as a new change: the revision goes
  // up, not back to the number the old text once had.
  EXPECT_GT(restored["revision"].get<int>(), applied["revision"].get<int>());

  EXPECT_EQ(del(base + "/captures/" + id, {{"expectedVersion", 0}}).status, 409);
  // Version 1 comes from the single successful edit. The refused edits did not raise it, and
  // neither did composing, applying or restoring, which change the diary and not the capture.
  EXPECT_EQ(del(base + "/captures/" + id, {{"expectedVersion", 1}}).body["data"]["entries"].size(),
            0u);

  // The reply must equal exactly these three fields. The refusals below cover a string in place of
  // a boolean and 24:00, which has the right shape but lies past the last minute of a day.
  auto settings = put("/daily-reviews/imprint-auto-settings",
                      {{"enabled", true}, {"time", "22:05"}, {"timezone", "Asia/Tokyo"}});
  EXPECT_EQ(settings.body["data"],
            Json({{"enabled", true}, {"time", "22:05"}, {"timezone", "Asia/Tokyo"}}));
  EXPECT_EQ(put("/daily-reviews/imprint-auto-settings", {{"enabled", "yes"}}).status, 400);
  EXPECT_EQ(
      put("/daily-reviews/imprint-auto-settings", {{"enabled", true}, {"time", "24:00"}}).status,
      400);
}

// The calendar day of now shifted by `hours`, as a fixed-offset zone sees it.
std::string dayAtOffset(int hours, int plusDays = 0) {
  // Shifting the UTC clock and cutting it to whole days gives the zone's date without a time zone
  // database. At 11:00 UTC, 14 hours lead to 01:00 on the next day, and -12 hours to 23:00 on the
  // day before.
  auto shifted = std::chrono::system_clock::now() + std::chrono::hours(hours + 24 * plusDays);
  auto days = std::chrono::floor<std::chrono::days>(shifted);
  std::chrono::year_month_day ymd{days};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return text;
}

TEST_F(DiaryApi, AMomentIsRefusedForADayAfterTheAccountsToday) {
  // UTC+14: its today is the latest anywhere; the day after it is future in every zone.
  ASSERT_EQ(put("/auth/profile", {{"settings", {{"timezone", "Etc/GMT-14"}}}}).status, 200);
  // Etc zone names carry the opposite sign to the usual notation, so Etc/GMT-14 is 14 hours ahead
  // of UTC and the matching offset is +14.
  const auto today = dayAtOffset(14);
  EXPECT_EQ(post("/daily-reviews/" + today + "/captures", {{"text", "跨过日期变更线"}}).status, 200);
  auto tomorrow = post("/daily-reviews/" + dayAtOffset(14, 1) + "/captures", {{"text", "明天"}});
  EXPECT_EQ(tomorrow.status, 400);
  EXPECT_EQ(tomorrow.code(), "CAPTURE_FUTURE_DAY");
  // The day can still be read although nothing may be added to it, and its empty list shows that
  // the refused moment was not stored.
  EXPECT_EQ(get("/daily-reviews/" + dayAtOffset(14, 1) + "/captures").body["data"]["entries"].size(),
            0u);
  // In UTC-12 that same day of UTC+14 has not come yet: the account's own zone decides.
  ASSERT_EQ(put("/auth/profile", {{"settings", {{"timezone", "Etc/GMT+12"}}}}).status, 200);
  // The two zones lie 26 hours apart, more than a full day, so this date is still ahead in UTC-12
  // at whatever hour the test runs.
  EXPECT_EQ(post("/daily-reviews/" + today + "/captures", {{"text", "还没到"}}).code(),
            "CAPTURE_FUTURE_DAY");
  EXPECT_EQ(post("/daily-reviews/" + dayAtOffset(-12) + "/captures", {{"text", "今天"}}).status,
            200);
}

TEST_F(DiaryApi, ADayWithOnlyASavedDiaryIsComposedFromIt) {
  const std::string base = "/daily-reviews/2026-05-09";
  ASSERT_EQ(put(base, {{"content", "<p>上午去了<b>图书馆</b></p><p>晚上 &lt;散步&gt;</p>"}}).status,
            200);
  auto composed = post(base + "/compose", Json::object());
  ASSERT_EQ(composed.status, 200) << composed.raw;
  // The diary is reduced to text and escaped again for the draft. The bold tag therefore
  // disappears, while the brackets the writer typed stay visible as entities and do not turn into
  // a tag.
  auto html = composed.body["data"]["draft"]["html"].get<std::string>();
  EXPECT_NE(html.find("图书馆"), std::string::npos) << html;
  EXPECT_EQ(html.find("<b>"), std::string::npos) << "the diary is taken as text";
  EXPECT_NE(html.find("&lt;散步&gt;"), std::string::npos) << html;
  EXPECT_EQ(post("/daily-reviews/2026-05-10/compose", Json::object()).code(), "COMPOSE_EMPTY");
}

TEST_F(DiaryApi, ARepeatedSaveWithOneCaptureIdStoresOneCapture) {
  const std::string base = "/daily-reviews/2026-05-07/captures";
  // The client chooses the id, so it can repeat a save whose reply it never received. Moments sent
  // without an id, as in other tests, are accepted too.
  Json capture = {{"id", "7f0c1c9e-2b1d-4c55-9a43-1a2b3c4d5e6f"}, {"text", "楼下的桂花开了"}};
  auto first = post(base, capture);
  ASSERT_EQ(first.status, 200) << first.raw;
  auto again = post(base, capture);
  ASSERT_EQ(again.status, 200) << again.raw;
  ASSERT_EQ(again.body["data"]["entries"].size(), 1u);
  EXPECT_EQ(again.body["data"]["entries"][0]["id"], capture["id"]);
  EXPECT_EQ(again.body["data"]["revision"], first.body["data"]["revision"])
      << "a repeat changes nothing";

  capture["text"] = "另一句话";
  // A repeat is recognised by its content as well as its id: the same id with a different text is
  // a conflict, not an edit.
  EXPECT_EQ(post(base, capture).code(), "CAPTURE_ID_CONFLICT");
  // An id that is present but empty is refused, which differs from leaving the field out. The
  // others hold a space, a path step and a quote.
  for (const char* bad : {"", "has space", "../x", "x\"y"}) {
    EXPECT_EQ(post(base, {{"id", bad}, {"text", "x"}}).code(), "INVALID_CAPTURE_ID") << bad;
  }
  EXPECT_EQ(post(base, {{"id", std::string(101, 'a')}, {"text", "x"}}).code(),
            "INVALID_CAPTURE_ID");
  // Another day may carry the same id: ids are the writer's, per day.
  EXPECT_EQ(post("/daily-reviews/2026-05-08/captures", capture).status, 200);
}

TEST_F(DiaryApi, TheDraftIsWrittenFromMomentsRecordsAndTodosOfTheDay) {
  ASSERT_EQ(
      service_->put("/api/auth/profile", {{"settings", {{"timezone", "Asia/Shanghai"}}}}, token_)
          .status,
      200);
  const std::string base = "/daily-reviews/2026-05-09";
  // The account is on Shanghai time, so the day's limits are Shanghai midnights. The second record
  // starts at 18:00 UTC on May 9, which is already 02:00 on May 10 there, and must stay out of the
  // draft.
  auto records = post(
      "/records/batch",
      Json::array({{{"startTime", "2026-05-09T09:00:00+08:00"},
                    {"endTime", "2026-05-09T10:30:00+08:00"},
                    {"content", "读<书>"},
                    {"tags", {"学习"}}},
                   // Another day in Shanghai, though the same day in UTC.
                   {{"startTime", "2026-05-10T02:00:00+08:00"},
                    {"endTime", "2026-05-10T03:00:00+08:00"},
                    {"content", "第二天的事"}}}));
  ASSERT_EQ(records.status, 201) << records.raw;
  auto done = post("/todos", {{"title", "买菜"}, {"taskDate", "2026-05-09"}});
  put("/todos/" + std::to_string(done.body["data"]["id"].get<std::int64_t>()),
      {{"status", "completed"}});
  post("/todos", {{"title", "回邮件"}, {"taskDate", "2026-05-09"}});

  // No moment yet: records and todos are enough for a draft.
  auto composed = post(base + "/compose", Json::object());
  ASSERT_EQ(composed.status, 200) << composed.raw;
  auto html = composed.body["data"]["draft"]["html"].get<std::string>();
  EXPECT_NE(html.find("09:00–10:30 读&lt;书&gt;（学习）"), std::string::npos) << html;
  // 09:00 to 10:30 is 90 minutes. Had the next day's hour been added, the total would read 2 hours
  // 30 minutes.
  EXPECT_NE(html.find("1 小时 30 分钟"), std::string::npos) << html;
  EXPECT_EQ(html.find("第二天的事"), std::string::npos) << html;
  EXPECT_NE(html.find("完成了 1 / 2 件待办：买菜。"), std::string::npos) << html;
  EXPECT_NE(html.find("还没完成：回邮件。"), std::string::npos) << html;

  ASSERT_EQ(post(base + "/captures", {{"text", "午后下了雨"}, {"capturedAt", "2026-05-09T06:05:00Z"}})
                .status,
            200);
  html = post(base + "/compose", Json::object()).body["data"]["draft"]["html"].get<std::string>();
  // 06:05 UTC is shown as 14:05 in the account's zone, and moments come before the section on
  // time. A missing moment would give npos, the largest value, and fail the comparison too.
  EXPECT_LT(html.find("<strong>14:05</strong> 午后下了雨"), html.find("时间都去了哪儿")) << html;
}

TEST_F(DiaryApi, Writers) {
  // The two records name their tags in different ways, as a path in tags and as an object with
  // "full" in hierarchicalTags. The path 学习/阅读 is summed under its first part, 学习.
  Json dayRecords = {{{"startTime", "2026-05-06T01:00:00.000Z"},
                      {"endTime", "2026-05-06T03:00:00.000Z"},
                      {"content", "读书"},
                      {"tags", {"学习/阅读"}}},
                     {{"startTime", "2026-05-06T04:00:00.000Z"},
                      {"endTime", "2026-05-06T05:00:00.000Z"},
                      {"content", "跑步"},
                      {"hierarchicalTags", {{{"full", "运动"}}}}}};
  // The share is rounded as the analytics page rounds it (120 of 180 minutes: 67 %), and only the
  // client's own today is called today.
  struct Case {
    // An empty optional leaves "today" out of the request, which must give the dated opening just
    // as a different day does.
    std::optional<std::string> today;
    std::string opening;
  };
  for (const auto& c : std::vector<Case>{{"2026-05-06", "今天共记录 2 段时间"},
                                         {"2026-05-09", "2026年5月6日共记录 2 段时间"},
                                         {std::nullopt, "2026年5月6日共记录 2 段时间"}}) {
    Json body = {{"date", "2026-05-06"}, {"records", dayRecords}};
    if (c.today) body["today"] = *c.today;
    auto summary = post("/ai/generate-daily-summary", body);
    ASSERT_EQ(summary.status, 200) << summary.raw;
    auto text = summary.body["data"]["summary"].get<std::string>();
    // rfind with position 0 looks only at the start of the text, so the result is 0 exactly when
    // the summary begins with the expected words.
    EXPECT_EQ(text.rfind(c.opening, 0), 0u) << text;
    EXPECT_NE(text.find("合计 3 小时"), std::string::npos) << text;
    EXPECT_NE(text.find("「学习」：2 小时，占 67%"), std::string::npos) << text;
  }
  EXPECT_EQ(post("/ai/generate-daily-summary", {{"date", "2026-05-06"}, {"records", Json::array()}})
                .status,
            400);

  auto organised = post("/ai/organize-voice-review",
                        {{"voiceText", "嗯今天去了公园 然后看书"}, {"date", "2026-05-06"}});
  ASSERT_EQ(organised.status, 200);
  // The filler 嗯 at the start is removed and a closing full stop added; the words between stay as
  // spoken, including the space.
  EXPECT_EQ(organised.body["data"]["organizedContent"], "今天去了公园 然后看书。");
  EXPECT_GT(organised.body["data"]["wordCount"].get<int>(), 0);
}

}  // namespace
}  // namespace velmoria::testing

namespace velmoria::testing {
namespace {

TEST_F(DiaryApi, AStylePreviewIsWrittenFromSampleDataInTheChosenStyle) {
  auto preview = [&](const std::string& kind, const Json& prefs) {
    // A failed status is reported with EXPECT because ASSERT returns without a value, which a
    // lambda returning a string does not allow. A missing preview becomes an empty string.
    auto r = post("/ai/summary-prefs/preview", {{"kind", kind}, {"prefs", prefs}});
    EXPECT_EQ(r.status, 200) << r.raw;
    return r.body["data"].value("preview", std::string());
  };
  // Empty preferences give the default daily text, the yardstick for the styles below. Its three
  // records come from the sample data, since this account has none.
  auto plain = preview("daily", Json::object());
  EXPECT_NE(plain.find("今天共记录 3 段时间"), std::string::npos) << plain;
  struct Case {
    const char* what;
    Json prefs;
    std::string contains;
  };
  for (const auto& c : std::vector<Case>{
           {"warm", {{"tone", "warm"}}, "辛苦了"},
           {"encouraging", {{"tone", "encouraging"}}, "继续保持"},
           {"sharp", {{"tone", "sharp"}}, "直说重点"},
           {"first person", {{"person", "first"}}, "我今天记录了"},
           {"second person", {{"person", "second"}}, "你今天记录了"},
           {"own words", {{"custom", "多写感受"}}, "多写感受"},
       }) {
    auto text = preview("daily", c.prefs);
    EXPECT_NE(text.find(c.contains), std::string::npos) << c.what << ": " << text;
    // Differing from the default as well as containing the phrase shows that the preference
    // changed the text, and that the phrase was not simply there before.
    EXPECT_NE(text, plain) << c.what;
  }
  // Only the order of the sizes is checked, short below default below long, so the sample wording
  // may change without breaking the test.
  auto shortText = preview("daily", {{"length", "short"}});
  auto longText = preview("daily", {{"length", "long"}});
  EXPECT_LT(shortText.size(), plain.size());
  EXPECT_GT(longText.size(), plain.size());
  EXPECT_FALSE(preview("weekly", Json::object()).empty());
  EXPECT_NE(preview("weekly", Json::object()), plain);

  // An unknown kind and an unknown tone are refused instead of quietly falling back to the default
  // style.
  EXPECT_EQ(post("/ai/summary-prefs/preview", {{"kind", "monthly"}}).status, 400);
  EXPECT_EQ(
      post("/ai/summary-prefs/preview", {{"kind", "daily"}, {"prefs", {{"tone", "angry"}}}}).status,
      400);
}

}  // namespace
}  // namespace velmoria::testing
