// The tag coach behind one interface: today answered by local rules; a
// language-model provider can implement the same interface later.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmoria::service::tags {

// What the tag page sends about the user's library.
struct CoachProfile {
  struct Tag {
    std::string path;
    std::int64_t recentUses = 0;           // uses in the last 180 days
    std::optional<std::int64_t> lastUsed;  // ms since the epoch; nothing when never
    std::optional<std::int64_t> addedAt;   // when it joined the library, where known
  };
  struct Bucket {
    std::string label;
    std::int64_t count = 0;
    double percent = 0;
  };
  std::optional<int> healthScore;
  std::optional<int> hierarchyCoverage;
  std::vector<Bucket> activity;
  std::vector<Tag> tags;
};

class TagAdvisor {
 public:
  virtual ~TagAdvisor() = default;
  // A Markdown analysis of the library with concrete suggestions.
  virtual std::string analyse(const CoachProfile& profile, std::int64_t nowMs) const = 0;
  // The health score the report is filed under (0–100).
  virtual int healthScore(const CoachProfile& profile, std::int64_t nowMs) const = 0;
};

// Deterministic rules over the paths, their uses and last uses.
std::unique_ptr<TagAdvisor> makeLocalTagAdvisor();

}  // namespace velmoria::service::tags
