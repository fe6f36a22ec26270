// Role scenes: the life scenes a user says they record (at most two), kept in
// the user's settings as `sceneProfile`, and the scene tags added to the tag
// library in the same step.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "accounts/repository.h"
#include "accounts/tag_paths.h"
#include "app/area.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json.h"
#include "http/router.h"
#include "util/clock.h"

namespace velmoria::service::scenes {

namespace {

constexpr std::array<std::string_view, 6> kScenes = {"study",  "work", "creator",
                                                     "family", "life", "custom"};
// Seven days in milliseconds, 604,800,000, counted from the account's creation.
constexpr std::int64_t kOfferWindowMs = 7LL * 24 * 60 * 60 * 1000;
// Counts the tags of one request as sent, before their prefixes are added; kLibraryMax bounds the
// whole library afterwards.
constexpr std::size_t kMaxTags = 30;
constexpr std::size_t kLibraryMax = 3000;

// Parsing is told not to throw, so broken text, like JSON that is not an object, reads as empty
// settings. Callers can then use find and contains without checking the type.
http::Json storedObject(const std::string& text) {
  auto value = http::Json::parse(text, nullptr, false);
  return value.is_object() ? value : http::Json::object();
}

accounts::User currentUser(accounts::UserRepository& users, std::int64_t id) {
  auto user = users.findById(id);
  if (!user) http::refuse(401, "登录已过期，请重新登录", "UNAUTHORIZED");
  return *user;
}

// What the client reads: the current scenes and the revision a save must name.
http::Json profileOf(const http::Json& settings) {
  // Each level is tested before it is read, since the settings are free-form JSON: a missing or
  // misshapen part gives no scenes or revision 0 rather than an error.
  auto it = settings.find("sceneProfile");
  http::Json scenes = http::Json::array();
  std::int64_t revision = 0;
  if (it != settings.end() && it->is_object()) {
    auto current = it->find("current");
    if (current != it->end() && current->is_object()) {
      auto list = current->find("scenes");
      if (list != current->end() && list->is_array()) {
        for (const auto& s : *list)
          if (s.is_string()) scenes.push_back(s);
      }
    }
    auto rev = it->find("revision");
    if (rev != it->end() && rev->is_number_integer()) revision = rev->get<std::int64_t>();
  }
  return {{"current", {{"scenes", scenes}}}, {"revision", revision}};
}

// Returns a copy, so save can append to it without touching the settings until it assigns the list
// back.
http::Json libraryOf(const http::Json& settings) {
  auto it = settings.find("customTags");
  return it != settings.end() && it->is_array() ? *it : http::Json::array();
}

http::Response read(const app::Context& ctx, const http::Request& req) {
  auto conn = ctx.db.connection();
  accounts::UserRepository users(*conn);
  auto user = currentUser(users, req.userId);
  auto settings = storedObject(user.settingsJson);
  auto age = util::nowMs() - user.createdAt;
  // The offer stands only while no sceneProfile key exists. A skipped choice writes that key too,
  // so it ends the offer as well. An age of exactly seven days still counts; a negative age, from
  // a creation time ahead of the clock, does not.
  bool eligible = !settings.contains("sceneProfile") && age >= 0 && age <= kOfferWindowMs;
  return http::ok({{"profile", profileOf(settings)},
                   {"customTags", libraryOf(settings)},
                   {"eligible", eligible}});
}

std::vector<std::string> checkedScenes(const http::Json& body) {
  std::vector<std::string> scenes;
  // A body without `scenes` passes as an empty selection.
  if (const auto* list = http::optionalArray(body, "scenes")) {
    for (const auto& value : *list) {
      if (!value.is_string() ||
          std::find(kScenes.begin(), kScenes.end(), value.get<std::string>()) == kScenes.end()) {
        http::refuse(400, "未知的场景", "INVALID_SCENE");
      }
      auto id = value.get<std::string>();
      // Repeats are dropped before the limit is applied, so work, work, life counts as two scenes
      // and is accepted.
      if (std::find(scenes.begin(), scenes.end(), id) == scenes.end()) scenes.push_back(id);
    }
  }
  if (scenes.size() > 2) http::refuse(400, "最多选择两个场景", "TOO_MANY_SCENES");
  // "custom" is accepted only alone; since repeats are gone, a size above one means another scene
  // stands beside it.
  if (scenes.size() > 1 && std::find(scenes.begin(), scenes.end(), "custom") != scenes.end()) {
    http::refuse(400, "“自己设置”不能与其他场景同时选择", "INVALID_SCENE");
  }
  return scenes;
}

std::vector<std::string> checkedTags(const http::Json& body) {
  std::vector<std::string> tags;
  if (const auto* list = http::optionalArray(body, "tags")) {
    if (list->size() > kMaxTags) http::refuse(400, "标签过多", "TOO_MANY_TAGS");
    for (const auto& value : *list) {
      if (!value.is_string()) http::refuse(400, "标签名称无效", "INVALID_TAG");
      // The path is normalized first, so both the check and the stored tag use the same form.
      auto path = accounts::normalizeTagPath(value.get<std::string>());
      if (auto problem = accounts::tagPathProblem(path)) http::refuse(400, *problem, "INVALID_TAG");
      tags.push_back(path);
    }
  }
  return tags;
}

http::Response save(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto choice = http::optionalString(body, "choice").value_or("");
  if (choice != "selected" && choice != "skipped") {
    http::refuse(400, "choice 只能是 selected 或 skipped", "INVALID_CHOICE");
  }
  // For a skipped choice the scenes and tags in the body are neither checked nor used; the saved
  // scene list is empty.
  auto scenes = choice == "skipped" ? std::vector<std::string>{} : checkedScenes(body);
  auto tags = choice == "skipped" ? std::vector<std::string>{} : checkedTags(body);
  // A missing revision means 0, which is also what profileOf reports for an account that has never
  // saved a profile.
  auto revision = http::optionalInt(body, "revision").value_or(0);

  auto conn = ctx.db.connection();
  // The settings are read, compared and written back inside one transaction; the revision check
  // relies on this to notice another save.
  db::Transaction tx(*conn);
  accounts::UserRepository users(*conn);
  auto user = currentUser(users, req.userId);
  auto settings = storedObject(user.settingsJson);
  auto stored = profileOf(settings);
  // Two windows saving from the same reading: the later one must read again.
  if (stored["revision"].get<std::int64_t>() != revision) {
    http::refuse(409, "场景已在其他地方更新，请重新打开。", "SCENE_REVISION_CONFLICT");
  }
  auto library = libraryOf(settings);
  for (const auto& tag : tags) {
    // Prefixes are added along with the tag so that its parent levels are in the library too. The
    // search covers entries appended in this loop, so a prefix shared by two tags is added once.
    for (const auto& prefix : accounts::tagPathPrefixes(tag)) {
      if (std::find(library.begin(), library.end(), http::Json(prefix)) == library.end()) {
        library.push_back(prefix);
      }
    }
  }
  // Checked after the additions, on the full list: exactly 3000 entries pass. A refusal here
  // leaves before setSettings and the commit.
  if (library.size() > kLibraryMax) http::refuse(400, "标签数量已达上限", "TOO_MANY_TAGS");
  http::Json profile = {{"current", {{"scenes", scenes}}},
                        {"revision", revision + 1},
                        {"choice", choice},
                        {"updatedAt", util::isoUtc(util::nowMs())}};
  // Only these two keys are replaced; the rest of the settings object is written back as it was
  // parsed.
  settings["sceneProfile"] = profile;
  settings["customTags"] = library;
  users.setSettings(user.id, http::dump(settings));
  tx.commit();
  return http::ok({{"profile", profile}, {"customTags", library}});
}

}  // namespace

// The handlers hold a reference to the area's context, so the context must outlive the routes.
void registerArea(app::Area& area) {
  const auto& ctx = area.context;
  auto& r = area.routes;
  // Kept in the account's settings: the signed-in session's alone.
  r.get("/users/scene-profile", {.sessionOnly = true},
        [&ctx](const http::Request& req) { return read(ctx, req); });
  r.put("/users/scene-profile", {.sessionOnly = true},
        [&ctx](const http::Request& req) { return save(ctx, req); });
}

}  // namespace velmoria::service::scenes
