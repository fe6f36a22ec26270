// The diary area: daily reviews, review templates, day themes and the diary's
// writers (daily summary, spoken review). The imprint stream lives in
// stream_routes.cpp. Every body of HTML is cleaned (html_cleaner.h) before it
// is stored, whoever sends it.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/area.h"
#include "db/database.h"
#include "diary/diary_advisor.h"
#include "diary/html_cleaner.h"
#include "diary/repository.h"
#include "diary/routes_internal.h"
#include "http/envelope.h"
#include "http/json.h"
#include "records/time_text.h"
#include "util/clock.h"

namespace velmoria::service::diary {

// Answers the HTTP requests for reviews, templates and day themes, and hands text to the advisor
// for titles, summaries and tidied speech. registerArea ties paths to handlers. A storing handler
// first checks path and body, with http::refuse ending the request on bad input, then opens a
// connection, builds a DiaryRepository for the requesting user and turns the result into JSON. The
// writers and suggestTheme take no context: they pass checked text to the one shared advisor and
// store nothing.
const DiaryAdvisor& advisor() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for handlers and for the stream routes that receive it.
  static const auto local = makeLocalDiaryAdvisor();
  return *local;
}

namespace {

constexpr std::size_t kReviewMaxBody = 4 * 1024 * 1024;
// Counted in code points, not bytes: a name of 100 Chinese characters fits although it takes 300
// bytes in UTF-8.
constexpr std::size_t kTemplateNameMax = 100;
constexpr std::size_t kThemeMax = 100;
constexpr std::size_t kExcerptLength = 120;
constexpr std::size_t kSummaryRecordsMax = 500;
constexpr std::size_t kSpokenTextMax = 20000;

// Cuts UTF-8 text after `count` code points without splitting a character. The lead byte gives
// each step: for "a中b" and a count of 2 it moves 1 byte, then 3, and returns the first 4 bytes.
std::string firstCodePoints(const std::string& text, std::size_t count) {
  std::size_t i = 0, seen = 0;
  while (i < text.size() && seen < count) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    i += c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : 4;
    ++seen;
  }
  // If the text ends in the middle of a character, the last step lands past the end; the min
  // brings it back.
  return text.substr(0, std::min(i, text.size()));
}

// Strips only spaces, tabs, CR and LF at both ends, so text made of nothing else becomes empty and
// fails the callers' empty checks. Inner blanks stay.
std::string trimmedCopy(const std::string& text) {
  auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Only the location fields the client sends are kept, each checked.
std::optional<std::string> locationOf(const http::Json& body) {
  const auto* loc = http::optionalObject(body, "captureLocation");
  // A body without a location is valid; the repository then gets nullopt.
  if (!loc) return std::nullopt;
  double latitude = http::requireNumber(*loc, "latitude");
  double longitude = http::requireNumber(*loc, "longitude");
  // The finite checks are needed beside the ranges: comparing NaN with a bound is false, so NaN
  // would pass the range tests alone.
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || latitude < -90 || latitude > 90 ||
      longitude < -180 || longitude > 180) {
    http::refuse(400, "位置坐标无效", "INVALID_LOCATION");
  }
  http::Json kept{{"latitude", latitude}, {"longitude", longitude}};
  // Unlike the coordinates, an accuracy that is negative or not finite is dropped and the save
  // goes on.
  if (auto accuracy = http::optionalNumber(*loc, "accuracy");
      accuracy && std::isfinite(*accuracy) && *accuracy >= 0) {
    kept["accuracy"] = *accuracy;
  }
  for (const char* field : {"label", "city", "source", "capturedAt"}) {
    if (auto value = http::optionalString(*loc, field)) kept[field] = firstCodePoints(*value, 100);
  }
  return http::dump(kept);
}

http::Response getReview(const app::Context& ctx, const http::Request& req) {
  auto date = dayParam(req);
  auto conn = ctx.db.connection();
  auto review = DiaryRepository(*conn, req.userId).review(date);
  if (!review) http::refuse(404, "该日期还没有复盘", "NOT_FOUND");
  return http::ok(reviewJson(*review));
}

http::Response saveReview(const app::Context& ctx, const http::Request& req) {
  auto date = dayParam(req);
  auto body = http::parseObject(req);
  auto clean = cleanHtml(http::requireString(body, "content"));
  // Tested on the cleaned result, so a body whose markup is all removed by cleaning counts as
  // empty.
  if (!hasVisibleContent(clean)) http::refuse(400, "复盘内容不能为空", "EMPTY_CONTENT");
  auto location = locationOf(body);
  // The revision the writer started from; a writer that sends none (an
  // outside tool) replaces the entry as before.
  auto baseRevision = http::optionalInt(body, "baseRevision");
  auto conn = ctx.db.connection();
  // The revision check and the write share this transaction. It must open before the entry is
  // read, so that the compared revision and the write belong together; a conflict leaves before
  // the commit.
  db::Transaction tx(*conn);
  DiaryRepository repo(*conn, req.userId);
  if (baseRevision) {
    auto current = repo.review(date);
    // A day without an entry counts as revision 0, so a writer that sends 0 expects to create it.
    // Example: two editors start from 3, the first save raises the revision, and the second, still
    // sending 3, gets a 409 instead of overwriting.
    if ((current ? current->revision : 0) != *baseRevision) {
      http::refuse(409, "这篇复盘已在其他地方更新", "REVIEW_CONFLICT");
    }
  }
  auto saved = repo.saveReview(date, clean.html, clean.plainText, countWords(clean.plainText),
                               clean.firstImage, location, util::nowMs());
  tx.commit();
  return http::ok(reviewJson(saved));
}

http::Response deleteReview(const app::Context& ctx, const http::Request& req) {
  auto date = dayParam(req);
  auto conn = ctx.db.connection();
  if (!DiaryRepository(*conn, req.userId).deleteReview(date)) {
    http::refuse(404, "该日期还没有复盘", "NOT_FOUND");
  }
  return http::okMessage("复盘已删除");
}

std::pair<std::string, std::string> rangeOf(const http::Request& req) {
  auto start = dayParam(req, "start");
  auto end = dayParam(req, "end");
  // Comparing as text gives calendar order because dayParam has let through only zero-padded,
  // ten-character dates. Equal days are allowed and mean a range of one day.
  if (start > end) http::refuse(400, "开始日期不能晚于结束日期", "INVALID_RANGE");
  return {start, end};
}

http::Response reviewRange(const app::Context& ctx, const http::Request& req) {
  auto [start, end] = rangeOf(req);
  auto conn = ctx.db.connection();
  auto list = http::Json::array();
  for (const auto& r : DiaryRepository(*conn, req.userId).reviews(start, end))
    list.push_back(reviewJson(r));
  return http::ok(list);
}

http::Response reviewSummaries(const app::Context& ctx, const http::Request& req) {
  auto [start, end] = rangeOf(req);
  auto conn = ctx.db.connection();
  auto list = http::Json::array();
  for (const auto& r : DiaryRepository(*conn, req.userId).reviews(start, end)) {
    auto excerpt = r.plainContent;
    // Line breaks become spaces so that the excerpt reads as one line; the swap is one character
    // for one, so it does not change where the cut falls.
    std::replace(excerpt.begin(), excerpt.end(), '\n', ' ');
    http::Json summary{{"date", r.date},
                       {"excerpt", firstCodePoints(excerpt, kExcerptLength)},
                       {"wordCount", r.wordCount},
                       {"createdAt", util::isoUtc(r.createdAt)},
                       {"updatedAt", util::isoUtc(r.updatedAt)}};
    // The key is left out when the review has no image, so clients must treat it as optional.
    if (!r.firstImage.empty()) summary["firstImage"] = r.firstImage;
    list.push_back(std::move(summary));
  }
  return http::ok(list);
}

// Expects a date already in YYYY-MM-DD form, since it cuts the parts out by position and checks
// nothing.
std::int64_t dayNumber(const std::string& date) {
  // Days since 1970-01-01 (civil calendar), for counting runs of days.
  int y = std::atoi(date.substr(0, 4).c_str());
  unsigned m = static_cast<unsigned>(std::atoi(date.substr(5, 2).c_str()));
  unsigned d = static_cast<unsigned>(std::atoi(date.substr(8, 2).c_str()));
  // Years are counted from March, which puts the leap day at the end: January and February belong
  // to the year before. 2024-02-29 is thus the last day of 2023, and 2024-03-01 the first of 2024.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day within the March-based year, from 0. The negative -3 is added to an unsigned month, which
  // wraps round to the right value: March gives 0, February takes +9 and gives 11.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years, or 146097 days; 719468 moves the zero point to 1970-01-01. For
  // 2024-03-01: era 5, year 24 of the era, day 0, so doe is 8766 and the result 730485 + 8766 -
  // 719468 = 19783.
  return static_cast<std::int64_t>(era) * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

http::Response reviewStatistics(const app::Context& ctx, const http::Request& req) {
  auto conn = ctx.db.connection();
  DiaryRepository repo(*conn, req.userId);
  // These bounds are texts that enclose all valid dates, not days that a request could ask for:
  // isCalendarDate refuses the year 0000.
  auto all = repo.reviews("0000-01-01", "9999-12-31");
  std::int64_t words = 0, longest = 0, run = 0, previous = 0;
  for (const auto& r : all) {
    words += r.wordCount;
    auto day = dayNumber(r.date);
    // Relies on the reviews coming in ascending date order, as do firstDate and lastDate below.
    // Entries on May 1, 2 and 4 give runs of 1, 2 and 1, so the longest is 2.
    run = (run > 0 && day == previous + 1) ? run + 1 : 1;
    previous = day;
    longest = std::max(longest, run);
  }
  auto count = static_cast<std::int64_t>(all.size());
  // With no reviews the average is 0, avoiding a division by zero, and both dates are null.
  // Otherwise the average is a whole number with the fraction dropped: 25 words in 2 reviews give
  // 12.
  http::Json stats{{"totalReviews", count},
                   {"totalWords", words},
                   {"averageWords", count ? words / count : 0},
                   {"longestStreak", longest},
                   {"firstDate", all.empty() ? http::Json() : http::Json(all.front().date)},
                   {"lastDate", all.empty() ? http::Json() : http::Json(all.back().date)}};
  return http::ok(stats);
}

// ---- templates ----

http::Json templateJson(const Template& t) {
  return {{"id", t.id},
          {"name", t.name},
          {"content", t.content},
          {"createdAt", util::isoUtc(t.createdAt)},
          {"updatedAt", util::isoUtc(t.updatedAt)}};
}

std::int64_t templateId(const http::Request& req) {
  const auto& text = req.param("id");
  // Eighteen digits always fit in 64 bits, so std::stoll below cannot overflow. A malformed id
  // gets the same 404 as an unknown one.
  if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), ::isdigit)) {
    http::refuse(404, "模板不存在", "NOT_FOUND");
  }
  return std::stoll(text);
}

// Shared by create and update so that both apply the same rules. The name is trimmed before it is
// checked, and the trimmed name and cleaned HTML are what gets stored.
std::pair<std::string, std::string> templateFields(const http::Request& req) {
  auto body = http::parseObject(req);
  auto name = trimmedCopy(http::requireString(body, "name"));
  if (name.empty()) http::refuse(400, "请输入模板名称", "NAME_REQUIRED");
  if (codePointCount(name) > kTemplateNameMax)
    http::refuse(400, "模板名称不能超过100个字符", "NAME_TOO_LONG");
  auto clean = cleanHtml(http::requireString(body, "content"));
  if (!hasVisibleContent(clean)) http::refuse(400, "请输入模板内容", "CONTENT_REQUIRED");
  return {name, clean.html};
}

http::Response listTemplates(const app::Context& ctx, const http::Request& req) {
  auto conn = ctx.db.connection();
  auto list = http::Json::array();
  for (const auto& t : DiaryRepository(*conn, req.userId).templates())
    list.push_back(templateJson(t));
  return http::ok(list);
}

http::Response createTemplate(const app::Context& ctx, const http::Request& req) {
  auto [name, content] = templateFields(req);
  auto conn = ctx.db.connection();
  return http::ok(templateJson(
      DiaryRepository(*conn, req.userId).createTemplate(name, content, util::nowMs())));
}

http::Response updateTemplate(const app::Context& ctx, const http::Request& req) {
  auto id = templateId(req);
  auto [name, content] = templateFields(req);
  auto conn = ctx.db.connection();
  DiaryRepository repo(*conn, req.userId);
  if (!repo.updateTemplate(id, name, content, util::nowMs()))
    http::refuse(404, "模板不存在", "NOT_FOUND");
  // Reads the row again because updateTemplate only reports success, while the answer also needs
  // the stored creation time.
  return http::ok(templateJson(*repo.findTemplate(id)));
}

http::Response deleteTemplate(const app::Context& ctx, const http::Request& req) {
  auto id = templateId(req);
  auto conn = ctx.db.connection();
  if (!DiaryRepository(*conn, req.userId).deleteTemplate(id))
    http::refuse(404, "模板不存在", "NOT_FOUND");
  return http::okMessage("模板已删除");
}

// ---- day themes ----

http::Json themeJson(const DayTheme& t) {
  return {{"date", t.date},
          {"theme", t.theme},
          {"is_ai_generated", t.aiGenerated},
          {"level", t.level ? http::Json(*t.level) : http::Json()}};
}

http::Response getTheme(const app::Context& ctx, const http::Request& req) {
  auto date = dayParam(req);
  auto conn = ctx.db.connection();
  auto theme = DiaryRepository(*conn, req.userId).theme(date);
  // A day without a theme is a normal answer, not a 404 as for reviews: the client gets an empty
  // theme, false and a null level.
  return http::ok(themeJson(theme.value_or(DayTheme{date, "", false, std::nullopt})));
}

http::Response themeRange(const app::Context& ctx, const http::Request& req) {
  auto [start, end] = rangeOf(req);
  auto conn = ctx.db.connection();
  // An object keyed by date rather than a list; a day for which the repository returns no theme
  // has no key.
  auto byDate = http::Json::object();
  for (const auto& t : DiaryRepository(*conn, req.userId).themes(start, end))
    byDate[t.date] = themeJson(t);
  return http::ok(byDate);
}

http::Response setTheme(const app::Context& ctx, const http::Request& req) {
  auto date = dayParam(req);
  auto body = http::parseObject(req);
  // An omitted field falls back to its default, not to the stored value: no theme text means an
  // empty one, no flag means false, no level means none.
  DayTheme theme{date, trimmedCopy(http::optionalString(body, "theme").value_or("")),
                 http::optionalBool(body, "is_ai_generated").value_or(false),
                 http::optionalInt(body, "level")};
  if (codePointCount(theme.theme) > kThemeMax)
    http::refuse(400, "日主题不能超过100个字符", "THEME_TOO_LONG");
  if (theme.level && (*theme.level < 0 || *theme.level > 3))
    http::refuse(400, "重要程度无效", "INVALID_LEVEL");
  // Level 0 is accepted as a way to say "no level" and passed on as none, so the answer shows
  // null; 1 to 3 are kept. An absent level does not equal 0 and is left alone.
  if (theme.level == 0) theme.level.reset();
  auto conn = ctx.db.connection();
  DiaryRepository(*conn, req.userId).saveTheme(theme, util::nowMs());
  return http::ok(themeJson(theme));
}

http::Response deleteTheme(const app::Context& ctx, const http::Request& req) {
  auto date = dayParam(req);
  auto conn = ctx.db.connection();
  // The result is ignored on purpose of the answer: deleting a theme that does not exist still
  // reports success, unlike deleteReview with its 404.
  DiaryRepository(*conn, req.userId).deleteTheme(date);
  return http::okMessage("日主题已删除");
}

http::Response suggestTheme(const http::Request& req) {
  // Called only for its check: a bad date is refused, but the day itself plays no part in the
  // title.
  dayParam(req);
  auto body = http::parseObject(req);
  auto text = cleanHtml(http::optionalString(body, "content").value_or("")).plainText;
  auto title = advisor().dayTitle(text);
  // The same title goes out under both keys.
  return http::ok({{"theme", title}, {"suggestion", title}});
}

// ---- writers ----

std::vector<std::string> tagsOf(const http::Json& record) {
  std::vector<std::string> tags;
  if (const auto* list = http::optionalArray(record, "hierarchicalTags")) {
    for (const auto& tag : *list) {
      if (tag.is_object() && tag.contains("full") && tag["full"].is_string())
        tags.push_back(tag["full"]);
      if (tag.is_string()) tags.push_back(tag);
    }
  }
  if (const auto* list = http::optionalArray(record, "tags")) {
    for (const auto& tag : *list) {
      if (tag.is_string()) tags.push_back(tag);
    }
  }
  return tags;
}

http::Response dailySummary(const http::Request& req) {
  auto body = http::parseObject(req);
  auto date = http::requireString(body, "date");
  if (!isCalendarDate(date)) http::refuse(400, "日期格式应为 YYYY-MM-DD", "INVALID_DATE");
  const auto* list = http::optionalArray(body, "records");
  if (!list || list->empty()) http::refuse(400, "当天暂无时间记录，无法生成AI总结", "NO_RECORDS");
  if (list->size() > kSummaryRecordsMax)
    http::refuse(400, "记录太多，无法生成总结", "TOO_MANY_RECORDS");
  // One bad record refuses the whole request, so the advisor never gets a partly read day.
  std::vector<DayRecord> records;
  for (const auto& item : *list) {
    if (!item.is_object()) http::refuse(400, "记录格式不正确", "INVALID_RECORD");
    auto start = records::parseInstant(http::requireString(item, "startTime"));
    auto end = records::parseInstant(http::requireString(item, "endTime"));
    if (!start || !end) http::refuse(400, "记录时间格式不正确", "INVALID_RECORD");
    // An overlong description is cut to 200 code points, not refused, which limits the text passed
    // on per record.
    records.push_back({*start, *end,
                       firstCodePoints(http::optionalString(item, "content").value_or(""), 200),
                       tagsOf(item)});
  }
  // The client names its own today (the diary's day is the device's date); without it the writer
  // names the date.
  auto today = http::optionalString(body, "today");
  return http::ok({{"summary", advisor().dailySummary(date, records, today && *today == date)}});
}

// One of the page's choices, or a 400 naming the field.
std::string styleChoice(const http::Json& prefs, const char* field,
                        std::initializer_list<const char*> allowed) {
  // A missing field means "default", which passes only because each caller lists it among the
  // allowed values.
  auto value = http::optionalString(prefs, field).value_or("default");
  for (const char* choice : allowed)
    if (value == choice) return value;
  http::refuse(400, std::string("字段 ") + field + " 的取值无效", "INVALID_PREFS");
}

http::Response previewSummaryStyle(const http::Request& req) {
  auto body = http::parseObject(req);
  auto kind = http::requireString(body, "kind");
  if (kind != "daily" && kind != "weekly")
    http::refuse(400, "字段 kind 只能是 daily 或 weekly", "INVALID_KIND");
  const auto* prefs = http::optionalObject(body, "prefs");
  // An empty object stands in for missing prefs, so the lookups below need no null case. It is
  // static, so the reference stays valid and no object is built per request.
  static const http::Json kNone = http::Json::object();
  const auto& p = prefs ? *prefs : kNone;
  StylePrefs style;
  style.tone = styleChoice(p, "tone", {"default", "warm", "plain", "encouraging", "sharp"});
  style.length = styleChoice(p, "length", {"default", "short", "medium", "long"});
  style.person = styleChoice(p, "person", {"default", "first", "second"});
  // Free text has no list to be checked against; it is only cut to 300 code points.
  style.custom = firstCodePoints(http::optionalString(p, "custom").value_or(""), 300);
  return http::ok({{"preview", advisor().stylePreview(kind == "weekly", style)}});
}

http::Response organiseSpokenReview(const http::Request& req) {
  auto body = http::parseObject(req);
  auto text = trimmedCopy(http::requireString(body, "voiceText"));
  if (text.empty()) http::refuse(400, "语音内容不能为空", "EMPTY_TEXT");
  // Measured after trimming, so blanks around the speech do not count towards the limit.
  if (codePointCount(text) > kSpokenTextMax) http::refuse(400, "语音内容太长", "TEXT_TOO_LONG");
  auto organised = advisor().organiseSpokenReview(text);
  // Counts the words of the organised text, not of the speech that was sent.
  return http::ok({{"organizedContent", organised}, {"wordCount", countWords(organised)}});
}

}  // namespace

// Accepts only real days of the years 0001 to 9999. Other code here leans on that: the range check
// compares dates as text, and dayNumber cuts them by position.
bool isCalendarDate(std::string_view t) {
  // The length must be tested first, because the fixed positions read here and below exist only in
  // a text of ten characters.
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
  }
  int y = std::atoi(std::string(t.substr(0, 4)).c_str());
  int m = std::atoi(std::string(t.substr(5, 2)).c_str());
  int d = std::atoi(std::string(t.substr(8, 2)).c_str());
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Century years are leap only when divisible by 400: 2000 has a February 29, 1900 does not. So
  // 2024-02-29 passes with a limit of 29, and 2023-02-29 fails against 28.
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

std::string dayParam(const http::Request& req, const std::string& name) {
  const auto& date = req.param(name);
  if (!isCalendarDate(date)) http::refuse(400, "日期格式应为 YYYY-MM-DD", "INVALID_DATE");
  return date;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), that is, one per character:
// "中a" has 4 bytes and counts as 2.
std::size_t codePointCount(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

http::Json reviewJson(const Review& r) {
  http::Json out{{"date", r.date},
                 {"content", r.content},
                 {"plainContent", r.plainContent},
                 {"wordCount", r.wordCount},
                 {"revision", r.revision},
                 {"createdAt", util::isoUtc(r.createdAt)},
                 {"updatedAt", util::isoUtc(r.updatedAt)}};
  if (r.diaryContent) out["diaryContent"] = *r.diaryContent;
  if (r.captureLocationJson) {
    // Parsing without exceptions: stored text that is not valid JSON yields a value that is not an
    // object, so the review is still answered, just without its location.
    auto location = http::Json::parse(*r.captureLocationJson, nullptr, false);
    if (location.is_object()) out["captureLocation"] = location;
  }
  return out;
}

void registerArea(app::Area& area) {
  area.addMigrations("diary", migrations());
  const auto& ctx = area.context;
  auto& r = area.routes;
  // Adapts a handler that needs the context to the router's one-argument form. The handler pointer
  // is copied, as the parameter is gone once bind returns; the context is held by reference and
  // must outlive the routes.
  auto bind = [&ctx](http::Response (*handler)(const app::Context&, const http::Request&)) {
    return [&ctx, handler](const http::Request& req) { return handler(ctx, req); };
  };
  // Literal paths first: the router takes the first route that matches.
  r.get("/daily-reviews/statistics", {}, bind(reviewStatistics));
  r.get("/daily-reviews/range/:start/:end", {}, bind(reviewRange));
  r.get("/daily-reviews/summaries/:start/:end", {}, bind(reviewSummaries));
  registerStreamRoutes(area, advisor());
  r.get("/daily-reviews/:date", {}, bind(getReview));
  r.put("/daily-reviews/:date", {.maxBody = kReviewMaxBody}, bind(saveReview));
  r.del("/daily-reviews/:date", {}, bind(deleteReview));

  r.get("/review-templates", {}, bind(listTemplates));
  r.post("/review-templates", {.maxBody = kReviewMaxBody}, bind(createTemplate));
  r.put("/review-templates/:id", {.maxBody = kReviewMaxBody}, bind(updateTemplate));
  r.del("/review-templates/:id", {}, bind(deleteTemplate));

  r.get("/day-themes/range/:start/:end", {}, bind(themeRange));
  r.get("/day-themes/:date", {}, bind(getTheme));
  r.put("/day-themes/:date", {}, bind(setTheme));
  r.del("/day-themes/:date", {}, bind(deleteTheme));
  // Registered without bind, like the three writers below, because these handlers take only the
  // request. The raised limit matches that of a review, whose content is what gets sent here.
  r.post("/day-themes/:date/generate-ai", {.maxBody = kReviewMaxBody}, suggestTheme);

  r.post("/ai/generate-daily-summary", {.maxBody = 1024 * 1024}, dailySummary);
  r.post("/ai/summary-prefs/preview", {}, previewSummaryStyle);
  r.post("/ai/organize-voice-review", {.maxBody = 256 * 1024}, organiseSpokenReview);
}

}  // namespace velmoria::service::diary
