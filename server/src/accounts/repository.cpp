/*
 * Each call runs its own SQL on the caller's connection, and no transaction is opened here. A
 * lookup by id, by email or through a session ends in the same row reader, which depends on one
 * fixed column order. Session lookups can also write: once the last refresh is more than a day
 * old, the lookup moves the expiry forward before it returns.
 */
#include "accounts/repository.h"

#include "db/database.h"
#include "util/clock.h"

namespace velmoria::service::accounts {

namespace {

// readUser takes these columns by position, so a change in their order or number must be made
// there and in the SELECT of signedInUser too. The trailing space lets callers append their WHERE
// clause directly.
constexpr const char* kUserColumns =
    "SELECT id, email, nickname, password_hash, avatar, settings, tag_colors, timezone,"
    " email_verified, created_at FROM users ";

constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
// Counted from the last refresh, not from sign-in; a new session gets the expiry its caller passes
// to create. The value, 2,592,000,000 ms, does not fit in 32 bits, so the arithmetic has to stay
// 64-bit.
constexpr std::int64_t kSessionLifetimeMs = 30 * kDayMs;

User readUser(db::Statement& s) {
  User u;
  u.id = s.int64(0);
  u.email = s.text(1);
  u.nickname = s.text(2);
  // NULL means that the account has no password yet, which the sign-in and password handlers must
  // tell apart from a wrong one.
  u.passwordHash = s.optionalText(3);
  u.avatar = s.text(4);
  u.settingsJson = s.text(5);
  u.tagColorsJson = s.text(6);
  u.timezone = s.text(7);
  u.emailVerified = s.int64(8) != 0;
  u.createdAt = s.int64(9);
  return u;
}

}  // namespace

std::optional<User> UserRepository::findById(std::int64_t id) {
  auto s = conn_.prepare(std::string(kUserColumns) + "WHERE id = ?");
  s.bindAll(id);
  if (!s.step()) return std::nullopt;
  return readUser(s);
}

std::optional<User> UserRepository::findByEmail(std::string_view email) {
  auto s = conn_.prepare(std::string(kUserColumns) + "WHERE email = ?");
  s.bindAll(email);
  if (!s.step()) return std::nullopt;
  return readUser(s);
}

// Writes email_verified as 1, so a caller must have proof of the mailbox before calling. Settings
// and tag colours take the column default '{}', which keeps them JSON objects. An address that
// already has an account violates the UNIQUE constraint on email.
std::int64_t UserRepository::create(const NewUser& user) {
  auto now = util::nowMs();
  return conn_
      .prepare(
          "INSERT INTO users (email, nickname, password_hash, email_verified, created_at,"
          " updated_at) VALUES (?, ?, ?, 1, ?, ?) RETURNING id")
      .bindAll(user.email, user.nickname, user.passwordHash, now, now)
      .returnedId();
}

void UserRepository::setPasswordHash(std::int64_t id, std::string_view hash) {
  conn_.prepare("UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?")
      .bindAll(hash, util::nowMs(), id)
      .run();
}

void UserRepository::setNickname(std::int64_t id, std::string_view nickname) {
  conn_.prepare("UPDATE users SET nickname = ?, updated_at = ? WHERE id = ?")
      .bindAll(nickname, util::nowMs(), id)
      .run();
}

void UserRepository::setAvatar(std::int64_t id, std::string_view avatar) {
  conn_.prepare("UPDATE users SET avatar = ?, updated_at = ? WHERE id = ?")
      .bindAll(avatar, util::nowMs(), id)
      .run();
}

void UserRepository::setSettings(std::int64_t id, std::string_view settingsJson) {
  conn_.prepare("UPDATE users SET settings = ?, updated_at = ? WHERE id = ?")
      .bindAll(settingsJson, util::nowMs(), id)
      .run();
}

void UserRepository::setTagColors(std::int64_t id, std::string_view tagColorsJson) {
  conn_.prepare("UPDATE users SET tag_colors = ?, updated_at = ? WHERE id = ?")
      .bindAll(tagColorsJson, util::nowMs(), id)
      .run();
}

void UserRepository::markEmailVerified(std::int64_t id) {
  conn_.prepare("UPDATE users SET email_verified = 1, updated_at = ? WHERE id = ?")
      .bindAll(util::nowMs(), id)
      .run();
}

void UserRepository::remove(std::int64_t id) {
  conn_.prepare("DELETE FROM users WHERE id = ?").bindAll(id).run();
}

void SessionRepository::create(std::string_view tokenHash, std::int64_t userId, std::int64_t now,
                               std::int64_t expiresAt) {
  conn_
      .prepare(
          "INSERT INTO sessions (token_hash, user_id, created_at, refreshed_at, expires_at)"
          " VALUES (?, ?, ?, ?, ?)")
      .bindAll(tokenHash, userId, now, now, expiresAt)
      .run();
}

std::optional<std::int64_t> SessionRepository::userOf(std::string_view tokenHash,
                                                      std::int64_t now) {
  std::int64_t userId = 0;
  std::int64_t refreshedAt = 0;
  {
    // The inner block ends the SELECT before refresh updates the same row. A session whose expiry
    // equals now already counts as dead, matching the <= in removeExpired.
    auto s = conn_.prepare(
        "SELECT user_id, refreshed_at FROM sessions WHERE token_hash = ? AND expires_at > ?");
    s.bindAll(tokenHash, now);
    if (!s.step()) return std::nullopt;
    userId = s.int64(0);
    refreshedAt = s.int64(1);
  }
  // Sliding expiry, written at most daily so that reads stay read-only.
  if (now - refreshedAt > kDayMs) refresh(tokenHash, now);
  return userId;
}

std::optional<User> SessionRepository::signedInUser(std::string_view tokenHash, std::int64_t now) {
  std::optional<User> user;
  std::int64_t refreshedAt = 0;
  {
    auto s = conn_.prepare(
        "SELECT u.id, u.email, u.nickname, u.password_hash, u.avatar, u.settings, u.tag_colors,"
        " u.timezone, u.email_verified, u.created_at, s.refreshed_at"
        " FROM sessions s JOIN users u ON u.id = s.user_id"
        " WHERE s.token_hash = ? AND s.expires_at > ?");
    s.bindAll(tokenHash, now);
    if (!s.step()) return std::nullopt;
    user = readUser(s);
    // The ten user columns take positions 0 to 9, so the session's own column comes after them at
    // 10.
    refreshedAt = s.int64(10);
  }
  if (now - refreshedAt > kDayMs) refresh(tokenHash, now);
  return user;
}

// Example: a session last refreshed on day 0 and used on day 2 now ends on day 32. Used again an
// hour later, it is left alone, because the day has not passed.
void SessionRepository::refresh(std::string_view tokenHash, std::int64_t now) {
  conn_.prepare("UPDATE sessions SET refreshed_at = ?, expires_at = ? WHERE token_hash = ?")
      .bindAll(now, now + kSessionLifetimeMs, tokenHash)
      .run();
}

void SessionRepository::remove(std::string_view tokenHash) {
  conn_.prepare("DELETE FROM sessions WHERE token_hash = ?").bindAll(tokenHash).run();
}

void SessionRepository::removeAllOf(std::int64_t userId) {
  conn_.prepare("DELETE FROM sessions WHERE user_id = ?").bindAll(userId).run();
}

// If the kept digest matches no session of this user, all of the user's sessions are deleted.
void SessionRepository::removeAllOfExcept(std::int64_t userId, std::string_view keptTokenHash) {
  conn_.prepare("DELETE FROM sessions WHERE user_id = ? AND token_hash <> ?")
      .bindAll(userId, keptTokenHash)
      .run();
}

void SessionRepository::removeExpired(std::int64_t now) {
  conn_.prepare("DELETE FROM sessions WHERE expires_at <= ?").bindAll(now).run();
}

}  // namespace velmoria::service::accounts
