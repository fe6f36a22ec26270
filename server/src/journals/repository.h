// Storage of the weekly journals: one row per user and week (its Monday),
// the reflection, theme, commitments and score, the draft-or-published state
// and the facts frozen at publication; and the reads of other areas' tables
// that a week's facts and its AI draft need. Every query is filtered by the
// owner.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/migrations.h"

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::journals {

std::vector<db::Migration> migrations();

struct Journal {
  std::string weekStart;  // the Monday, "YYYY-MM-DD"
  std::string theme;
  std::string content;
  std::vector<std::string> vows;
  std::optional<std::int64_t> score;
  std::string aiDraft;
  std::string status = "draft";  // "draft" or "published"
  std::optional<std::int64_t> createdAt, updatedAt, publishedAt;
  std::optional<std::string> factSnapshotJson;
};

struct WeekFacts {
  std::int64_t recordDurationMin = 0;
  std::int64_t todoCompleted = 0;
  std::int64_t todoTotal = 0;
  std::int64_t diaryCoverDays = 0;
  std::int64_t wordCount = 0;
};

struct DayText {
  std::string date;
  std::string plainText;
};

class JournalRepository {
 public:
  JournalRepository(db::Connection& conn, std::int64_t userId) : conn_(conn), userId_(userId) {}

  std::optional<Journal> find(const std::string& weekStart);
  // Newest week first.
  std::vector<Journal> all();
  // Inserts or replaces the row of `journal.weekStart`; keeps the creation time.
  void save(const Journal& journal, std::int64_t now);
  bool remove(const std::string& weekStart);

  // Facts of the days [firstDay, lastDay]; records are clipped to the
  // instants [fromMs, toMs) that bound those days in the account's zone.
  WeekFacts facts(const std::string& firstDay, const std::string& lastDay, std::int64_t fromMs,
                  std::int64_t toMs);
  // The written days of [firstDay, lastDay] with their plain text, in date order.
  std::vector<DayText> writtenDays(const std::string& firstDay, const std::string& lastDay);

 private:
  db::Connection& conn_;
  std::int64_t userId_;
};

}  // namespace velmoria::service::journals
