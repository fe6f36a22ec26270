// The written plan-versus-actual analysis of the week and day views, behind
// one interface: today answered by local rules (deterministic, offline); a
// language-model provider can implement the same interface later.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmoria::service::records {

class ZoneClock;

// One record or one planned todo, already read into instants.
struct ComparedItem {
  std::int64_t startMs = 0;
  std::int64_t endMs = 0;
  std::string title;              // a record's content or a todo's title
  std::vector<std::string> tags;  // paths, "工作/会议"
};

struct ComparisonInput {
  bool week = false;      // "week" or "day"
  std::string dateLabel;  // "2026年12月16日" or "2026-12-13 ~ 2026-12-19"
  std::vector<ComparedItem> actual;
  std::vector<ComparedItem> planned;
};

class ComparisonAdvisor {
 public:
  virtual ~ComparisonAdvisor() = default;
  // A Markdown analysis; times are written in `zone`.
  virtual std::string analyse(const ComparisonInput& input, const ZoneClock& zone) const = 0;
};

std::unique_ptr<ComparisonAdvisor> makeLocalComparisonAdvisor();

}  // namespace velmoria::service::records
