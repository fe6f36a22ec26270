// Inbox categories: the client reads them to name a todo's badge; the other
// operations let a category exist at all on the local service.
#include "db/database.h"
#include "http/envelope.h"
#include "http/json_writer.h"
#include "todos/handlers.h"
#include "todos/requests.h"
#include "todos/todo_json.h"
#include "util/text.h"

namespace velmoria::service::todos {

namespace {

constexpr std::size_t kNameMax = 30;

// Trims before checking, so a name of blanks alone is refused as empty. The limit counts
// characters and not bytes: 30 Chinese characters pass although they take 90 bytes in UTF-8.
std::string checkedName(const http::Request& req) {
  std::string name(util::trim(readCategoryName(req)));
  if (name.empty()) http::refuse(400, "请输入分类名称", "NAME_REQUIRED");
  if (util::utf8Length(name) > kNameMax)
    http::refuse(400, "分类名称不能超过30个字符", "NAME_TOO_LONG");
  return name;
}

std::int64_t categoryId(const http::Request& req) {
  const auto& text = req.param("id");
  std::int64_t id = 0;
  // The length limit keeps the number below 10^15, within 64 bits. An id that is not made of
  // digits is answered like an unknown category, not as a bad request.
  if (text.empty() || text.size() > 15) http::refuse(404, "分类不存在", "CATEGORY_NOT_FOUND");
  for (char c : text) {
    if (c < '0' || c > '9') http::refuse(404, "分类不存在", "CATEGORY_NOT_FOUND");
    id = id * 10 + (c - '0');
  }
  return id;
}

// Builds the answer from values at hand, so create and rename need no second read.
http::Response categoryReply(std::int64_t id, const std::string& name) {
  http::JsonWriter w;
  writeCategory(w, {id, name});
  return http::okEnvelope(w.text());
}

}  // namespace

void registerCategoryRoutes(app::Area& area) {
  const auto& ctx = area.context;
  auto& r = area.routes;
  r.get("/inbox-categories", {}, [&ctx](const http::Request& req) {
    auto conn = ctx.db.connection();
    http::JsonWriter w;
    w.beginArray();
    for (const auto& c : TodoRepository(*conn, req.userId).categories())
      writeCategory(w, c);
    w.endArray();
    return http::okEnvelope(w.text());
  });
  r.post("/inbox-categories", {}, [&ctx](const http::Request& req) {
    // Checked before a connection is taken, so a bad name costs no database work. The trimmed form
    // is what gets stored and returned.
    auto name = checkedName(req);
    auto conn = ctx.db.connection();
    db::Transaction tx(*conn);
    auto id = TodoRepository(*conn, req.userId).insertCategory(name);
    tx.commit();
    return categoryReply(id, name);
  });
  r.put("/inbox-categories/:id", {}, [&ctx](const http::Request& req) {
    // Read before the name, so a malformed id gives 404 even when the name is bad too.
    auto id = categoryId(req);
    auto name = checkedName(req);
    auto conn = ctx.db.connection();
    db::Transaction tx(*conn);
    // A false result means no category was renamed, and refusing leaves before the commit.
    if (!TodoRepository(*conn, req.userId).renameCategory(id, name)) {
      http::refuse(404, "分类不存在", "CATEGORY_NOT_FOUND");
    }
    tx.commit();
    return categoryReply(id, name);
  });
  r.del("/inbox-categories/:id", {}, [&ctx](const http::Request& req) {
    auto id = categoryId(req);
    auto conn = ctx.db.connection();
    db::Transaction tx(*conn);
    // Todos of the category stay, without a category (ON DELETE SET NULL).
    if (!TodoRepository(*conn, req.userId).removeCategory(id)) {
      http::refuse(404, "分类不存在", "CATEGORY_NOT_FOUND");
    }
    // Reached only when a category was removed; the refusal above skips it.
    tx.commit();
    return http::okMessage("已删除");
  });
}

}  // namespace velmoria::service::todos
