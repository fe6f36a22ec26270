#include "accounts/time_zone.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_set>

#include "db/database.h"

namespace velmoria::service::accounts {

namespace {
constexpr std::string_view kFallbackZone = "Asia/Shanghai";
}

bool isKnownTimeZone(std::string_view name) {
  if (name.empty() || name.size() > 64 || name == "auto") return false;
  if (name == "UTC") return true;
  // Only zone-name characters, so the name can never climb out of the folder.
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '/' || c == '_' || c == '-' || c == '+';
    if (!ok) return false;
  }
  if (name.front() == '/' || name.find("..") != std::string_view::npos) return false;
  // Every request that places times asks: a zone found once is not looked for on disk again.
  static std::mutex mutex;
  static std::unordered_set<std::string> known;
  {
    std::lock_guard lock(mutex);
    if (known.contains(std::string(name))) return true;
  }
  const char* dir = std::getenv("TZDIR");
  std::filesystem::path base = dir && *dir ? dir : "/usr/share/zoneinfo";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(base / std::string(name), ec)) return false;
  std::lock_guard lock(mutex);
  if (known.size() < 1024) known.emplace(name);
  return true;
}

std::string chooseTimeZone(std::string_view settingsZone, std::string_view accountZone) {
  if (isKnownTimeZone(settingsZone)) return std::string(settingsZone);
  if (isKnownTimeZone(accountZone)) return std::string(accountZone);
  return std::string(kFallbackZone);
}

std::string accountTimeZone(db::Connection& conn, std::int64_t userId) {
  auto s = conn.prepare(
      "SELECT json_extract(settings, '$.timezone'), timezone FROM users WHERE id = ?");
  s.bindAll(userId);
  // An unknown user gets the fallback zone, not an error.
  if (!s.step()) return std::string(kFallbackZone);
  // json_extract of a non-text value (a number) yields no zone name.
  auto fromSettings = s.optionalText(0).value_or("");
  return chooseTimeZone(fromSettings, s.text(1));
}

}  // namespace velmoria::service::accounts
