// The tag library inside the user record (`settings.customTags`,
// `settings.archivedTags`, `settings.deletedTagHashes` and `tagColors`) under
// a move, merge or deletion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "http/json.h"
#include "tags/carriers.h"

namespace velmoria::service::tags {

struct TagLibrary {
  http::Json settings;  // the whole settings object
  http::Json colors;    // path → colour

  static TagLibrary parse(const std::string& settingsJson, const std::string& colorsJson);
  std::vector<std::string> paths() const;  // customTags
  // Library paths the change touches.
  std::int64_t affectedCount(const TagChange& change) const;
  // Levels below the changed path: 1 for a leaf, 3 for a level-1 tag with
  // level-3 descendants (counting the path itself).
  int subtreeDepth(const std::string& path) const;
  bool contains(const std::string& path) const;
  // Rewrites paths, archive and colours; a merge keeps the target's colour.
  void apply(const TagChange& change);
};

int levelsOf(const std::string& path);

}  // namespace velmoria::service::tags
