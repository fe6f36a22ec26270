#include "todos/tag_carrier.h"

#include <string>
#include <vector>

#include "db/database.h"
#include "http/json_writer.h"
#include "tags/carriers.h"
#include "util/clock.h"

namespace velmoria::service::todos {

std::int64_t rewriteTodoTags(db::Connection& conn, std::int64_t userId,
                             const tags::TagChange& change, bool dryRun) {
  // Candidates hold the tag itself or a path below it; the exact rule is the
  // change's own, applied to each list below.
  auto find = conn.prepare(
      "SELECT t.id, j.value FROM todos t, json_each(t.tags) j"
      " WHERE t.user_id = ?1 AND t.id IN ("
      "   SELECT t2.id FROM todos t2, json_each(t2.tags) j2 WHERE t2.user_id = ?1"
      "   AND (j2.value = ?2 OR substr(j2.value, 1, length(?2) + 1) = ?2 || '/'))"
      " ORDER BY t.id, j.key");
  find.bindAll(userId, change.oldPath);
  std::vector<std::pair<std::int64_t, std::vector<std::string>>> lists;
  while (find.step()) {
    auto id = find.int64(0);
    if (lists.empty() || lists.back().first != id) lists.push_back({id, {}});
    lists.back().second.push_back(find.text(1));
  }
  std::int64_t count = 0;
  auto now = util::nowMs();
  for (const auto& [id, paths] : lists) {
    bool changed = false;
    auto rewritten = change.rewriteList(paths, &changed);
    if (!changed) continue;
    ++count;
    if (dryRun) continue;
    http::JsonWriter w;
    w.beginArray();
    for (const auto& path : rewritten)
      w.value(path);
    w.endArray();
    auto write =
        conn.prepare("UPDATE todos SET tags = ?1, updated_at = ?2 WHERE id = ?3 AND user_id = ?4");
    write.bindAll(w.text(), now, id, userId).run();
  }
  return count;
}

}  // namespace velmoria::service::todos
