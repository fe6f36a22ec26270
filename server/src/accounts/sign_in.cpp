// Signing in (password with captcha, or an e-mailed code), the current user,
// signing out, and the forgotten-password links.
#include "accounts/challenge_repository.h"
#include "accounts/checks.h"
#include "accounts/handlers.h"
#include "accounts/mails.h"
#include "accounts/repository.h"
#include "accounts/sessions.h"
#include "accounts/sign_in_limits.h"
#include "accounts/user_json.h"
#include "app/service_key.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json.h"
#include "http/json_writer.h"
#include "util/clock.h"
#include "util/crypto.h"
#include "util/text.h"

namespace velmoria::service::accounts {

namespace {

constexpr std::int64_t kMinuteMs = 60 * 1000;
constexpr std::int64_t kCodeLifetimeMs = 5 * kMinuteMs;
constexpr std::int64_t kResetLifetimeMs = 30 * kMinuteMs;
constexpr int kCodesPerHour = 10;
// Held against the single code, apart from the limits in signInSubjects. Once five wrong tries are
// on record, even the right code is refused and a new one must be requested.
constexpr int kCodeAttempts = 5;

// Codes have only a million values: their digest is keyed with the service's
// secret, so a copy of the database alone does not give them away.
std::string codeDigest(const app::Context& ctx, const std::string& email, const std::string& code) {
  // The address is part of the digested text, so the same six digits sent to two mailboxes give
  // different digests. Sending and checking must therefore pass the address in the same form; both
  // take it from readEmail.
  return util::hmacSha256Hex(app::codeDigestKey(ctx.serviceKey), email + ":" + code);
}

// A code or link whose mail was not delivered can never be used.
void withdrawSecret(db::Connection& conn, SecretPurpose purpose, const std::string& secretHash) {
  db::Transaction tx(conn);
  ChallengeRepository challenges(conn);
  // Looked up by digest because the senders keep no row id. The issuing transaction is already
  // committed by now, so the row cannot simply be rolled back.
  if (auto secret = challenges.secretByHash(purpose, secretHash)) challenges.markUsed(secret->id);
  tx.commit();
}

http::Response signedIn(const User& user, const std::string& token) {
  http::JsonWriter w;
  w.beginObject().key("user");
  writeUser(w, user);
  w.field("token", token).endObject();
  return http::okEnvelope(w.text());
}

// The order of the checks matters. An empty password is refused before the captcha is consumed, so
// that slip does not cost the user a solved captcha, and the captcha comes before any account
// lookup or password hashing.
http::Response login(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto email = readEmail(body);
  auto password = http::optionalString(body, "password").value_or("");
  if (password.empty()) http::refuse(400, "请输入密码", "PASSWORD_REQUIRED");
  auto conn = ctx.db.connection();
  requireCaptcha(*conn, body);
  auto limits = signInSubjects("password", email, req.remoteAddress);
  // Comes before the lookup, so tries at unknown addresses pass through the limits as well. Every
  // refusal from here to the password check leaves the attempt without its success call.
  beginSignInAttempt(*conn, limits, util::nowMs());
  UserRepository users(*conn);
  auto user = users.findByEmail(email);
  if (!user) http::refuse(404, "用户不存在，请先注册账户", "USER_NOT_FOUND");
  // Accounts opened through loginWithCode have no password. This has to be tested before the hash
  // is dereferenced below.
  if (!user->passwordHash) {
    http::refuse(400, "该账户尚未设置密码，请使用邮箱验证码登录", "PASSWORD_NOT_SET");
  }
  if (!util::verifyPassword(password, *user->passwordHash)) {
    http::refuse(401, "邮箱或密码错误，请检查后重试", "WRONG_CREDENTIALS");
  }
  // The password was right, so the attempt counts as a success even if the unverified address is
  // refused next.
  signInAttemptSucceeded(*conn, limits);
  if (!user->emailVerified) http::refuse(403, "请先验证您的邮箱地址后再登录", "EMAIL_NOT_VERIFIED");
  db::Transaction tx(*conn);
  auto token = issueSession(*conn, user->id);
  tx.commit();
  return signedIn(*user, token);
}

// No account is required for the address, since loginWithCode can open one.
http::Response sendLoginCode(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto email = readEmail(body);
  auto now = util::nowMs();
  auto conn = ctx.db.connection();
  ChallengeRepository challenges(*conn);
  if (auto last = challenges.latestSecret(SecretPurpose::LoginCode, email)) {
    refuseIfTooSoon(last->createdAt, now);
  }
  // A sliding window: with ten codes issued between 10:00 and 10:30, a request at 10:40 is
  // refused, while one shortly after 11:00 passes because the first code has dropped out.
  if (challenges.secretsSince(SecretPurpose::LoginCode, email, now - 60 * kMinuteMs) >=
      kCodesPerHour) {
    http::refuse(429, "请求过于频繁，请一小时后再试", "TOO_MANY_REQUESTS");
  }
  char code[8];
  // Leading zeros are kept: 42 becomes "000042". loginWithCode accepts exactly six digits, so a
  // shorter text could never be entered. The buffer holds the six digits and the terminator.
  std::snprintf(code, sizeof code, "%06u", util::randomBelow(1000000));
  auto digest = codeDigest(ctx, email, code);
  {
    // Committed before the mail is sent, so no transaction stays open during delivery and a code
    // that arrives already has its row.
    db::Transaction tx(*conn);
    challenges.issueSecret(SecretPurpose::LoginCode, email, digest, now, now + kCodeLifetimeMs);
    tx.commit();
  }
  try {
    sendLoginCodeMail(ctx.mailer, email, code);
  } catch (const http::Refusal&) {
    withdrawSecret(*conn, SecretPurpose::LoginCode, digest);
    throw;
  }
  return http::okMessage("验证码已发送到您的邮箱");
}

http::Response loginWithCode(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto email = readEmail(body);
  auto code = std::string(util::trim(http::optionalString(body, "code").value_or("")));
  if (code.empty()) http::refuse(400, "请输入邮箱验证码", "CODE_REQUIRED");
  // Malformed input is turned away before an attempt is begun, so a typing slip uses up no try. "
  // 012345 " passes after trimming; "12 345" has six characters but fails on the space.
  bool sixDigits = code.size() == 6;
  for (char c : code)
    sixDigits = sixDigits && c >= '0' && c <= '9';
  if (!sixDigits) http::refuse(400, "请输入6位验证码", "INVALID_CODE");

  auto conn = ctx.db.connection();
  auto now = util::nowMs();
  auto limits = signInSubjects("code", email, req.remoteAddress);
  // Runs before the transaction opens, so a refusal that abandons the transaction does not undo
  // it.
  beginSignInAttempt(*conn, limits, now);
  db::Transaction tx(*conn);
  ChallengeRepository challenges(*conn);
  // Only the newest code is compared, so requesting another makes the earlier one useless.
  auto secret = challenges.latestSecret(SecretPurpose::LoginCode, email);
  if (!secret || secret->used || secret->expiresAt <= now) {
    http::refuse(400, "验证码已过期，请重新获取", "CODE_EXPIRED");
  }
  if (secret->attempts >= kCodeAttempts) {
    http::refuse(429, "验证码错误次数过多，请重新获取验证码", "TOO_MANY_ATTEMPTS");
  }
  if (!util::constantTimeEquals(secret->secretHash, codeDigest(ctx, email, code))) {
    challenges.countFailedAttempt(secret->id);
    // refuse throws, so the failed try must be committed first; otherwise it would be rolled back
    // and the limit on tries would never be reached.
    tx.commit();
    http::refuse(400, "验证码错误，请检查后重试", "WRONG_CODE");
  }
  // Spending the code, opening or verifying the account and creating the session commit together.
  // If a later step fails, the code is still unspent.
  challenges.markUsed(secret->id);
  UserRepository users(*conn);
  auto user = users.findByEmail(email);
  bool isNew = !user;
  if (isNew) {
    // A code proves the mailbox, so it may open a new account (without password).
    auto at = email.find('@');
    auto id = users.create({email, email.substr(0, std::min<std::size_t>(at, 30)), std::nullopt});
    // create returns only the id, while the reply needs the whole row with its defaults.
    user = users.findById(id);
  } else if (!user->emailVerified) {
    users.markEmailVerified(user->id);
    // Brings the copy in memory in line with the row, since the reply is written from it without
    // another read.
    user->emailVerified = true;
  }
  challenges.removePending(email);
  auto token = issueSession(*conn, user->id);
  tx.commit();
  signInAttemptSucceeded(*conn, limits);

  http::JsonWriter w;
  w.beginObject().field("token", token).key("user");
  writeUser(w, *user);
  // The two flags are independent: an older account that never set a password gives isNewUser
  // false and needSetPassword true.
  w.field("isNewUser", isNew).field("needSetPassword", !user->passwordHash.has_value()).endObject();
  return http::okEnvelope(w.text());
}

// Reads the session and its user in one statement on one connection. Any other
// bearer is left to the router's authenticators, only to tell a personal token
// (refused here, as on every account route) from an unknown one.
http::Response me(const app::Context& ctx, const http::Router& router, const http::Request& req) {
  auto token = http::bearerToken(req.header("authorization"));
  std::optional<User> user;
  // Issued session tokens have 64 characters, so an empty or oversized bearer is not worth hashing
  // or a query. The block also lets go of the connection before the router's authenticators run.
  if (!token.empty() && token.size() <= 256) {
    auto conn = ctx.db.connection();
    user = SessionRepository(*conn).signedInUser(util::sha256Hex(token), util::nowMs());
  }
  // From here on the request is refused in any case; the router's answer only decides between 403
  // and 401.
  if (!user) {
    auto other = router.authenticate(token);
    if (other && other->access != http::Access::Session) {
      http::refuse(403, "个人令牌不能使用此接口", "PERSONAL_TOKEN_NOT_ALLOWED");
    }
    http::refuse(401, "登录已过期，请重新登录", "UNAUTHORIZED");
  }
  http::JsonWriter w;
  w.reserve(512);
  w.beginObject().key("user");
  writeUser(w, *user);
  w.endObject();
  return http::okEnvelope(w.text());
}

http::Response logout(const app::Context& ctx, const http::Request& req) {
  auto conn = ctx.db.connection();
  endSession(*conn, http::bearerToken(req.header("authorization")));
  return http::okMessage("已退出登录");
}

http::Response forgotPassword(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto email = readEmail(body);
  auto now = util::nowMs();
  auto conn = ctx.db.connection();
  if (!UserRepository(*conn).findByEmail(email)) {
    http::refuse(404, "该邮箱地址未注册", "EMAIL_NOT_REGISTERED");
  }
  ChallengeRepository challenges(*conn);
  if (auto last = challenges.latestSecret(SecretPurpose::PasswordReset, email)) {
    refuseIfTooSoon(last->createdAt, now);
  }
  auto token = util::randomHex(32);
  // An unkeyed digest is enough here: unlike a six-digit code, a long random token cannot be found
  // by trying all values. The token itself goes out only in the mail.
  auto tokenHash = util::sha256Hex(token);
  {
    db::Transaction tx(*conn);
    challenges.issueSecret(SecretPurpose::PasswordReset, email, tokenHash, now,
                           now + kResetLifetimeMs);
    tx.commit();
  }
  try {
    sendPasswordResetMail(ctx.mailer, ctx.linkOrigin, email, token);
  } catch (const http::Refusal&) {
    withdrawSecret(*conn, SecretPurpose::PasswordReset, tokenHash);
    throw;
  }
  http::JsonWriter w;
  w.beginObject().field("message", "重置邮件已发送，请检查您的邮箱").endObject();
  return http::okEnvelope(w.text());
}

http::Response resetPassword(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto token = http::optionalString(body, "token").value_or("");
  auto password = http::optionalString(body, "newPassword").value_or("");
  auto confirmation = http::optionalString(body, "confirmPassword").value_or("");
  if (token.empty()) http::refuse(400, "重置链接已失效，请重新申请", "TOKEN_REQUIRED");
  if (password.empty()) http::refuse(400, "请输入新密码", "PASSWORD_REQUIRED");
  checkNewPassword(password, confirmation);

  auto conn = ctx.db.connection();
  auto tokenHash = util::sha256Hex(token);
  // Reads the row and the clock anew on each call. A link that expires during the hashing, or is
  // spent by a parallel request, is therefore refused by the second call.
  auto liveSecret = [&] {
    auto secret = ChallengeRepository(*conn).secretByHash(SecretPurpose::PasswordReset, tokenHash);
    if (!secret) http::refuse(404, "重置链接不存在或已失效", "TOKEN_NOT_FOUND");
    if (secret->used || secret->expiresAt <= util::nowMs()) {
      http::refuse(400, "重置链接已失效，请重新申请", "TOKEN_EXPIRED");
    }
    return *secret;
  };
  // The link is checked before the costly hashing, so that guessed links cost
  // the service nothing; and again under the write lock, where it is spent.
  liveSecret();
  auto hash = util::hashPassword(password);
  db::Transaction tx(*conn);
  ChallengeRepository challenges(*conn);
  auto secret = liveSecret();
  UserRepository users(*conn);
  auto user = users.findByEmail(secret.email);
  // The account may have been deleted after the mail went out; the answer is the same as for an
  // unknown link.
  if (!user) http::refuse(404, "重置链接不存在或已失效", "TOKEN_NOT_FOUND");
  challenges.markUsed(secret.id);
  users.setPasswordHash(user->id, hash);
  // The token reached the user through the mailbox, which proves the address. Without this, login
  // would still refuse an unverified account after the reset.
  users.markEmailVerified(user->id);
  // Whoever held a session may be why the password was lost: all end here.
  SessionRepository(*conn).removeAllOf(user->id);
  tx.commit();
  http::JsonWriter w;
  w.beginObject().field("message", "密码重置成功，请使用新密码登录").endObject();
  return http::okEnvelope(w.text());
}

}  // namespace

void registerSignInRoutes(app::Area& area) {
  // The handlers keep references to the context and the router, so both must outlive the
  // registered routes.
  const auto& ctx = area.context;
  auto& r = area.routes;
  const http::RouteOptions open{.signedIn = false};
  r.post("/auth/login", open, [&ctx](const http::Request& req) { return login(ctx, req); });
  r.post("/auth/send-login-code", open,
         [&ctx](const http::Request& req) { return sendLoginCode(ctx, req); });
  r.post("/auth/login-with-code", open,
         [&ctx](const http::Request& req) { return loginWithCode(ctx, req); });
  // Checks its own session (see me): declared open so the router does not read it first.
  r.get("/auth/me", open, [&ctx, &r](const http::Request& req) { return me(ctx, r, req); });
  r.post("/auth/logout", {.sessionOnly = true},
         [&ctx](const http::Request& req) { return logout(ctx, req); });
  r.post("/auth/forgot-password", open,
         [&ctx](const http::Request& req) { return forgotPassword(ctx, req); });
  r.post("/auth/reset-password", open,
         [&ctx](const http::Request& req) { return resetPassword(ctx, req); });
}

}  // namespace velmoria::service::accounts
