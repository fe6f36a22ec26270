// Saved reports of the tag coach, one row per analysis.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::tags {

struct CoachReport {
  std::int64_t id = 0;
  std::int64_t createdAt = 0;
  int healthScore = 0;
  std::string analysis;
};

class CoachReportRepository {
 public:
  explicit CoachReportRepository(db::Connection& conn) : conn_(conn) {}
  std::int64_t add(std::int64_t userId, int healthScore, const std::string& analysis, std::int64_t now);
  // Newest first, without the analysis text.
  std::vector<CoachReport> latest(std::int64_t userId, int limit);
  std::optional<CoachReport> find(std::int64_t userId, std::int64_t id);

 private:
  db::Connection& conn_;
};

}  // namespace velmoria::service::tags
