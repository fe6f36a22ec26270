/*
 * Converts journals between their C++ form and JSON: replies are built from Journal and WeekFacts
 * values, while request bodies are checked and copied into a Journal. Vows also pass through here
 * on their way to and from the database, as the text of a JSON array. The checks rely on
 * http::refuse not returning, since the code after each one goes on to use the value.
 */
#include "journals/journal_json.h"

#include "diary/html_cleaner.h"
#include "http/envelope.h"
#include "util/clock.h"
#include "util/text.h"

namespace velmoria::service::journals {

namespace {

// Counts the bytes that don't have the UTF-8 continuation form 10xxxxxx, so "周a" is 4 bytes but 2
// code points. The count is only meaningful for valid UTF-8, so callers validate first.
std::size_t codePoints(std::string_view text) {
  std::size_t n = 0;
  for (char c : text)
    n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Takes a lead byte together with its continuation bytes on each round, so the cut never splits a
// character: "周a" with count 1 stops at byte 3.
std::string firstCodePoints(const std::string& text, std::size_t count) {
  std::size_t i = 0, seen = 0;
  while (i < text.size() && seen < count) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
      ++i;
    ++seen;
  }
  return text.substr(0, i);
}

http::Json timeOrNull(const std::optional<std::int64_t>& ms) {
  return ms ? http::Json(util::isoUtc(*ms)) : http::Json();
}

// An absent field becomes empty text, so a body without a theme clears the theme.
std::string checkedText(const http::Json& body, const char* field, std::size_t max,
                        const char* tooLong) {
  auto value = http::optionalString(body, field).value_or("");
  if (!util::isValidUtf8(value)) http::refuse(400, "文本编码无效", "INVALID_TEXT");
  if (codePoints(value) > max) http::refuse(400, tooLong, "TOO_LONG");
  return value;
}

}  // namespace

// Parsing runs without exceptions; damaged text gives a non-array value and so an empty list.
std::vector<std::string> vowsFromJson(const std::string& text) {
  std::vector<std::string> out;
  auto list = http::Json::parse(text, nullptr, false);
  if (!list.is_array()) return out;
  for (const auto& v : list)
    if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

std::string vowsToJson(const std::vector<std::string>& vows) {
  return http::dump(http::Json(vows));
}

http::Json factsJson(const WeekFacts& f) {
  return {{"recordDurationMin", f.recordDurationMin},
          {"todoCompleted", f.todoCompleted},
          {"todoTotal", f.todoTotal},
          {"diaryCoverDays", f.diaryCoverDays},
          {"wordCount", f.wordCount}};
}

http::Json journalJson(const Journal& j) {
  http::Json snapshot;
  if (j.factSnapshotJson) {
    snapshot = http::Json::parse(*j.factSnapshotJson, nullptr, false);
    // A snapshot that fails to parse or isn't an object is sent as null, and the rest of the
    // journal still goes out.
    if (!snapshot.is_object()) snapshot = nullptr;
  }
  return {{"weekStart", j.weekStart},
          {"theme", j.theme},
          {"content", j.content},
          {"vows", j.vows},
          {"score", j.score ? http::Json(*j.score) : http::Json()},
          {"aiDraft", j.aiDraft},
          {"status", j.status},
          {"createdAt", timeOrNull(j.createdAt)},
          {"updatedAt", timeOrNull(j.updatedAt)},
          {"publishedAt", timeOrNull(j.publishedAt)},
          {"factSnapshot", snapshot}};
}

http::Json listItemJson(const Journal& j) {
  std::size_t filled = 0;
  for (const auto& v : j.vows)
    filled += !util::trim(v).empty();
  auto excerpt = j.content;
  // Breaks become spaces before trimming, so leading blank lines don't use up the 80 characters.
  for (auto& c : excerpt)
    if (c == '\n' || c == '\r') c = ' ';
  return {{"weekStart", j.weekStart},
          {"theme", j.theme},
          {"status", j.status},
          {"wordCount", diary::countWords(j.content)},
          {"excerpt", firstCodePoints(std::string(util::trim(excerpt)), 80)},
          {"vowsFilled", filled},
          {"score", j.score ? http::Json(*j.score) : http::Json()},
          {"updatedAt", timeOrNull(j.updatedAt)},
          {"publishedAt", timeOrNull(j.publishedAt)}};
}

// Fields are overwritten one by one, so after a refusal the journal may be half changed and must
// not be saved.
void readEditableFields(const http::Json& body, Journal& into) {
  into.theme = checkedText(body, "theme", kThemeMax, "周记标题不能超过200个字符");
  into.content = checkedText(body, "content", kContentMax, "周记正文不能超过100000个字符");
  into.aiDraft = checkedText(body, "aiDraft", kContentMax, "AI 草稿太长");
  into.vows.clear();
  if (const auto* vows = http::optionalArray(body, "vows")) {
    for (const auto& v : *vows) {
      if (!v.is_string()) http::refuse(400, "字段 vows 只能包含字符串", "INVALID_VOWS");
      auto text = v.get<std::string>();
      if (!util::isValidUtf8(text)) http::refuse(400, "文本编码无效", "INVALID_TEXT");
      // Blank entries are skipped before the limit is checked: twelve vows with two blank pass as
      // ten.
      if (util::trim(text).empty()) continue;
      if (codePoints(text) > kVowMax) http::refuse(400, "每条承诺不能超过500个字符", "TOO_LONG");
      into.vows.push_back(std::move(text));
    }
  }
  if (into.vows.size() > kVowsMax) http::refuse(400, "承诺最多10条", "TOO_MANY_VOWS");
  into.score.reset();
  if (body.contains("score") && !body["score"].is_null()) {
    auto score = http::requireInt(body, "score");
    // 70 passes; 75 fails on the remainder, 0 and 110 on the range.
    if (score < 10 || score > 100 || score % 10 != 0)
      http::refuse(400, "评分应为 10 到 100 之间的整十数", "INVALID_SCORE");
    into.score = score;
  }
}

}  // namespace velmoria::service::journals
