// The tag library learns the tags of what the user writes: every path a
// record carries (with its parents) joins `settings.customTags`, whichever
// way the record came in (the client's editors, the batch API, a personal
// token).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "http/json.h"

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::accounts {

// Adds the paths that are valid tag paths and not in the library yet, parents
// first, inside the caller's transaction. Paths that cannot be stored are left
// out; nothing is written when nothing is new or the library is full.
void learnTagPaths(db::Connection& conn, std::int64_t userId, const std::vector<std::string>& paths);

// Notes in `settings.tagAddedAt` when a path joined the library, so a tag nobody has used yet
// is new rather than long unused.
void noteTagAdded(http::Json& settings, const std::string& path, std::int64_t nowMs);

}  // namespace velmoria::service::accounts
