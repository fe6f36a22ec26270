// Captcha and the three steps of registration: pre-register (mails a link),
// verify the link, complete (creates the account and signs in).
#include "accounts/captcha.h"
#include "accounts/challenge_repository.h"
#include "accounts/checks.h"
#include "accounts/handlers.h"
#include "accounts/mails.h"
#include "accounts/repository.h"
#include "accounts/sessions.h"
#include "accounts/user_json.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json.h"
#include "http/json_writer.h"
#include "util/clock.h"
#include "util/crypto.h"
#include "util/text.h"

namespace velmoria::service::accounts {

namespace {

// Also sent to the client in seconds, as expiresIn: 300.
constexpr std::int64_t kCaptchaLifetimeMs = 5 * 60 * 1000;
constexpr std::int64_t kLinkLifetimeMs = 24LL * 60 * 60 * 1000;
// Counted from the moment the link was opened, not from when it was mailed.
constexpr std::int64_t kVerifiedLifetimeMs = 30LL * 60 * 1000;
constexpr std::size_t kNicknameMax = 30;

// Stores the expected answer under a random id and replies with that id and the drawn question.
// The client sends the id back as captchaId, where requireCaptcha looks it up. The row is
// committed before the reply is built, so an id the client knows is already stored.
http::Response generateCaptcha(const app::Context& ctx) {
  auto random = [](std::uint32_t n) { return util::randomBelow(n); };
  auto question = drawQuestion(random);
  auto id = util::randomHex(16);
  auto now = util::nowMs();
  {
    auto conn = ctx.db.connection();
    db::Transaction tx(*conn);
    ChallengeRepository(*conn).putCaptcha(id, question.answer, now + kCaptchaLifetimeMs, now);
    tx.commit();
  }
  http::JsonWriter w;
  w.beginObject()
      .field("captchaId", id)
      .field("captchaSvg", renderCaptchaSvg(question, random))
      .field("expiresIn", static_cast<std::int64_t>(kCaptchaLifetimeMs / 1000))
      .endObject();
  return http::okEnvelope(w.text());
}

// Mails a fresh verification link for a registration that is not finished,
// and returns the ticket that lets the asker finish it once the link is opened.
// Whoever opens the link may finish it too (the link's token is a ticket).
std::string mailVerificationLink(const app::Context& ctx, db::Connection& conn,
                                 const std::string& email) {
  // Two separate secrets: the token travels by mail, the ticket goes back to the asker. The table
  // receives only their digests, so neither can be read back from it later.
  auto token = util::randomHex(32);
  auto ticket = util::randomHex(32);
  auto now = util::nowMs();
  auto tokenHash = util::sha256Hex(token);
  {
    db::Transaction tx(conn);
    ChallengeRepository(conn).putPending(email, tokenHash, util::sha256Hex(ticket), now,
                                         now + kLinkLifetimeMs);
    tx.commit();
  }
  // Sent after the commit, so that no write lock waits on the mail server; a
  // mail that failed takes its link back, so none stays valid that nobody got.
  try {
    sendVerificationMail(ctx.mailer, ctx.linkOrigin, email, token);
  } catch (const http::Refusal&) {
    db::Transaction tx(conn);
    ChallengeRepository challenges(conn);
    auto pending = challenges.pendingFor(email);
    // Another request may have replaced the row while the mail was being sent. Comparing the
    // digest makes sure only this call's own link is removed, not a newer one.
    if (pending && pending->tokenHash == tokenHash) challenges.removePending(email);
    tx.commit();
    // Rethrown so that the client still gets the refusal about the undelivered mail.
    throw;
  }
  return ticket;
}

http::Response ticketReply(const std::string& ticket, std::string_view message) {
  http::JsonWriter w;
  w.beginObject().field("registrationTicket", ticket).field("message", message).endObject();
  return http::okEnvelope(w.text());
}

// The address counts as verified for a registration only for the one who
// asked for the link or opened it, and only for a while after it was opened.
bool verifiedFor(const std::optional<PendingRegistration>& pending, std::string_view ticket,
                 std::int64_t now) {
  // An address with no registration, an unopened link and an empty or overlong ticket are turned
  // away before anything is hashed.
  if (!pending || !pending->verified || ticket.empty() || ticket.size() > 128) return false;
  // With verifiedAt at 1,000,000 the ticket holds up to 2,799,999 and is refused from 2,800,000
  // on. The link's own expiresAt plays no part here, so a link opened just before it expires still
  // leaves the full 30 minutes.
  if (pending->verifiedAt + kVerifiedLifetimeMs <= now) return false;
  auto hash = util::sha256Hex(ticket);
  // Both comparisons run before they are combined, so a match on the first does not skip the
  // second.
  bool fromAsker = util::constantTimeEquals(hash, pending->ticketHash);
  bool fromLink = util::constantTimeEquals(hash, pending->tokenHash);
  return fromAsker || fromLink;
}

// Starts a registration, or starts it over: a pending row, verified or not, only delays the next
// mail by a minute, after which a new link and ticket replace it. The check for an existing
// account gives an early answer; completeRegistration repeats it under the write lock.
http::Response preRegister(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto email = readEmail(body);
  auto conn = ctx.db.connection();
  if (UserRepository(*conn).findByEmail(email)) {
    http::refuse(409, "该邮箱已被注册，请使用其他邮箱或直接登录", "EMAIL_TAKEN");
  }
  if (auto pending = ChallengeRepository(*conn).pendingFor(email)) {
    refuseIfTooSoon(pending->sentAt, util::nowMs());
  }
  auto ticket = mailVerificationLink(ctx, *conn, email);
  return ticketReply(ticket, "验证邮件已发送，请查收邮件并点击验证链接");
}

// Unlike preRegister, this needs a pending registration to exist already. The ticket from the
// earlier mail stops working once the new one is stored.
http::Response resendVerification(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto email = readEmail(body);
  auto conn = ctx.db.connection();
  if (auto user = UserRepository(*conn).findByEmail(email)) {
    if (user->emailVerified) http::refuse(400, "该邮箱已经验证过了", "EMAIL_ALREADY_VERIFIED");
  }
  auto pending = ChallengeRepository(*conn).pendingFor(email);
  if (!pending) http::refuse(404, "该邮箱地址未注册", "EMAIL_NOT_REGISTERED");
  // Stops here because mailVerificationLink would overwrite the row and set it back to unverified.
  if (pending->verified) http::refuse(400, "该邮箱已经验证过了", "EMAIL_ALREADY_VERIFIED");
  refuseIfTooSoon(pending->sentAt, util::nowMs());
  auto ticket = mailVerificationLink(ctx, *conn, email);
  return ticketReply(ticket, "验证邮件已重新发送，请检查您的邮箱");
}

// Marks the registration verified but creates no account. The reply carries no ticket; whoever
// opened the link can use its token as the ticket in the later steps.
http::Response verifyEmail(const app::Context& ctx, const http::Request& req) {
  auto token = req.queryValue("token").value_or("");
  if (token.empty()) http::refuse(400, "缺少验证令牌", "TOKEN_REQUIRED");
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  auto email = ChallengeRepository(*conn).verifyPending(util::sha256Hex(token), util::nowMs());
  // Refusing here leaves before the commit.
  if (!email) http::refuse(400, "验证链接已过期或无效，请重新发送验证邮件", "INVALID_TOKEN");
  tx.commit();
  http::JsonWriter w;
  w.beginObject().field("email", *email).field("emailVerified", true).endObject();
  return http::okEnvelope(w.text());
}

// Reports false alike for an unknown address, a wrong ticket, an unopened link and a lapsed
// window, so the reply does not tell these cases apart. It changes nothing, so it can be called
// repeatedly.
http::Response checkVerification(const app::Context& ctx, const http::Request& req) {
  auto email = util::normalizeEmail(req.queryValue("email").value_or(""));
  if (!util::isValidEmail(email)) http::refuse(400, "请输入有效的邮箱地址", "INVALID_EMAIL");
  auto ticket = req.queryValue("ticket").value_or("");
  auto conn = ctx.db.connection();
  bool verified = verifiedFor(ChallengeRepository(*conn).pendingFor(email), ticket, util::nowMs());
  http::JsonWriter w;
  w.beginObject().field("email", email).field("emailVerified", verified).endObject();
  return http::okEnvelope(w.text());
}

// Turns a verified registration into an account and a session. Form checks come first, then the
// captcha, then the ticket, then the slow hashing, and the write lock is taken last.
http::Response completeRegistration(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto email = readEmail(body);
  auto nickname = std::string(util::trim(http::optionalString(body, "nickname").value_or("")));
  auto password = http::optionalString(body, "password").value_or("");
  // A missing confirmation falls back to the password itself, so the equality check only bites
  // when the client sends one.
  auto confirmation = http::optionalString(body, "confirmPassword").value_or(password);
  if (nickname.empty()) http::refuse(400, "请输入昵称", "NICKNAME_REQUIRED");
  if (util::utf8Length(nickname) > kNicknameMax) {
    http::refuse(400, "昵称不能超过30个字符", "NICKNAME_TOO_LONG");
  }
  checkNewPassword(password, confirmation);

  auto ticket = http::optionalString(body, "registrationTicket").value_or("");

  auto conn = ctx.db.connection();
  // Placed after the form checks so that a bad nickname or password does not cost the user a
  // captcha. It runs outside the transaction below, so the captcha stays spent even if that one
  // rolls back.
  requireCaptcha(*conn, body);
  auto requireVerified = [&] {
    if (!verifiedFor(ChallengeRepository(*conn).pendingFor(email), ticket, util::nowMs())) {
      http::refuse(400, "邮箱尚未验证，请先点击验证邮件中的链接", "EMAIL_NOT_VERIFIED");
    }
  };
  requireVerified();
  // Hashing takes tens of milliseconds: done before the write lock is taken,
  // and the ticket checked again under it (a new mail may have replaced it).
  auto hash = util::hashPassword(password);
  db::Transaction tx(*conn);
  requireVerified();
  UserRepository users(*conn);
  // Checked under the lock, since the address may have been registered after preRegister looked.
  if (users.findByEmail(email)) {
    http::refuse(409, "该邮箱已被注册，请使用其他邮箱或直接登录", "EMAIL_TAKEN");
  }
  // The account, the removal of the pending row and the session are committed together or not at
  // all. Removing the row also ends the ticket: a second request with the same one fails
  // requireVerified.
  auto id = users.create({email, nickname, hash});
  ChallengeRepository(*conn).removePending(email);
  auto token = issueSession(*conn, id);
  tx.commit();

  // Read back so that the reply shows the row as stored, including values create was not given.
  auto user = users.findById(id);
  http::JsonWriter w;
  w.beginObject().key("user");
  writeUser(w, *user);
  w.field("token", token).endObject();
  return http::okEnvelope(w.text());
}

}  // namespace

// These routes are open to callers who are not signed in, so the handlers rely on captcha, token
// or ticket instead of a user id. The lambdas hold the context by reference, so it must outlive
// the routes.
void registerRegistrationRoutes(app::Area& area) {
  const auto& ctx = area.context;
  auto& r = area.routes;
  const http::RouteOptions open{.signedIn = false};
  r.get("/captcha/generate", open, [&ctx](const http::Request&) { return generateCaptcha(ctx); });
  r.post("/auth/pre-register", open,
         [&ctx](const http::Request& req) { return preRegister(ctx, req); });
  r.post("/auth/resend-email-verification", open,
         [&ctx](const http::Request& req) { return resendVerification(ctx, req); });
  r.get("/auth/verify-email", open,
        [&ctx](const http::Request& req) { return verifyEmail(ctx, req); });
  r.get("/auth/check-email-verification", open,
        [&ctx](const http::Request& req) { return checkVerification(ctx, req); });
  r.post("/auth/complete-registration", open,
         [&ctx](const http::Request& req) { return completeRegistration(ctx, req); });
}

}  // namespace velmoria::service::accounts
