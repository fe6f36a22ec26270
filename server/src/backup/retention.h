// Which copies of the store the backups folder keeps. Names carry their kind
// and local day, so the folder explains itself and a listing needs no index:
//   daily-2027-01-03.db    one a day, the last 7 kept
//   weekly-2027-01-03.db   the first of each ISO week, the last 4 kept
//   before-update-2027-01-03T101500.db   taken before the schema changes, last 4 kept
//   before-restore-2027-01-03T101500.db  the store as it was when a copy was put back, last 2 kept
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmoria::service::backup {

enum class Kind { Daily, Weekly, BeforeUpdate, BeforeRestore };

struct Copy {
  Kind kind;
  std::string day;  // YYYY-MM-DD, local
  std::string name;
};

constexpr int kDailyKept = 7;
constexpr int kWeeklyKept = 4;
constexpr int kBeforeUpdateKept = 4;
constexpr int kBeforeRestoreKept = 2;

// The copy a file name stands for; nullopt for any other file.
std::optional<Copy> parseCopyName(std::string_view name);
std::string dailyName(std::string_view day);
std::string weeklyName(std::string_view day);
// `stamp` is the local time as YYYY-MM-DDTHHMMSS.
std::string beforeUpdateName(std::string_view stamp);
std::string beforeRestoreName(std::string_view stamp);

struct Plan {
  bool takeDaily = false;
  bool takeWeekly = false;
  std::vector<std::string> remove;  // after the new copies are in place
};

// What to do on `today` (YYYY-MM-DD, local) with the copies `present`.
Plan planFor(std::string_view today, const std::vector<std::string>& present);

}  // namespace velmoria::service::backup
