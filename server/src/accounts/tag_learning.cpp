#include "accounts/tag_learning.h"

#include <algorithm>
#include <unordered_set>

#include "accounts/repository.h"
#include "accounts/tag_paths.h"
#include "http/json.h"

namespace velmoria::service::accounts {

namespace {
// The same ceiling as a tag created by hand.
constexpr std::size_t kLibraryMax = 3000;
}  // namespace

void learnTagPaths(db::Connection& conn, std::int64_t userId, const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  UserRepository users(conn);
  auto user = users.findById(userId);
  if (!user) return;
  auto settings = http::Json::parse(user->settingsJson, nullptr, false);
  if (!settings.is_object()) settings = http::Json::object();
  auto& library = settings["customTags"];
  if (!library.is_array()) library = http::Json::array();
  std::unordered_set<std::string> known;
  for (const auto& t : library) {
    if (t.is_string()) known.insert(t.get<std::string>());
  }
  bool added = false;
  for (const auto& raw : paths) {
    auto path = normalizeTagPath(raw);
    if (tagPathProblem(path)) continue;
    for (const auto& prefix : tagPathPrefixes(path)) {
      if (known.size() >= kLibraryMax) break;
      if (known.insert(prefix).second) {
        library.push_back(prefix);
        added = true;
      }
    }
  }
  if (added) users.setSettings(userId, http::dump(settings));
}

}  // namespace velmoria::service::accounts
