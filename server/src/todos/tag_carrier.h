#pragma once

#include <cstdint>

namespace velmoria::service::db {
class Connection;
}
namespace velmoria::service::tags {
struct TagChange;
}

namespace velmoria::service::todos {

// Rewrites the tag lists of the user's todos for a tag move, rename, merge or
// delete, inside the caller's transaction; returns how many todos change.
std::int64_t rewriteTodoTags(db::Connection& conn, std::int64_t userId,
                             const tags::TagChange& change, bool dryRun);

}  // namespace velmoria::service::todos
