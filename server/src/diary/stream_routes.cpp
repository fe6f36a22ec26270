// The imprint stream of a day: captured moments with their versions, the
// diary draft composed from them, applying it (the replaced diary is kept so
// it can be restored) and the nightly draft settings. Every change raises the
// day's revision, and every reply is the whole stream, so a client orders
// replies by revision. A capture is changed only by a writer that names the
// version it saw (409 otherwise). A capture carries the id its writer chose,
// so a save repeated after a lost reply stores one capture.
#include <algorithm>
#include <regex>
#include <set>
#include <type_traits>

#include "accounts/time_zone.h"
#include "app/area.h"
#include "db/database.h"
#include "diary/diary_advisor.h"
#include "diary/html_cleaner.h"
#include "diary/repository.h"
#include "diary/routes_internal.h"
#include "http/envelope.h"
#include "http/json.h"
#include "records/time_text.h"
#include "records/zone_clock.h"
#include "util/clock.h"
#include "util/crypto.h"

namespace velmoria::service::diary {

namespace {

// The cap counts paths that passed cleanImages, so dropped entries and repeats use up none of the
// ten places.
constexpr std::size_t kImagesPerCapture = 10;
constexpr std::size_t kCaptureTextMax = 5000;
constexpr std::int64_t kCapturesPerDay = 200;

// Parsing runs with exceptions off, so broken text comes back as a discarded value and turns into
// the fallback, just like a missing column. Well-formed JSON of another shape is returned as it
// is, which is why callers still test is_object or is_string.
http::Json parsedOr(const std::optional<std::string>& text, http::Json fallback) {
  if (!text) return fallback;
  auto value = http::Json::parse(*text, nullptr, false);
  return value.is_discarded() ? fallback : value;
}

// Upload paths of images only; others and repeats dropped, the first ten kept.
std::string cleanImages(const http::Json& list) {
  // The name part admits no dot or slash, so "/uploads/images/a1.PNG" passes (case is ignored)
  // while "/uploads/images/../x.png" does not.
  static const std::regex path(R"(^/uploads/images/[A-Za-z0-9_-]+\.(?:jpe?g|png|gif|webp)$)",
                               std::regex::icase);
  auto kept = http::Json::array();
  std::set<std::string> seen;
  for (const auto& item : list) {
    if (!item.is_string()) continue;
    auto text = item.get<std::string>();
    // The order matters: the length test, in bytes, keeps long strings away from the regex, and
    // the insert comes last so that only valid paths enter `seen`. A repeat makes the insert
    // report false and is skipped.
    if (text.size() > 200 || !std::regex_match(text, path) || !seen.insert(text).second) continue;
    kept.push_back(text);
    if (kept.size() == kImagesPerCapture) break;
  }
  // With nothing kept this is "[]". appendCapture and editCapture compare against exactly that
  // text to tell that no image is left, so the dump has to stay compact.
  return http::dump(kept);
}

http::Json captureJson(const Capture& c) {
  http::Json out{{"id", c.id},
                 {"text", c.text},
                 {"images", parsedOr(c.imagesJson, http::Json::array())},
                 {"capturedAt", c.capturedAt},
                 {"version", c.version},
                 {"source", c.source}};
  // The key is left out, not sent as null, when a capture has no transcript.
  if (c.rawTranscript) out["rawTranscript"] = *c.rawTranscript;
  return out;
}

http::Json settingsJson(const AutoSettings& s) {
  return {{"enabled", s.enabled}, {"time", s.time}, {"timezone", s.timezone}};
}

// A diaryContent that is present wins even when empty; `content` is used only when diaryContent is
// absent. A day without a review gives an empty string, which callers treat as a blank diary.
std::string diaryOf(DiaryRepository& repo, const std::string& date) {
  auto review = repo.review(date);
  if (!review) return "";
  return review->diaryContent.value_or(review->content);
}

// Reads everything through the repository it is given, so inside changeStream it sees that
// transaction's own writes. Draft, previous diary and status become null when absent or
// unreadable.
http::Response streamReply(DiaryRepository& repo, const std::string& date) {
  auto day = repo.streamDay(date);
  auto entries = http::Json::array();
  for (const auto& c : repo.captures(date))
    entries.push_back(captureJson(c));
  http::Json data{{"entries", entries},
                  {"diaryHtml", diaryOf(repo, date)},
                  {"revision", day.revision},
                  {"draft", parsedOr(day.draftJson, nullptr)},
                  {"previousDiary", parsedOr(day.previousJson, nullptr)},
                  {"autoStatus", parsedOr(day.autoStatusJson, nullptr)},
                  {"autoSettings", settingsJson(repo.autoSettings())}};
  return http::ok(data);
}

// Runs one change of a day's stream in a write transaction and answers the
// stream as it stands afterwards.
template <class Change>
http::Response changeStream(const app::Context& ctx, const http::Request& req,
                            const std::string& date, Change&& change) {
  auto conn = ctx.db.connection();
  // Opened before the day is read, so the checks a change makes and the writes that follow belong
  // to one transaction. A refusal inside `change` leaves the function before saveStreamDay and
  // commit are reached.
  db::Transaction tx(*conn);
  DiaryRepository repo(*conn, req.userId);
  auto day = repo.streamDay(date);
  // A change that answers false found nothing to do: the revision stays.
  bool changed = true;
  // The callback's return type decides at compile time: one that returns bool reports whether it
  // changed anything, while one that returns nothing counts as a change. A callback edits `day` in
  // place and must not save it itself.
  if constexpr (std::is_same_v<decltype(change(repo, day)), bool>) changed = change(repo, day);
  else change(repo, day);
  if (changed) repo.saveStreamDay(date, day);
  // The day is read again instead of answering from `day`, so the reply carries the revision as
  // stored. It is built before the commit, on the same connection, so no other writer's change
  // slips in between.
  auto reply = streamReply(repo, date);
  tx.commit();
  return reply;
}

// Must run inside changeStream's transaction, otherwise the version could move between this check
// and the write. A missing capture is answered with 404 before versions are compared, so a deleted
// one is not reported as a conflict.
Capture checkedCapture(DiaryRepository& repo, const std::string& date, const std::string& id,
                       std::int64_t expectedVersion) {
  auto capture = repo.capture(date, id);
  if (!capture) http::refuse(404, "这个片段已不存在", "CAPTURE_NOT_FOUND");
  if (capture->version != expectedVersion) {
    http::refuse(409, "片段已在其他地方更新", "CAPTURE_VERSION_CONFLICT");
  }
  return *capture;
}

// A missing text becomes an empty one and is not refused here, since a capture may consist of
// images alone; callers weigh blank text against the images. The limit counts code points, so 5000
// Chinese characters pass although they take 15000 bytes in UTF-8.
std::string checkedText(const http::Json& body) {
  auto text = http::optionalString(body, "text").value_or("");
  if (codePointCount(text) > kCaptureTextMax) http::refuse(400, "片段内容太长", "TEXT_TOO_LONG");
  return text;
}

// Only space, tab, CR and LF count as blank; an ideographic space is content. An empty string is
// blank too.
bool isBlankText(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The writer's own id (letters, digits, "-" and "_", at most 100), else a new one.
std::string captureIdOf(const http::Json& body) {
  auto id = http::optionalString(body, "id");
  // Only an absent id gets a generated one. An id sent as an empty string fails the pattern below
  // and is refused.
  if (!id) return util::randomHex(12);
  static const std::regex shape(R"(^[A-Za-z0-9_-]{1,100}$)");
  if (!std::regex_match(*id, shape)) http::refuse(400, "片段编号无效", "INVALID_CAPTURE_ID");
  return *id;
}

http::Response getStream(const app::Context& ctx, const http::Request& req) {
  auto date = dayParam(req);
  auto conn = ctx.db.connection();
  DiaryRepository repo(*conn, req.userId);
  return streamReply(repo, date);
}

// A moment is written while or after it happens: a day after the account's
// today (in the account's own time zone) takes none.
void refuseFutureDay(const app::Context& ctx, const http::Request& req, const std::string& date) {
  std::string zone;
  {
    // The inner block ends this connection handle before the caller goes on to changeStream, which
    // takes its own, so one request does not hold two at once.
    auto conn = ctx.db.connection();
    zone = accounts::accountTimeZone(*conn, req.userId);
  }
  auto today = records::formatDate(records::ZoneClock::of(zone)->localDate(util::nowMs()));
  // Plain string comparison works because zero-padded "YYYY-MM-DD" texts sort like the days they
  // name. For an account at UTC+8, 17:00 UTC on the 9th is already 01:00 on the 10th, so a capture
  // for the 10th is accepted.
  if (date > today) http::refuse(400, "还没到的日子不能记片段", "CAPTURE_FUTURE_DAY");
}

// The body is checked and normalised in full before changeStream starts, so a malformed request
// never opens a write transaction. Only checks that depend on stored captures sit in the callback.
http::Response appendCapture(const app::Context& ctx, const http::Request& req) {
  auto date = dayParam(req);
  refuseFutureDay(ctx, req, date);
  auto body = http::parseObject(req);
  Capture capture;
  capture.text = checkedText(body);
  const auto* images = http::optionalArray(body, "images");
  capture.imagesJson = cleanImages(images ? *images : http::Json::array());
  // Tested on the cleaned list, so a request whose image paths were all dropped counts as having
  // no images.
  if (isBlankText(capture.text) && capture.imagesJson == "[]") {
    http::refuse(400, "片段内容不能为空", "EMPTY_CAPTURE");
  }
  auto capturedAt = http::optionalString(body, "capturedAt");
  // A readable time is rewritten as UTC text; a missing or unreadable one is replaced by the
  // server's current time, not refused.
  capture.capturedAt = capturedAt && records::parseInstant(*capturedAt)
                           ? util::isoUtc(*records::parseInstant(*capturedAt))
                           : util::isoUtc(util::nowMs());
  capture.source =
      http::optionalString(body, "source").value_or("text") == "voice" ? "voice" : "text";
  if (auto raw = http::optionalString(body, "rawTranscript")) {
    // The transcript may be four times as long as the text, 20000 code points. A longer one is
    // refused, not cut.
    if (codePointCount(*raw) > 4 * kCaptureTextMax)
      http::refuse(400, "片段内容太长", "TEXT_TOO_LONG");
    capture.rawTranscript = *raw;
  }
  capture.id = captureIdOf(body);
  return changeStream(ctx, req, date, [&](DiaryRepository& repo, StreamDay&) {
    // A repeated save is recognised by text and images alone. The capture time is not compared
    // because it defaults to the current time and would differ between two tries. Both image lists
    // went through cleanImages, so equal lists give equal text. Returning false leaves the
    // revision alone.
    if (auto stored = repo.capture(date, capture.id)) {
      if (stored->text != capture.text || stored->imagesJson != capture.imagesJson)
        http::refuse(409, "这个片段编号已用于另一条内容", "CAPTURE_ID_CONFLICT");
      return false;
    }
    // Checked after the lookup above, so on a day already holding 200 captures a repeated save
    // still succeeds while a new id is refused.
    if (repo.captureCount(date) >= kCapturesPerDay)
      http::refuse(400, "今天的片段已经很多了", "TOO_MANY_CAPTURES");
    return repo.addCapture(date, capture, util::nowMs());
  });
}

http::Response editCapture(const app::Context& ctx, const http::Request& req) {
  auto date = dayParam(req);
  auto id = req.param("id");
  auto body = http::parseObject(req);
  auto text = checkedText(body);
  auto expected = http::requireInt(body, "expectedVersion");
  // Stays empty when the body has no "images", and the blank check then uses the stored list. An
  // empty list becomes "[]" and is a real value. Text has no such distinction: a missing one is
  // written as empty.
  std::optional<std::string> images;
  if (const auto* list = http::optionalArray(body, "images")) images = cleanImages(*list);
  return changeStream(ctx, req, date, [&](DiaryRepository& repo, StreamDay&) {
    auto current = checkedCapture(repo, date, id, expected);
    // Looks at the capture as it would stand after the edit, so clearing the text is allowed while
    // images remain.
    if (isBlankText(text) && images.value_or(current.imagesJson) == "[]") {
      http::refuse(400, "片段内容不能为空", "EMPTY_CAPTURE");
    }
    repo.updateCapture(date, id, text, images);
  });
}

http::Response deleteCapture(const app::Context& ctx, const http::Request& req) {
  auto date = dayParam(req);
  auto id = req.param("id");
  auto body = http::parseObject(req);
  auto expected = http::requireInt(body, "expectedVersion");
  return changeStream(ctx, req, date, [&](DiaryRepository& repo, StreamDay&) {
    // Called for its refusals only; the returned copy is not needed.
    checkedCapture(repo, date, id, expected);
    repo.deleteCapture(date, id);
  });
}

http::Response compose(const app::Context& ctx, const http::Request& req,
                       const DiaryAdvisor& advisor) {
  auto date = dayParam(req);
  std::string zone;
  {
    auto conn = ctx.db.connection();
    zone = accounts::accountTimeZone(*conn, req.userId);
  }
  auto clock = records::ZoneClock::of(zone);
  // The clock is fetched beforehand because materialsOf needs it for the day's bounds, and it
  // outlives the callback, which runs before changeStream returns.
  return changeStream(ctx, req, date, [&](DiaryRepository& repo, StreamDay& day) {
    auto materials = materialsOf(repo, date, *clock);
    // A day written only as a diary is composed from that diary.
    if (materials.moments.empty() && materials.activities.empty() && materials.todos.empty()) {
      if (auto review = repo.review(date)) materials.diaryText = review->plainContent;
    }
    // Tested again because the diary text may have been filled just above. It is filled only when
    // the other three are empty, so a draft is never made from both.
    if (materials.moments.empty() && materials.activities.empty() && materials.todos.empty() &&
        isBlankText(materials.diaryText)) {
      http::refuse(400, "先记录一个片段，再生成日记草稿", "COMPOSE_EMPTY");
    }
    // Replaces any earlier draft under a fresh id, so an applyDraft that still names the old one
    // gets 409.
    day.draftJson = composedDraft(advisor, date, materials, "manual", util::nowMs());
    // A draft asked for now supersedes what the nightly run reported.
    day.autoStatusJson.reset();
  });
}

// Puts `html` in as the day's diary body.
void writeDiary(DiaryRepository& repo, const std::string& date, const std::string& html) {
  // Applied drafts and restored bodies both pass through the cleaner here, and the plain text,
  // word count and first image come from its result, so the stored fields agree with the stored
  // HTML.
  auto clean = cleanHtml(html);
  repo.saveReview(date, clean.html, clean.plainText, countWords(clean.plainText), clean.firstImage,
                  std::nullopt, util::nowMs());
}

http::Response applyDraft(const app::Context& ctx, const http::Request& req) {
  auto date = dayParam(req);
  auto body = http::parseObject(req);
  auto draftId = http::requireString(body, "draftId");
  return changeStream(ctx, req, date, [&](DiaryRepository& repo, StreamDay& day) {
    auto draft = parsedOr(day.draftJson, nullptr);
    if (!draft.is_object()) http::refuse(404, "草稿不存在", "DRAFT_NOT_FOUND");
    // The client must name the draft it was shown; one composed in the meantime has another id and
    // is not applied unseen.
    if (draft.value("id", "") != draftId)
      http::refuse(409, "草稿已更新，请刷新后再试", "DRAFT_CONFLICT");
    // Has to be read before writeDiary, which overwrites it.
    auto current = diaryOf(repo, date);
    // A blank diary is not worth keeping, and skipping it leaves an earlier previousJson in place.
    if (!isBlankText(current)) {
      day.previousJson =
          http::dump(http::Json{{"html", current}, {"savedAt", util::isoUtc(util::nowMs())}});
    }
    writeDiary(repo, date, draft.value("html", ""));
    // The draft is used up: applying the same id again finds no draft and gets 404.
    day.draftJson.reset();
  });
}

http::Response restoreDiary(const app::Context& ctx, const http::Request& req) {
  auto date = dayParam(req);
  return changeStream(ctx, req, date, [&](DiaryRepository& repo, StreamDay& day) {
    auto previous = parsedOr(day.previousJson, nullptr);
    if (!previous.is_object()) http::refuse(404, "没有可恢复的日记", "NO_PREVIOUS_DIARY");
    // Taken before the write below, since the two bodies trade places. With A current and B kept,
    // one restore gives B current and A kept, and a second brings A back.
    auto current = diaryOf(repo, date);
    writeDiary(repo, date, previous.value("html", ""));
    // The body it replaces becomes the one to go back to, so neither is lost.
    day.previousJson.reset();
    // If the replaced diary was blank, nothing is kept and a further restore is refused with 404.
    if (!isBlankText(current)) {
      day.previousJson =
          http::dump(http::Json{{"html", current}, {"savedAt", util::isoUtc(util::nowMs())}});
    }
  });
}

http::Response saveAutoSettings(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto enabled = http::optionalBool(body, "enabled");
  if (!enabled) http::refuse(400, "字段 enabled 应为布尔值", "INVALID_FIELD");
  AutoSettings settings;
  settings.enabled = *enabled;
  // A missing time means this default, not the time stored earlier; the whole setting is replaced
  // on each save.
  settings.time = http::optionalString(body, "time").value_or("23:30");
  // Two digits are required on both sides: "09:30" and "23:59" pass, "9:30" and "24:00" do not.
  static const std::regex clock(R"(^([01][0-9]|2[0-3]):[0-5][0-9]$)");
  if (!std::regex_match(settings.time, clock))
    http::refuse(400, "时间格式应为 HH:MM", "INVALID_TIME");
  settings.timezone = http::optionalString(body, "timezone").value_or("");
  if (!settings.timezone.empty() && !accounts::isKnownTimeZone(settings.timezone)) {
    http::refuse(400, "时区无效", "INVALID_TIMEZONE");
  }
  auto conn = ctx.db.connection();
  // These settings belong to the user, not to a day, so this skips changeStream: no revision is
  // raised and the reply holds the settings alone.
  DiaryRepository(*conn, req.userId).saveAutoSettings(settings);
  return http::ok(settingsJson(settings));
}

}  // namespace

namespace {

std::string localClock(std::int64_t ms, const records::ZoneClock& clock) {
  auto local = records::formatLocalMinute(ms, clock);
  // Takes the last five characters, so a text ending in "08:05" gives "08:05"; anything shorter
  // gives an empty string.
  return local.size() >= 5 ? local.substr(local.size() - 5) : "";
}

}  // namespace

std::string composedDraft(const DiaryAdvisor& advisor, const std::string& date,
                          const DayMaterials& materials, const std::string& source,
                          std::int64_t nowMs) {
  // The composed HTML is cleaned before it is stored, because streamReply hands the draft to
  // clients before it is ever applied.
  auto html = cleanHtml(advisor.composeDraft(date, materials)).html;
  return http::dump(http::Json{{"id", util::randomHex(12)},
                               {"html", html},
                               {"source", source},
                               {"createdAt", util::isoUtc(nowMs)}});
}

DayMaterials materialsOf(DiaryRepository& repo, const std::string& date,
                         const records::ZoneClock& clock) {
  DayMaterials day;
  for (const auto& c : repo.captures(date)) {
    Moment m{"", c.text, {}};
    // A capture whose time cannot be read keeps an empty clock but still goes into the draft.
    if (auto at = records::parseInstant(c.capturedAt)) m.clock = localClock(*at, clock);
    for (const auto& image : parsedOr(c.imagesJson, http::Json::array())) {
      if (image.is_string()) m.images.push_back(image);
    }
    day.moments.push_back(std::move(m));
  }
  records::CivilDate civil;
  // The result is not looked at, so `date` must already be a real calendar date, as dayParam
  // ensures for compose.
  records::parsePlainDate(date, &civil);
  auto from = clock.startOfDay(civil);
  // The end is the next day's own local start, not 24 hours later, so days with a clock change
  // come out right. Going through day numbers carries over month ends: March 31 plus one is April
  // 1.
  auto to = clock.startOfDay(records::civilFromDays(records::daysFromCivil(civil) + 1));
  for (const auto& r : repo.recordsBetween(from, to)) {
    DayActivity a;
    a.from = localClock(r.startMs, clock);
    a.to = localClock(r.endMs, clock);
    // Only the part inside the day counts, while from and to above keep the record's own times.
    // For 23:30 to 00:45 the first day gets 30 minutes and the next 45. Adding 30000 rounds to the
    // nearest minute: 90 seconds gives 2, 89 gives 1.
    a.minutes = std::max<std::int64_t>(0, (std::min(r.endMs, to) - std::max(r.startMs, from) + 30000) / 60000);
    a.content = r.content;
    for (const auto& tag : parsedOr(r.tagsJson, http::Json::array())) {
      if (tag.is_string()) a.tags.push_back(tag);
    }
    day.activities.push_back(std::move(a));
  }
  for (const auto& t : repo.todosOn(date))
    day.todos.push_back({t.title, t.done});
  return day;
}

void registerStreamRoutes(app::Area& area, const DiaryAdvisor& advisor) {
  const auto& ctx = area.context;
  auto& r = area.routes;
  // Adapts a plain handler to the router's one-argument form. The context is held by reference, so
  // it must outlive the registered routes.
  auto bind = [&ctx](http::Response (*handler)(const app::Context&, const http::Request&)) {
    return [&ctx, handler](const http::Request& req) { return handler(ctx, req); };
  };
  r.put("/daily-reviews/imprint-auto-settings", {}, bind(saveAutoSettings));
  r.get("/daily-reviews/:date/captures", {}, bind(getStream));
  r.post("/daily-reviews/:date/captures", {}, bind(appendCapture));
  r.patch("/daily-reviews/:date/captures/:id", {}, bind(editCapture));
  r.del("/daily-reviews/:date/captures/:id", {}, bind(deleteCapture));
  // Has its own lambda because compose also takes the advisor, which is likewise held by reference
  // and must live as long as the routes.
  r.post("/daily-reviews/:date/compose", {},
         [&ctx, &advisor](const http::Request& req) { return compose(ctx, req, advisor); });
  r.post("/daily-reviews/:date/apply-draft", {}, bind(applyDraft));
  r.post("/daily-reviews/:date/restore-diary", {}, bind(restoreDiary));
}

}  // namespace velmoria::service::diary
