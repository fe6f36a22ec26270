// Sums of a user's records and todos for the analytics page, computed in SQL.
// Local days and hours come from a list of zone segments (instant ranges with
// one UTC offset each) bound as JSON, so both stores place records in the
// account's zone without a zone database of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmoria::service::db {
class Connection;
struct Migration;
}  // namespace velmoria::service::db

namespace velmoria::service::analytics {

std::vector<db::Migration> migrations();

// [fromMs, toMs) with one offset from UTC, in milliseconds.
struct ZoneSegment {
  std::int64_t fromMs = 0, toMs = 0, offsetMs = 0;
};

// A range of instants cut where the zone's offset changes.
struct ZonedRange {
  std::int64_t fromMs = 0, toMs = 0;  // [fromMs, toMs)
  std::vector<ZoneSegment> segments;
  std::string segmentsJson() const;
};

struct RecordFlags {
  std::int64_t records = 0, rated = 0, ratingSum = 0, linked = 0, untagged = 0;
  std::int64_t deep = 0, focus = 0, medium = 0, shortish = 0, fragment = 0;
  RecordFlags& operator+=(const RecordFlags& o);
};

// Minutes and records of one local day under one tag path ("" for none):
// the record's first tag path is the one it is counted under.
struct DayPathSum {
  std::int64_t day = 0;  // local days since 1970-01-01
  std::string path;
  std::int64_t ms = 0;
  std::int64_t records = 0;
  RecordFlags flags;  // filled by periodSums only
};

// Milliseconds recorded in one local hour (hours since 1970-01-01, local).
struct HourSum {
  std::int64_t hour = 0;
  std::int64_t ms = 0;
};

// What one read of a range's records yields: the day and path sums with their
// flags, and the local hours of the records that start on or after a given day.
struct PeriodSums {
  std::vector<DayPathSum> dayPaths;
  std::vector<HourSum> hours;
};

// The period's located records of one city label (as stored, untrimmed) that
// run over the same local days [firstDay, lastDay] of the account's zone;
// `inChina` is false for places outside the footprint's map.
struct PlaceDaySum {
  bool located = false, inChina = false;
  std::optional<std::string> label;
  std::int64_t firstDay = 0, lastDay = 0;
  std::int64_t records = 0, minutes = 0, firstMs = 0, lastMs = 0;
  double latitudeSum = 0, longitudeSum = 0;
};

// A record that may have been saved by the focus timer, with its linked todo's title.
struct FocusCandidate {
  std::int64_t id = 0, startMs = 0, endMs = 0;
  std::string content;
  std::optional<std::int64_t> todoId;
  std::optional<std::string> importSource, todoTitle;
};

struct PlanEntry {
  std::int64_t id = 0;
  std::string title;
  std::int64_t planMinutes = 0;
  std::int64_t actualMs = 0;
};

struct TodoSums {
  std::int64_t total = 0, completed = 0, inProgress = 0;
  std::int64_t quadrantDone[4] = {0, 0, 0, 0}, quadrantTotal[4] = {0, 0, 0, 0};
  std::vector<PlanEntry> plan;
  std::vector<std::pair<std::int64_t, std::int64_t>> completedByDay;  // local day, count
};

class AnalyticsRepository {
 public:
  explicit AnalyticsRepository(db::Connection& conn) : conn_(conn) {}

  // `pathPrefix`: only records whose first tag path is it or lies below it.
  std::vector<DayPathSum> dayPathSums(std::int64_t userId, const ZonedRange& range,
                                      const std::optional<std::string>& pathPrefix = std::nullopt);
  // Each record split over the local hours it covers.
  std::vector<HourSum> hourSums(std::int64_t userId, const ZonedRange& range,
                                const std::optional<std::string>& pathPrefix = std::nullopt);
  // One read of the records of `range`: sums by day and path with their flags
  // (the summary of a period and of the one before it), and hour sums of the
  // records that end after the start of local day `hoursFromDay`. Minutes are
  // split at local midnight; a record counts (with its flags) on its start day.
  PeriodSums periodSums(std::int64_t userId, const ZonedRange& range, std::int64_t hoursFromDay);
  // The longest record the user has stored, in milliseconds.
  std::int64_t longestRecordMs(std::int64_t userId);
  std::vector<PlaceDaySum> placeDaySums(std::int64_t userId, const ZonedRange& range);
  std::vector<FocusCandidate> focusCandidates(std::int64_t userId, const ZonedRange& range);
  // Dates (YYYY-MM-DD) in [first, last] that have a diary entry with text.
  std::vector<std::string> reviewDays(std::int64_t userId, const std::string& first,
                                      const std::string& last);
  TodoSums todoSums(std::int64_t userId, const std::string& firstDate, const std::string& lastDate,
                    const ZonedRange& range);

  struct StoredReport {
    std::int64_t id = 0;
    std::string analysisType, startDate, endDate, timeRange, fingerprint, report;
    std::int64_t createdAt = 0;
  };
  std::optional<StoredReport> findReport(std::int64_t userId, const std::string& analysisType,
                                         const std::string& startDate, const std::string& endDate);
  std::optional<StoredReport> reportById(std::int64_t userId, std::int64_t id);
  std::vector<StoredReport> recentReports(std::int64_t userId, int limit);
  std::int64_t saveReport(std::int64_t userId, const StoredReport& report);

 private:
  db::Connection& conn_;
};

}  // namespace velmoria::service::analytics
