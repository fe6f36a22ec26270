// Tag carriers: every area whose rows carry tag paths (records, todos, quick
// buttons) registers one carrier here, so that moving, renaming, merging or
// deleting a tag rewrites all of them in the one transaction of that change,
// and the dry run counts exactly what the real run would rewrite.
//
// Contract for an area that stores tags (say todos), from its registerArea():
//
//   #include "tags/carriers.h"
//   tags::registerCarrier({
//       .name = "todos",                       // unique; registering again replaces
//       .kind = tags::CarrierKind::Todos,       // which count of the reply it adds to
//       .rewrite = &rewriteTodoTags,
//   });
//
//   std::int64_t rewriteTodoTags(db::Connection& conn, std::int64_t userId,
//                                const tags::TagChange& change, bool dryRun);
//
// `rewrite` must:
//   - touch only rows of `userId`, with bound parameters;
//   - use `conn` as given: the caller has already opened the write transaction
//     (BEGIN IMMEDIATE) and commits or rolls back all carriers together, so a
//     carrier never begins, commits or rolls back itself, and throws (any
//     exception) to undo the whole change;
//   - return the number of rows whose tags change (a row counts once however
//     many of its tags change), and when `dryRun` is true write nothing and
//     return the same number the real run would;
//   - rewrite each stored path with change.rewrite(path), or a whole list with
//     change.rewriteList(paths), which also drops the duplicates a merge makes.
// A path is affected when it equals change.oldPath or lies below it
// ("工作/项目A" is below "工作"); descendants keep their lower levels.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::tags {

struct TagChange {
  std::string oldPath;
  // Where the tag goes; nothing when it is deleted (with everything below it).
  std::optional<std::string> newPath;
  bool merge = false;

  bool affects(std::string_view path) const;
  // The path after the change: unchanged when unaffected, nothing when deleted.
  std::optional<std::string> rewrite(std::string_view path) const;
  // Rewrites every path, drops deleted ones and repeats, keeps the order.
  // `changed` (when given) tells whether the list differs from the input.
  std::vector<std::string> rewriteList(const std::vector<std::string>& paths,
                                       bool* changed = nullptr) const;
};

enum class CarrierKind { Records, Todos, QuickButtons };

using RewriteTags = std::function<std::int64_t(db::Connection& conn, std::int64_t userId,
                                               const TagChange& change, bool dryRun)>;

struct TagCarrier {
  std::string name;
  CarrierKind kind = CarrierKind::Records;
  RewriteTags rewrite;
};

void registerCarrier(TagCarrier carrier);
void removeCarrier(std::string_view name);
std::vector<TagCarrier> registeredCarriers();

struct CarrierCounts {
  std::int64_t records = 0;
  std::int64_t todos = 0;
  std::int64_t quickButtons = 0;
};

// Runs every carrier on `conn` (inside the caller's transaction).
CarrierCounts rewriteAllCarriers(db::Connection& conn, std::int64_t userId, const TagChange& change,
                                 bool dryRun);

}  // namespace velmoria::service::tags
