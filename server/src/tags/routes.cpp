// The tags area: reorganising the user's tag paths (move, rename, merge,
// permanent delete) across the library and every carrier of tags, the usage
// figures of the tag page, and the tag coach.
#include "accounts/repository.h"
#include "accounts/tag_paths.h"
#include "accounts/user_json.h"
#include "app/area.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json.h"
#include "http/json_writer.h"
#include "tags/carriers.h"
#include "tags/library.h"
#include "tags/routes_internal.h"

namespace velmoria::service::tags {

namespace {

std::string requiredPath(const http::Json& body, const char* field) {
  // Normalised before the empty check, so text that normalises to nothing is refused as well.
  auto path = accounts::normalizeTagPath(http::requireString(body, field));
  if (path.empty()) http::refuse(400, std::string("字段 ") + field + " 不能为空", "INVALID_TAG");
  return path;
}

accounts::User currentUser(accounts::UserRepository& users, std::int64_t id) {
  auto user = users.findById(id);
  // A request can still name a user whose record is gone; it is answered as an expired login.
  if (!user) http::refuse(401, "登录已过期，请重新登录", "UNAUTHORIZED");
  return *user;
}

void writeCounts(http::JsonWriter& w, const CarrierCounts& counts) {
  w.field("updatedRecords", counts.records)
      .field("updatedTodos", counts.todos)
      .field("updatedQuickButtons", counts.quickButtons);
}

// Saves the library and answers with it, the counts and the user record.
http::Response saveLibrary(db::Connection& conn, db::Transaction& tx, accounts::User user,
                           const TagLibrary& library, const CarrierCounts& counts,
                           const char* countName, std::int64_t pathCount) {
  // Both writes and the re-read happen before the commit, so a failure in any of them leaves the
  // library and the carriers' rows unchanged together.
  accounts::UserRepository users(conn);
  users.setSettings(user.id, http::dump(library.settings));
  users.setTagColors(user.id, http::dump(library.colors));
  // Read again so the colours and the user in the reply are what was stored, not the record loaded
  // before the change.
  user = currentUser(users, user.id);
  tx.commit();
  http::JsonWriter w;
  w.beginObject();
  // apply() has always set customTags, which this lookup on a const object depends on.
  // archivedTags may be absent and falls back to an empty list.
  w.key("customTags").raw(http::dump(library.settings["customTags"]));
  w.key("archivedTags").raw(http::dump(library.settings.value("archivedTags", http::Json::array())));
  w.key("tagColors").raw(user.tagColorsJson);
  writeCounts(w, counts);
  w.field(countName, pathCount);
  w.key("user");
  accounts::writeUser(w, user);
  w.endObject();
  return http::okEnvelope(w.text());
}

http::Response moveTag(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto oldPath = requiredPath(body, "oldPath");
  auto newPath = requiredPath(body, "newPath");
  bool merge = http::optionalBool(body, "merge").value_or(false);
  bool dryRun = http::optionalBool(body, "dryRun").value_or(false);
  // Only the new path is held to the naming rules, so an old tag that breaks them can still be
  // moved to a valid name.
  if (auto problem = accounts::tagPathProblem(newPath)) http::refuse(400, *problem, "INVALID_TAG");
  if (oldPath == newPath) http::refuse(400, "新位置与原标签相同", "SAME_TAG");
  TagChange change{oldPath, newPath, merge};
  // Equality was refused above, so this catches only a target below the old path, such as "a" to
  // "a/b".
  if (change.affects(newPath)) http::refuse(400, "不能移到自己的下级里", "MOVE_INTO_SELF");

  auto conn = ctx.db.connection();
  // One write transaction for the library and every carrier; a dry run
  // counts inside it too and is rolled back, so it sees what a run would.
  db::Transaction tx(*conn);
  accounts::UserRepository users(*conn);
  auto user = currentUser(users, req.userId);
  auto library = TagLibrary::parse(user.settingsJson, user.tagColorsJson);
  // The changed path is counted in both terms, hence the -1. A target at level 2 with a subtree of
  // depth 2 reaches 2 + 2 - 1 = 3 and fits; with depth 3 it would reach 4.
  if (levelsOf(newPath) + library.subtreeDepth(oldPath) - 1 > 3) {
    http::refuse(400, "移动后会超过三级", "TOO_DEEP");
  }
  // Looks at the library only. A target that occurs just in carrier rows does not count as
  // existing.
  if (!merge && library.contains(newPath)) {
    http::refuse(409, "“" + newPath + "”已经存在，可以用“合并”", "TAG_EXISTS");
  }
  // Counted before apply(), which replaces the old paths this number is based on.
  auto moved = library.affectedCount(change);
  auto counts = rewriteAllCarriers(*conn, user.id, change, dryRun);
  if (moved == 0 && counts.records + counts.todos + counts.quickButtons == 0) {
    http::refuse(404, "标签“" + oldPath + "”不存在", "TAG_NOT_FOUND");
  }
  if (dryRun) {
    http::JsonWriter w;
    w.beginObject();
    writeCounts(w, counts);
    w.field("movedTagCount", moved).field("dryRun", true).endObject();
    return http::okEnvelope(w.text());
  }
  // A dry run has returned by now, so the library is rewritten only when it will also be saved.
  library.apply(change);
  return saveLibrary(*conn, tx, user, library, counts, "movedTagCount", moved);
}

// Follows the same path as a move, but with no new path, so the tag and everything below it
// disappear. The target checks fall away; apply() additionally records hashes of the deleted
// library paths.
http::Response deleteTag(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto path = requiredPath(body, "tagName");
  bool dryRun = http::optionalBool(body, "dryRun").value_or(false);
  TagChange change{path, std::nullopt, false};
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  accounts::UserRepository users(*conn);
  auto user = currentUser(users, req.userId);
  auto library = TagLibrary::parse(user.settingsJson, user.tagColorsJson);
  auto removed = library.affectedCount(change);
  // Runs in the transaction opened above, so an exception from one carrier also undoes the rows
  // earlier carriers wrote.
  auto counts = rewriteAllCarriers(*conn, user.id, change, dryRun);
  if (removed == 0 && counts.records + counts.todos + counts.quickButtons == 0) {
    http::refuse(404, "标签“" + path + "”不存在", "TAG_NOT_FOUND");
  }
  if (dryRun) {
    http::JsonWriter w;
    w.beginObject();
    writeCounts(w, counts);
    w.field("removedTagCount", removed).field("dryRun", true).endObject();
    return http::okEnvelope(w.text());
  }
  library.apply(change);
  return saveLibrary(*conn, tx, user, library, counts, "removedTagCount", removed);
}

}  // namespace

// Adds the area's migrations and mounts its routes. The handlers keep a reference to the context,
// which must outlive them.
void registerArea(app::Area& area) {
  area.addMigrations("tags", migrations());
  const auto& ctx = area.context;
  auto& r = area.routes;
  r.put("/users/tags/move", {}, [&ctx](const http::Request& req) { return moveTag(ctx, req); });
  r.del("/users/tags", {}, [&ctx](const http::Request& req) { return deleteTag(ctx, req); });
  registerUsageRoutes(area);
  registerCoachRoutes(area);
}

}  // namespace velmoria::service::tags
