// Avatars: a few preset pictures served by the service itself, and pictures
// the user uploads (kept as uploads of that user).
#include "accounts/handlers.h"

#include <array>
#include <cstdio>
#include <functional>

#include "accounts/repository.h"
#include "accounts/user_json.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json.h"
#include "http/json_writer.h"
#include "shared/upload_store.h"

namespace velmoria::service::accounts {

namespace {

// 5 MiB, or 5,242,880 bytes, for the picture alone; a file of exactly this size still passes.
constexpr std::size_t kAvatarMaxBytes = 5 * 1024 * 1024;
// Presets live outside "/avatars/default", which the client treats as "no
// picture" and replaces with the letter avatar.
constexpr std::string_view kPresetPrefix = "/avatars/presets/";

// `from` and `to` are the gradient's end colours. `shape` is SVG markup for a 100 by 100 box,
// inserted unescaped, so it has to be well formed by itself.
struct Preset {
  const char* name;
  const char* from;
  const char* to;
  const char* shape;
};

// The order here is the order in which clients get the list. A chosen preset is stored with the
// user as a path containing its name, so renaming or removing an entry leaves those users with a
// path that answers 404.
constexpr std::array<Preset, 8> kPresets{{
    {"dawn", "#667eea", "#764ba2", "<circle cx=\"50\" cy=\"42\" r=\"16\" fill=\"#fff\" opacity=\"0.9\"/>"},
    {"bloom", "#f093fb", "#f5576c", "<path d=\"M50 26l6 14 15 1-12 9 4 15-13-8-13 8 4-15-12-9 15-1z\" fill=\"#fff\" opacity=\"0.9\"/>"},
    {"tide", "#4facfe", "#00f2fe", "<path d=\"M18 56q16-14 32 0t32 0v14H18z\" fill=\"#fff\" opacity=\"0.85\"/>"},
    {"leaf", "#43e97b", "#38f9d7", "<path d=\"M30 70C30 40 50 28 72 28c0 26-14 42-42 42z\" fill=\"#fff\" opacity=\"0.85\"/>"},
    {"ember", "#fa709a", "#fee140", "<path d=\"M50 22c10 14 18 22 18 34a18 18 0 0 1-36 0c0-12 8-20 18-34z\" fill=\"#fff\" opacity=\"0.85\"/>"},
    {"mist", "#a8edea", "#fed6e3", "<rect x=\"28\" y=\"28\" width=\"44\" height=\"44\" rx=\"10\" fill=\"#fff\" opacity=\"0.85\"/>"},
    {"petal", "#ff9a9e", "#fecfef", "<circle cx=\"40\" cy=\"44\" r=\"12\" fill=\"#fff\"/><circle cx=\"60\" cy=\"44\" r=\"12\" fill=\"#fff\"/><circle cx=\"50\" cy=\"60\" r=\"12\" fill=\"#fff\" opacity=\"0.85\"/>"},
    {"sand", "#ffecd2", "#fcb69f", "<path d=\"M22 70l28-40 28 40z\" fill=\"#fff\" opacity=\"0.85\"/>"},
}};

// Compares the whole file name: "dawn.svg" finds the first entry, "dawn" finds nothing. The
// pointer refers to the static table and stays valid.
const Preset* presetNamed(std::string_view file) {
  for (const auto& p : kPresets) {
    if (file == std::string(p.name) + ".svg") return &p;
  }
  return nullptr;
}

std::string presetSvg(const Preset& p) {
  // snprintf cuts off output that does not fit, without an error, so a much longer shape needs a
  // larger buffer. In the format, %% yields the single percent sign of the gradient's coordinates.
  char buf[1024];
  std::snprintf(buf, sizeof buf,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
                "<defs><linearGradient id=\"g\" x1=\"0%%\" y1=\"0%%\" x2=\"100%%\" y2=\"100%%\">"
                "<stop offset=\"0%%\" stop-color=\"%s\"/><stop offset=\"100%%\" stop-color=\"%s\"/>"
                "</linearGradient></defs><circle cx=\"50\" cy=\"50\" r=\"50\" fill=\"url(#g)\"/>%s</svg>",
                p.from, p.to, p.shape);
  return buf;
}

http::Response avatarReply(const User& user) {
  http::JsonWriter w;
  w.beginObject().field("avatar", user.avatar).key("user");
  writeUser(w, user);
  w.endObject();
  return http::okEnvelope(w.text());
}

http::Response listPresets() {
  http::JsonWriter w;
  w.beginObject().key("avatars").beginArray();
  // These are the exact strings that selectPreset accepts back and that servePreset's route
  // answers.
  for (const auto& p : kPresets) w.value(std::string(kPresetPrefix) + p.name + ".svg");
  w.endArray().endObject();
  return http::okEnvelope(w.text());
}

http::Response servePreset(const http::Request& req) {
  const Preset* preset = presetNamed(req.param("name"));
  if (!preset) http::refuse(404, "头像不存在", "NOT_FOUND");
  http::Response res;
  res.contentType = "image/svg+xml";
  res.body = presetSvg(*preset);
  // Browsers and shared caches may keep a preset for a day (86400 seconds), so an edited picture
  // can take that long to appear.
  res.setHeader("Cache-Control", "public, max-age=86400");
  return res;
}

// Replaces the avatar; an uploaded picture that is no longer used is removed.
http::Response replaceAvatar(const app::Context& ctx, std::int64_t userId,
                             const std::function<std::string(db::Connection&)>& newAvatar) {
  shared::UploadStore uploads(ctx.uploadsDir);
  // Paths are only collected inside the transaction, and their files are deleted after the commit.
  // Deleting earlier could leave a rolled-back user row pointing at a missing file.
  std::vector<std::string> orphaned;
  User user;
  {
    auto conn = ctx.db.connection();
    db::Transaction tx(*conn);
    UserRepository users(*conn);
    auto before = users.findById(userId);
    if (!before) http::refuse(401, "登录已过期，请重新登录", "UNAUTHORIZED");
    // Runs on the transaction's connection, so rows written while adopting an upload commit or
    // roll back together with the user's new avatar.
    auto avatar = newAvatar(*conn);
    users.setAvatar(userId, avatar);
    // An unchanged path, as when the same preset is picked again, skips `forget`, because that
    // avatar is still in use. Otherwise the old file is queued only if `forget` returns true.
    if (before->avatar != avatar && uploads.forget(*conn, userId, before->avatar)) {
      orphaned.push_back(before->avatar);
    }
    // Read again before the commit, so the reply carries the row as it is now stored and not the
    // copy in `before`.
    user = *users.findById(userId);
    tx.commit();
  }
  uploads.removeFiles(orphaned);
  return avatarReply(user);
}

http::Response selectPreset(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto path = http::requireString(body, "avatarPath");
  // rfind with position 0 tests only the start of the path. The check comes first because substr
  // would throw on a path shorter than the prefix. "/avatars/presets/dawn.svg" leaves "dawn.svg"
  // to look up.
  if (path.rfind(kPresetPrefix, 0) != 0 || !presetNamed(path.substr(kPresetPrefix.size()))) {
    http::refuse(400, "请选择列表中的默认头像", "INVALID_AVATAR");
  }
  return replaceAvatar(ctx, req.userId, [&](db::Connection&) { return path; });
}

http::Response uploadAvatar(const app::Context& ctx, const http::Request& req) {
  const auto* file = req.file("avatar");
  if (!file) http::refuse(400, "请选择要上传的头像图片", "FILE_REQUIRED");
  if (file->size > kAvatarMaxBytes) http::refuse(413, "头像图片不能超过5MB", "FILE_TOO_LARGE");
  // The type is decided from the first bytes of the content; the file name sent by the client
  // plays no part in it.
  auto kind = shared::sniffImage(file->head);
  if (!kind) http::refuse(400, "只能上传 PNG、JPEG、GIF 或 WebP 图片", "UNSUPPORTED_TYPE");
  shared::UploadStore uploads(ctx.uploadsDir);
  // The upload is adopted inside replaceAvatar's transaction, after the user is known to exist.
  // The references captured here hold because the callback runs before this function returns.
  return replaceAvatar(ctx, req.userId, [&](db::Connection& conn) {
    return uploads.adopt(conn, req.userId, "avatars", *kind, file->spooled, file->filename).path;
  });
}

}  // namespace

void registerAvatarRoutes(app::Area& area) {
  // The handlers below keep a reference to this context, so it has to outlive the routes.
  const auto& ctx = area.context;
  auto& r = area.routes;
  r.get("/auth/avatars/default", {.signedIn = false}, [](const http::Request&) { return listPresets(); });
  r.post("/auth/avatar/select-default", {.sessionOnly = true},
         [&ctx](const http::Request& req) { return selectPreset(ctx, req); });
  // The body limit is 64 KiB above the picture limit, 5,308,416 bytes in all, which leaves room
  // for the multipart framing. A picture slightly too large therefore still reaches uploadAvatar
  // and gets its own 413 message.
  r.post("/auth/avatar/upload", {.sessionOnly = true, .maxBody = kAvatarMaxBytes + 64 * 1024},
         [&ctx](const http::Request& req) { return uploadAvatar(ctx, req); });
  // Registered outside the API prefix because the stored avatar path is itself the address of the
  // picture. No sign-in is needed to load it.
  r.addOutsideApi("GET", std::string(kPresetPrefix) + ":name", {.signedIn = false}, servePreset);
}

}  // namespace velmoria::service::accounts
