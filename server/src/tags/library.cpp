/*
 * Applies a tag change to the library held as JSON in the user record. parse() loads the settings
 * and colours, paths() reads the tag list from them, and the counting and depth queries work on
 * that list without altering it. apply() then rewrites both objects in memory, so counts and
 * checks that concern the old state must run before it. Saving the result is up to the caller.
 */
#include "tags/library.h"

#include <algorithm>

#include "util/crypto.h"

namespace velmoria::service::tags {

namespace {

constexpr std::size_t kDeletedHashesMax = 1000;

// Parsing without exceptions turns broken text into a discarded value, which is not an object, so
// broken or non-object JSON starts as an empty object.
http::Json objectOr(const std::string& text) {
  auto value = http::Json::parse(text, nullptr, false);
  return value.is_object() ? value : http::Json::object();
}

std::vector<std::string> textsOf(const http::Json& object, const char* key) {
  std::vector<std::string> out;
  auto it = object.find(key);
  if (it == object.end() || !it->is_array()) return out;
  for (const auto& v : *it) {
    if (v.is_string()) out.push_back(v.get<std::string>());
  }
  return out;
}

}  // namespace

// "a/b/c" has two slashes and so three levels; an empty path has none.
int levelsOf(const std::string& path) {
  return path.empty() ? 0 : 1 + static_cast<int>(std::count(path.begin(), path.end(), '/'));
}

TagLibrary TagLibrary::parse(const std::string& settingsJson, const std::string& colorsJson) {
  return {objectOr(settingsJson), objectOr(colorsJson)};
}

std::vector<std::string> TagLibrary::paths() const { return textsOf(settings, "customTags"); }

bool TagLibrary::contains(const std::string& path) const {
  auto list = paths();
  return std::find(list.begin(), list.end(), path) != list.end();
}

std::int64_t TagLibrary::affectedCount(const TagChange& change) const {
  auto list = paths();
  return std::count_if(list.begin(), list.end(), [&](const std::string& p) { return change.affects(p); });
}

// With "a" and "a/b/c" in the library, "a" gives 3 - 1 + 1 = 3. A path the library lacks, with
// nothing below it, gives 1.
int TagLibrary::subtreeDepth(const std::string& path) const {
  TagChange probe{path, std::nullopt, false};
  int deepest = levelsOf(path);
  for (const auto& p : paths()) {
    if (probe.affects(p)) deepest = std::max(deepest, levelsOf(p));
  }
  return deepest - levelsOf(path) + 1;
}

void TagLibrary::apply(const TagChange& change) {
  auto library = change.rewriteList(paths());
  if (change.newPath) {
    // The new place's parents join the library, just before it.
    auto at = std::find(library.begin(), library.end(), *change.newPath);
    // Parents are gathered apart because inserting into `library` during the search would
    // invalidate `at`. For "a/b/c" they are "a" then "a/b", less those already listed. When the
    // new path itself is not in the list, they go to the end.
    std::vector<std::string> parents;
    for (auto slash = change.newPath->find('/'); slash != std::string::npos;
         slash = change.newPath->find('/', slash + 1)) {
      auto parent = change.newPath->substr(0, slash);
      if (std::find(library.begin(), library.end(), parent) == library.end()) parents.push_back(parent);
    }
    library.insert(at, parents.begin(), parents.end());
  } else {
    auto hashes = textsOf(settings, "deletedTagHashes");
    // Reads the old list, so this must run before customTags is overwritten below. Each deleted
    // path is hashed separately, descendants included.
    for (const auto& p : paths()) {
      if (!change.affects(p)) continue;
      auto hash = util::sha256Hex(p);
      if (std::find(hashes.begin(), hashes.end(), hash) == hashes.end()) hashes.push_back(hash);
    }
    // New hashes are appended, so trimming the front drops the oldest.
    if (hashes.size() > kDeletedHashesMax) hashes.erase(hashes.begin(), hashes.end() - kDeletedHashesMax);
    settings["deletedTagHashes"] = hashes;
  }
  settings["customTags"] = library;
  if (settings.contains("archivedTags")) settings["archivedTags"] = change.rewriteList(textsOf(settings, "archivedTags"));

  // Done in two passes: unaffected colours are placed first, and moved ones then fill only free
  // keys. A target's own colour therefore wins whatever the order of the keys; colours of deleted
  // paths are dropped.
  http::Json nextColors = http::Json::object();
  std::vector<std::pair<std::string, http::Json>> moved;
  for (const auto& [key, value] : colors.items()) {
    if (!change.affects(key)) {
      nextColors[key] = value;
    } else if (auto target = change.rewrite(key)) {
      moved.emplace_back(*target, value);
    }
  }
  for (auto& [key, value] : moved) {
    if (!nextColors.contains(key)) nextColors[key] = std::move(value);
  }
  colors = std::move(nextColors);
}

}  // namespace velmoria::service::tags
