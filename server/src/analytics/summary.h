// The summary of a period that the analytics page draws, and the trend of one
// tag path. Sums come from the repository; this file turns them into the
// page's figures (tag tree, days, hours, weekdays, coverage, todos).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analytics/repository.h"
#include "records/zone_clock.h"

namespace velmoria::service::http {
class JsonWriter;
}

namespace velmoria::service::analytics {

inline constexpr const char* kUntagged = "未分类";

// The local days [firstDay, lastDay] of `zone` as instants, cut where its offset changes.
ZonedRange zonedDays(const records::ZoneClock& zone, std::int64_t firstDay, std::int64_t lastDay);

struct TagNode {
  std::int64_t ms = 0, count = 0, directMs = 0;
  std::map<std::string, TagNode> children;
};

struct PeriodTotals {
  std::int64_t ms = 0, records = 0, activeDays = 0;
  std::map<std::string, TagNode> tree;
  std::map<std::int64_t, std::int64_t> dayMs;                              // local day → ms
  std::map<std::int64_t, std::map<std::string, std::int64_t>> dayPrimary;  // day → level 1 → ms
};

struct Summary {
  std::int64_t firstDay = 0, lastDay = 0, days = 0;
  bool hasCompare = true;
  PeriodTotals now, before;
  RecordFlags flags;
  std::array<std::int64_t, 24> hourMs{};
  std::array<std::array<std::int64_t, 24>, 7> heatMs{};  // Monday first
  std::int64_t reviewDays = 0;
  TodoSums todos;
};

// Days since 1970-01-01 → 0 for Monday … 6 for Sunday.
inline int weekdayOf(std::int64_t day) {
  return static_cast<int>(((day + 3) % 7 + 7) % 7);
}
inline std::int64_t minutesOf(std::int64_t ms) {
  return (ms + 30000) / 60000;
}

Summary computeSummary(AnalyticsRepository& repo, std::int64_t userId,
                       const records::ZoneClock& zone, std::int64_t firstDay, std::int64_t lastDay,
                       bool compare);
void writeSummary(http::JsonWriter& w, const Summary& s);

// Weekly minutes, child tags and hours of records under `path` over the
// `weeks` weeks (Monday first) that end with the week of `today`.
void writeTagTrend(http::JsonWriter& w, AnalyticsRepository& repo, std::int64_t userId,
                   const records::ZoneClock& zone, const std::string& path, int weeks,
                   std::int64_t today);

}  // namespace velmoria::service::analytics
