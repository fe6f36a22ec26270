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

// Minutes and records of one local day under one tag path ("" for none):
// the record's first tag path is the one it is counted under.
struct DayPathSum {
  std::int64_t day = 0;  // local days since 1970-01-01
  std::string path;
  std::int64_t ms = 0;
  std::int64_t records = 0;
};

// Milliseconds recorded in one local hour (hours since 1970-01-01, local).
struct HourSum {
  std::int64_t hour = 0;
  std::int64_t ms = 0;
};

struct RecordFlags {
  std::int64_t records = 0, rated = 0, ratingSum = 0, linked = 0, untagged = 0;
  std::int64_t deep = 0, focus = 0, medium = 0, shortish = 0, fragment = 0;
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
  RecordFlags recordFlags(std::int64_t userId, const ZonedRange& range);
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
