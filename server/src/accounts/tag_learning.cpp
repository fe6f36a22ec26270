/*
 * Adds the tag paths of a user's records to the `customTags` list in that user's settings and
 * notes when they joined. The settings are read once, changed in memory and written back whole if
 * a path was new, so the caller's transaction has to cover both the read and the write.
 */
#include "accounts/tag_learning.h"

#include <algorithm>
#include <unordered_set>

#include "accounts/repository.h"
#include "accounts/tag_paths.h"
#include "http/json.h"
#include "util/clock.h"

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
  auto now = util::nowMs();
  for (const auto& raw : paths) {
    auto path = normalizeTagPath(raw);
    if (tagPathProblem(path)) continue;
    for (const auto& prefix : tagPathPrefixes(path)) {
      // Counts distinct names, old and new together. With 2999 known, a new "a/b" still stores "a"
      // and then stops.
      if (known.size() >= kLibraryMax) break;
      if (known.insert(prefix).second) {
        library.push_back(prefix);
        noteTagAdded(settings, prefix, now);
        added = true;
      }
    }
  }
  if (added) users.setSettings(userId, http::dump(settings));
}

void noteTagAdded(http::Json& settings, const std::string& path, std::int64_t nowMs) {
  auto& added = settings["tagAddedAt"];
  if (!added.is_object()) added = http::Json::object();
  // A full map takes no further times, not even a newer one for a path it holds.
  if (added.size() >= kLibraryMax) return;
  added[path] = nowMs;
}

}  // namespace velmoria::service::accounts
