// The diary's writers behind one interface: the daily summary built from the
// day's time records, the tidying of a spoken review, the day's title and the
// imprint draft. Today answered by local rules (deterministic, offline); a
// language-model provider can implement the same interface later.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmoria::service::diary {

// One time record as the review editor sends it.
struct DayRecord {
  std::int64_t startMs = 0;
  std::int64_t endMs = 0;
  std::string content;
  std::vector<std::string> tags;  // tag paths, "学习/英语"
};

// One written day of a week, as the weekly journal's draft reads it.
struct WrittenDay {
  std::string date;  // "YYYY-MM-DD"
  std::string plainText;
};

// One captured moment of the imprint stream.
struct Moment {
  std::string clock;  // "HH:MM" as the client captured it, may be empty
  std::string text;
  std::vector<std::string> images;
};

// One time record of the day, its clock times already local ("HH:MM").
struct DayActivity {
  std::string from, to;
  std::int64_t minutes = 0;
  std::string content;
  std::vector<std::string> tags;  // tag paths
};

// One todo planned on the day.
struct DayTodo {
  std::string title;
  bool done = false;
};

// What a diary draft of a day is written from; at least one list or the diary is not empty.
struct DayMaterials {
  std::vector<Moment> moments;
  std::vector<DayActivity> activities;
  std::vector<DayTodo> todos;
  std::string diaryText;  // the day's saved diary as plain text, may be empty
};

// How the person wants summaries and weekly drafts written (each field one of
// the page's choices, "default" when not chosen; `custom` is their own words).
struct StylePrefs {
  std::string tone = "default";    // warm, plain, encouraging, sharp
  std::string length = "default";  // short, medium, long
  std::string person = "default";  // first, second
  std::string custom;
};

class DiaryAdvisor {
 public:
  virtual ~DiaryAdvisor() = default;
  // Plain text, one paragraph per line; `records` is not empty. `isToday`: the
  // writer's own day is the user's today, otherwise it names the date.
  virtual std::string dailySummary(const std::string& date, const std::vector<DayRecord>& records,
                                   bool isToday) const = 0;
  // The spoken text tidied into paragraphs of plain text, one per line.
  virtual std::string organiseSpokenReview(const std::string& spokenText) const = 0;
  // A short title for the day from its text; empty text gives a gentle default.
  virtual std::string dayTitle(const std::string& dayText) const = 0;
  // A diary draft (HTML) from the day's moments, time records and todos.
  virtual std::string composeDraft(const std::string& date, const DayMaterials& day) const = 0;
  // A plain-text reflection of the week from its written days; `days` is not
  // empty and in date order.
  virtual std::string weeklyJournalDraft(const std::string& weekStart,
                                         const std::vector<WrittenDay>& days) const = 0;
  // A sample of a daily summary (`weekly` false) or weekly draft written in the
  // given style, from fixed sample data, so the person can see the style work.
  virtual std::string stylePreview(bool weekly, const StylePrefs& prefs) const = 0;
};

std::unique_ptr<DiaryAdvisor> makeLocalDiaryAdvisor();

}  // namespace velmoria::service::diary
