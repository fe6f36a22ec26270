// The signed-in user's own account: profile and settings, passwords, and
// deleting the account.
#include "accounts/checks.h"
#include "accounts/handlers.h"
#include "accounts/repository.h"
#include "accounts/sessions.h"
#include "accounts/sign_in_limits.h"
#include "accounts/user_json.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json.h"
#include "http/json_writer.h"
#include "http/router.h"
#include "shared/upload_store.h"
#include "util/clock.h"
#include "util/crypto.h"
#include "util/text.h"

namespace velmoria::service::accounts {

namespace {

constexpr std::size_t kNicknameMax = 30;
constexpr std::size_t kSettingsMaxBytes = 256 * 1024;

User currentUser(UserRepository& users, std::int64_t id) {
  auto user = users.findById(id);
  if (!user) http::refuse(401, "登录已过期，请重新登录", "UNAUTHORIZED");
  return *user;
}

http::Response userReply(const User& user) {
  http::JsonWriter w;
  w.beginObject().key("user");
  writeUser(w, user);
  w.endObject();
  return http::okEnvelope(w.text());
}

// Keys sent replace the stored ones; a key sent as null is removed. Callers
// send single keys (for example only `locationCapture`), so nothing else of
// the stored settings may be lost.
std::string mergeSettings(const std::string& storedJson, const http::Json& changes) {
  auto stored = http::Json::parse(storedJson, nullptr, false);
  if (!stored.is_object()) stored = http::Json::object();
  for (const auto& [key, value] : changes.items()) {
    if (value.is_null()) {
      stored.erase(key);
    } else {
      stored[key] = value;
    }
  }
  auto text = http::dump(stored);
  if (text.size() > kSettingsMaxBytes) http::refuse(413, "设置内容过大", "SETTINGS_TOO_LARGE");
  return text;
}

http::Response updateProfile(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto nickname = http::optionalString(body, "nickname");
  const auto* settings = http::optionalObject(body, "settings");
  std::string trimmed;
  if (nickname) {
    trimmed = std::string(util::trim(*nickname));
    if (trimmed.empty()) http::refuse(400, "昵称不能为空", "NICKNAME_REQUIRED");
    if (util::utf8Length(trimmed) > kNicknameMax) {
      http::refuse(400, "昵称不能超过30个字符", "NICKNAME_TOO_LONG");
    }
  }
  auto conn = ctx.db.connection();
  // Read, merge and write under the write lock: two windows saving different
  // keys at once must both keep their key.
  db::Transaction tx(*conn);
  UserRepository users(*conn);
  auto user = currentUser(users, req.userId);
  if (nickname) users.setNickname(user.id, trimmed);
  if (settings) users.setSettings(user.id, mergeSettings(user.settingsJson, *settings));
  tx.commit();
  return userReply(currentUser(users, req.userId));
}

http::Response changePassword(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto current = http::optionalString(body, "currentPassword").value_or("");
  auto password = http::optionalString(body, "newPassword").value_or("");
  auto confirmation = http::optionalString(body, "confirmPassword").value_or("");
  auto conn = ctx.db.connection();
  UserRepository users(*conn);
  auto user = currentUser(users, req.userId);
  if (!user.passwordHash) http::refuse(400, "尚未设置密码，请先设置密码", "PASSWORD_NOT_SET");
  if (current.empty()) http::refuse(400, "请输入当前密码", "PASSWORD_REQUIRED");
  if (password.empty()) http::refuse(400, "请输入新密码", "PASSWORD_REQUIRED");
  checkNewPassword(password, confirmation);
  // Someone holding a session must not be able to guess the password faster
  // than at the sign-in form.
  auto limits = signInSubjects("password", user.email, req.remoteAddress);
  beginSignInAttempt(*conn, limits, util::nowMs());
  // A wrong current password is a mistake in the form, not an expired
  // session: 400, so the client does not sign the user out.
  if (!util::verifyPassword(current, *user.passwordHash)) {
    http::refuse(400, "当前密码错误", "WRONG_PASSWORD");
  }
  signInAttemptSucceeded(*conn, limits);
  auto hash = util::hashPassword(password);
  db::Transaction tx(*conn);
  users.setPasswordHash(user.id, hash);
  endOtherSessions(*conn, user.id, http::bearerToken(req.header("authorization")));
  tx.commit();
  return http::okMessage("密码修改成功");
}

http::Response setPassword(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto password = http::optionalString(body, "password").value_or("");
  auto confirmation = http::optionalString(body, "confirmPassword").value_or("");
  if (password.empty()) http::refuse(400, "请输入新密码", "PASSWORD_REQUIRED");
  checkNewPassword(password, confirmation);
  auto hash = util::hashPassword(password);
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  UserRepository users(*conn);
  auto user = currentUser(users, req.userId);
  if (user.passwordHash) http::refuse(400, "已设置过密码，请使用修改密码", "PASSWORD_ALREADY_SET");
  users.setPasswordHash(user.id, hash);
  endOtherSessions(*conn, user.id, http::bearerToken(req.header("authorization")));
  tx.commit();
  return http::okMessage("密码设置成功");
}

http::Response deleteAccount(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto typed = util::normalizeEmail(http::optionalString(body, "email").value_or(""));
  shared::UploadStore uploads(ctx.uploadsDir);
  std::vector<std::string> files;
  {
    auto conn = ctx.db.connection();
    db::Transaction tx(*conn);
    UserRepository users(*conn);
    auto user = currentUser(users, req.userId);
    if (typed.empty() || typed != user.email) {
      http::refuse(400, "输入的邮箱与当前账户不一致", "EMAIL_MISMATCH");
    }
    files = uploads.pathsOf(*conn, user.id);
    users.remove(user.id);
    tx.commit();
  }
  // Files go only once the account is gone for good.
  uploads.removeFiles(files);
  return http::okMessage("账户已删除");
}

http::Response bindRealEmail(const app::Context&, const http::Request&) {
  // Every account of this service signs up with a real mailbox.
  http::refuse(400, "当前账户已绑定邮箱，无需再次绑定", "EMAIL_ALREADY_BOUND");
}

}  // namespace

void registerProfileRoutes(app::Area& area) {
  const auto& ctx = area.context;
  auto& r = area.routes;
  r.put("/auth/profile", {.sessionOnly = true, .maxBody = 512 * 1024},
        [&ctx](const http::Request& req) { return updateProfile(ctx, req); });
  // Outside tools with a personal token never touch the account's own keys.
  const http::RouteOptions session{.sessionOnly = true};
  r.put("/auth/password", session,
        [&ctx](const http::Request& req) { return changePassword(ctx, req); });
  r.post("/auth/set-password", session,
         [&ctx](const http::Request& req) { return setPassword(ctx, req); });
  r.del("/auth/delete-account", session,
        [&ctx](const http::Request& req) { return deleteAccount(ctx, req); });
  r.post("/auth/bind-real-email", session,
         [&ctx](const http::Request& req) { return bindRealEmail(ctx, req); });
}

}  // namespace velmoria::service::accounts
