// The analytics writers behind one interface: the written report on a period
// and the comments of the record check. Answered today by local rules
// (deterministic, offline); a language-model provider can implement the same
// interface later.
#pragma once

#include <memory>
#include <string>

#include "analytics/summary.h"

namespace velmoria::service::analytics {

enum class ReportKind { TimeRecords, Todos };

// What the client counted when it checked how completely a period was recorded.
struct RecordCheckStats {
  std::string periodLabel;
  std::int64_t totalDays = 0, daysWithRecords = 0, emptyDays = 0, daysUnder8Hours = 0;
  std::int64_t recordsWithoutTags = 0, daysWithoutDiary = 0, totalRecords = 0;
  double avgDailyHours = 0;
};

class AnalyticsAdvisor {
 public:
  virtual ~AnalyticsAdvisor() = default;
  // Markdown: a few headed sections with figures and suggestions.
  virtual std::string periodReport(ReportKind kind, const Summary& summary) const = 0;
  // Plain text, one paragraph per line.
  virtual std::string recordCheck(const RecordCheckStats& stats) const = 0;
};

std::unique_ptr<AnalyticsAdvisor> makeLocalAnalyticsAdvisor();

}  // namespace velmoria::service::analytics
