// The user's tag library inside the user record: adding a tag path
// (`settings.customTags`) and the colour map (`tagColors`).
#include "accounts/handlers.h"

#include "accounts/repository.h"
#include "accounts/tag_learning.h"
#include "accounts/tag_paths.h"
#include "accounts/user_json.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json.h"
#include "http/json_writer.h"
#include "util/clock.h"
#include "util/text.h"

namespace velmoria::service::accounts {

namespace {

constexpr std::size_t kLibraryMax = 3000;
constexpr std::size_t kColorsMax = 3000;

// Parses without throwing: malformed text, like valid JSON of another type, comes back as an empty
// object, so callers can index the result at once.
http::Json parseStoredObject(const std::string& text) {
  auto value = http::Json::parse(text, nullptr, false);
  return value.is_object() ? value : http::Json::object();
}

// The dereference at the end relies on `refuse` not returning. Callers run this inside their
// transaction, so the user they change is the one they read there.
User currentUser(UserRepository& users, std::int64_t id) {
  auto user = users.findById(id);
  if (!user) http::refuse(401, "登录已过期，请重新登录", "UNAUTHORIZED");
  return *user;
}

// The type is tested first because `get<std::string>` throws on other types. Null is refused here
// too, so callers that give null a meaning handle it before the call.
std::string checkedColor(const http::Json& value, std::string_view field) {
  if (!value.is_string() || !util::isHexColor(value.get<std::string>())) {
    http::refuse(400, "字段 " + std::string(field) + " 应为 #RRGGBB 形式的颜色", "INVALID_COLOR");
  }
  return value.get<std::string>();
}

http::Response addTag(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto raw = http::requireString(body, "tagName");
  auto path = normalizeTagPath(raw);
  if (auto problem = tagPathProblem(path)) http::refuse(400, *problem, "INVALID_TAG");
  std::optional<std::string> color;
  if (auto it = body.find("color"); it != body.end() && !it->is_null()) color = checkedColor(*it, "color");

  auto conn = ctx.db.connection();
  // Settings and colours are stored as whole JSON texts. Reading, changing and writing them in one
  // transaction keeps a parallel change from being overwritten by an older copy.
  db::Transaction tx(*conn);
  UserRepository users(*conn);
  auto user = currentUser(users, req.userId);
  auto settings = parseStoredObject(user.settingsJson);
  auto& library = settings["customTags"];
  if (!library.is_array()) library = http::Json::array();
  // Every level of the path belongs to the library, parents first.
  for (const auto& prefix : tagPathPrefixes(path)) {
    // Entries that are not strings are passed over in the comparison but stay in the list.
    bool known = false;
    for (const auto& t : library) known = known || (t.is_string() && t.get<std::string>() == prefix);
    if (!known) {
      library.push_back(prefix);
      noteTagAdded(settings, prefix, util::nowMs());
    }
  }
  // Checked after adding, so a path goes in with all its new levels or not at all: at 2999 entries
  // a new "a/b" makes 3001 and is refused before anything is written.
  if (library.size() > kLibraryMax) http::refuse(400, "标签数量已达上限", "TOO_MANY_TAGS");
  users.setSettings(user.id, http::dump(settings));
  if (color) {
    // The colour belongs to the full path alone; parents added on the way get none.
    auto colors = parseStoredObject(user.tagColorsJson);
    colors[path] = *color;
    users.setTagColors(user.id, http::dump(colors));
  }
  // Read again so that the reply carries the stored user with the new settings and colours.
  // `library` points into the local `settings`, not into `user`, and stays valid.
  user = currentUser(users, req.userId);
  tx.commit();

  http::JsonWriter w;
  w.beginObject().field("tagName", path);
  w.key("customTags").raw(http::dump(library));
  w.key("tagColors").raw(user.tagColorsJson);
  w.key("user");
  writeUser(w, user);
  w.endObject();
  return http::okEnvelope(w.text());
}

// The text goes into the reply unescaped, so it has to be complete JSON already.
http::Response tagColorsReply(const std::string& colorsJson) {
  http::JsonWriter w;
  w.beginObject().key("tagColors").raw(colorsJson).endObject();
  return http::okEnvelope(w.text());
}

// Merges the keys sent into the stored map: the client sends one tag's
// colour at a time, and replacing the whole map would drop every other one.
http::Response mergeTagColors(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  // Some callers wrap the map as {tagColors: {...}}.
  const http::Json* changes = &body;
  // Unwrapped only when the object is the sole key. A tag that is itself called "tagColors" has a
  // colour string or null as its value and is still treated as a tag.
  if (auto it = body.find("tagColors"); it != body.end() && it->is_object() && body.size() == 1) {
    changes = &*it;
  }
  // Every entry is checked before the database is opened, so one bad tag or colour refuses the
  // whole request. Null is kept as the mark for removal. Keys that normalise alike, such as "a/b"
  // and "a / b", become one entry, and the one visited later wins.
  http::Json checked = http::Json::object();
  for (const auto& [key, value] : changes->items()) {
    auto tag = normalizeTagPath(key);
    if (tagPathProblem(tag)) http::refuse(400, "标签名称无效: " + key, "INVALID_TAG");
    checked[tag] = value.is_null() ? http::Json() : http::Json(checkedColor(value, key));
  }
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  UserRepository users(*conn);
  auto user = currentUser(users, req.userId);
  auto colors = parseStoredObject(user.tagColorsJson);
  for (const auto& [tag, value] : checked.items()) {
    if (value.is_null()) {
      colors.erase(tag);
    } else {
      colors[tag] = value;
    }
  }
  // Counted after the removals, so a full map can swap one tag for another in a single request.
  if (colors.size() > kColorsMax) http::refuse(400, "标签颜色数量已达上限", "TOO_MANY_COLORS");
  auto text = http::dump(colors);
  users.setTagColors(user.id, text);
  tx.commit();
  return tagColorsReply(text);
}

http::Response deleteTagColor(const app::Context& ctx, const http::Request& req) {
  auto tag = normalizeTagPath(req.param("tag"));
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  UserRepository users(*conn);
  auto user = currentUser(users, req.userId);
  auto colors = parseStoredObject(user.tagColorsJson);
  // Removing a tag without a colour changes nothing, and the reply is the same map.
  colors.erase(tag);
  auto text = http::dump(colors);
  users.setTagColors(user.id, text);
  tx.commit();
  return tagColorsReply(text);
}

}  // namespace

void registerTagLibraryRoutes(app::Area& area) {
  // The handlers hold this reference, so the context must outlive the routes.
  const auto& ctx = area.context;
  auto& r = area.routes;
  r.post("/users/tags", {}, [&ctx](const http::Request& req) { return addTag(ctx, req); });
  r.put("/users/tag-colors", {.maxBody = 256 * 1024},
        [&ctx](const http::Request& req) { return mergeTagColors(ctx, req); });
  r.del("/users/tag-colors/*tag", {},
        [&ctx](const http::Request& req) { return deleteTagColor(ctx, req); });
}

}  // namespace velmoria::service::accounts
