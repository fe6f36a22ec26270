// Storage of the diary area: daily reviews, review templates, day themes and
// the imprint stream (captured moments, the pending draft, the diary body
// before the last applied draft, the nightly draft settings). Every query is
// filtered by the owner; calendar days are "YYYY-MM-DD" texts, instants are
// milliseconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/migrations.h"

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::diary {

std::vector<db::Migration> migrations();

struct Review {
  std::string date;
  std::string content;
  std::optional<std::string> diaryContent;
  std::string plainContent;
  std::int64_t wordCount = 0;
  std::optional<std::string> captureLocationJson;
  std::string firstImage;
  std::int64_t revision = 0;  // raised by every write; the editor's conflict check
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
};

struct Template {
  std::int64_t id = 0;
  std::string name;
  std::string content;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
};

struct DayTheme {
  std::string date;
  std::string theme;
  bool aiGenerated = false;
  std::optional<std::int64_t> level;
};

struct Capture {
  std::string id;
  std::string text;
  std::string imagesJson = "[]";
  std::string capturedAt;
  std::int64_t version = 0;
  std::string source = "text";
  std::optional<std::string> rawTranscript;
};

struct StreamDay {
  std::int64_t revision = 0;
  std::optional<std::string> draftJson;     // {id, html, source, createdAt}
  std::optional<std::string> previousJson;  // {html, savedAt}
  std::optional<std::string> autoStatusJson;  // {status, message, retryAutomatically}
};

// A time record of a day as the diary draft reads it.
struct DayRecordRow {
  std::int64_t startMs = 0, endMs = 0;
  std::string content;
  std::string tagsJson = "[]";
};

struct DayTodoRow {
  std::string title;
  bool done = false;
};

struct AutoSettings {
  bool enabled = false;
  std::string time = "23:30";
  std::string timezone;
};

// An account whose nightly draft is on.
struct NightlyAccount {
  std::int64_t userId = 0;
  AutoSettings settings;
  std::string lastDay;  // the local day its draft was last composed for
};

class DiaryRepository {
 public:
  DiaryRepository(db::Connection& conn, std::int64_t userId) : conn_(conn), userId_(userId) {}

  std::optional<Review> review(const std::string& date);
  std::vector<Review> reviews(const std::string& start, const std::string& end);
  std::vector<std::string> reviewDates();
  // Writes the body of a day; keeps the first location and creation time.
  Review saveReview(const std::string& date, const std::string& content, const std::string& plain,
                    std::int64_t words, const std::string& firstImage,
                    const std::optional<std::string>& locationJson, std::int64_t now);
  bool deleteReview(const std::string& date);

  std::vector<Template> templates();
  std::optional<Template> findTemplate(std::int64_t id);
  Template createTemplate(const std::string& name, const std::string& content, std::int64_t now);
  bool updateTemplate(std::int64_t id, const std::string& name, const std::string& content,
                      std::int64_t now);
  bool deleteTemplate(std::int64_t id);

  std::optional<DayTheme> theme(const std::string& date);
  std::vector<DayTheme> themes(const std::string& start, const std::string& end);
  void saveTheme(const DayTheme& theme, std::int64_t now);
  bool deleteTheme(const std::string& date);

  std::vector<Capture> captures(const std::string& date);
  std::optional<Capture> capture(const std::string& date, const std::string& id);
  std::int64_t captureCount(const std::string& date);
  // False when the day already holds a capture with that id (a repeated save).
  bool addCapture(const std::string& date, const Capture& capture, std::int64_t now);
  void updateCapture(const std::string& date, const std::string& id, const std::string& text,
                     const std::optional<std::string>& imagesJson);
  void deleteCapture(const std::string& date, const std::string& id);

  StreamDay streamDay(const std::string& date);
  // Raises the day's revision and stores the draft and previous diary as given.
  void saveStreamDay(const std::string& date, const StreamDay& day);

  // The records overlapping [fromMs, toMs) in start order, and the day's own
  // todos (not subtasks, not cancelled): what a diary draft is written from.
  std::vector<DayRecordRow> recordsBetween(std::int64_t fromMs, std::int64_t toMs);
  std::vector<DayTodoRow> todosOn(const std::string& date);

  AutoSettings autoSettings();
  void saveAutoSettings(const AutoSettings& settings);
  // Marks `day` as the one the nightly draft was composed for; false when it already was (by
  // this instance or another one sharing the store) or the nightly draft is off.
  bool claimNightlyDay(const std::string& day);
  // Every account whose nightly draft is on.
  static std::vector<NightlyAccount> nightlyAccounts(db::Connection& conn);

 private:
  db::Connection& conn_;
  std::int64_t userId_;
};

}  // namespace velmoria::service::diary
