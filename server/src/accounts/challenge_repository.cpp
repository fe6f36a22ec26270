/*
 * Runs the SQL for pending registrations, one-time secrets and captchas over a connection it
 * borrows. Each method prepares a statement, binds its values in placeholder order and steps or
 * runs it. No transaction is opened here, so a caller that needs several statements to hold
 * together, as in issueSecret or verifyPending, has to open one. Times come in as arguments, in
 * milliseconds, rather than from a clock. The lookups for pending registrations and secrets also
 * return expired rows, leaving that judgement to the caller.
 */
#include "accounts/challenge_repository.h"

#include "db/database.h"

namespace velmoria::service::accounts {

namespace {

// The strings must match the CHECK constraint on one_time_secrets.purpose. Whatever is not
// LoginCode becomes "password_reset", so a new purpose needs its own branch here as well as a
// schema change.
const char* purposeName(SecretPurpose p) {
  return p == SecretPurpose::LoginCode ? "login_code" : "password_reset";
}

// Reads by position, so the indexes must follow the column order in kSecretColumns.
OneTimeSecret readSecret(db::Statement& s) {
  OneTimeSecret out;
  out.id = s.int64(0);
  out.email = s.text(1);
  out.secretHash = s.text(2);
  out.attempts = static_cast<int>(s.int64(3));
  out.used = s.int64(4) != 0;
  out.createdAt = s.int64(5);
  out.expiresAt = s.int64(6);
  return out;
}

// The trailing space is needed because callers append their WHERE clause directly.
constexpr const char* kSecretColumns =
    "SELECT id, email, secret_hash, attempts, used, created_at, expires_at FROM one_time_secrets ";

}  // namespace

std::optional<PendingRegistration> ChallengeRepository::pendingFor(std::string_view email) {
  auto s = conn_.prepare(
      "SELECT email, verified, sent_at, expires_at, verified_at, token_hash, ticket_hash"
      " FROM pending_registrations WHERE email = ?");
  s.bindAll(email);
  if (!s.step()) return std::nullopt;
  // Filled by position in the order PendingRegistration declares its fields. The three times share
  // one type, so swapping them would still compile.
  return PendingRegistration{s.text(0),  s.int64(1) != 0, s.int64(2), s.int64(3),
                             s.int64(4), s.text(5),       s.text(6)};
}

void ChallengeRepository::putPending(std::string_view email, std::string_view tokenHash,
                                     std::string_view ticketHash, std::int64_t sentAt,
                                     std::int64_t expiresAt) {
  // The conflict branch clears verified and verified_at, so an earlier confirmation cannot carry
  // over to the new link and ticket.
  conn_
      .prepare(
          "INSERT INTO pending_registrations"
          " (email, token_hash, ticket_hash, verified, verified_at, sent_at, expires_at)"
          " VALUES (?, ?, ?, 0, 0, ?, ?) ON CONFLICT(email) DO UPDATE SET"
          " token_hash = excluded.token_hash, ticket_hash = excluded.ticket_hash,"
          " verified = 0, verified_at = 0, sent_at = excluded.sent_at,"
          " expires_at = excluded.expires_at")
      .bindAll(email, tokenHash, ticketHash, sentAt, expiresAt)
      .run();
}

std::optional<std::string> ChallengeRepository::verifyPending(std::string_view tokenHash,
                                                              std::int64_t now) {
  std::string email;
  {
    // The inner scope finishes the SELECT before the UPDATE touches the same table, and the
    // address is kept in a string that outlives the statement. A link whose expires_at equals now
    // no longer matches. Opening a verified link again moves verified_at forward.
    auto s = conn_.prepare(
        "SELECT email FROM pending_registrations WHERE token_hash = ? AND expires_at > ?");
    s.bindAll(tokenHash, now);
    if (!s.step()) return std::nullopt;
    email = s.text(0);
  }
  conn_.prepare("UPDATE pending_registrations SET verified = 1, verified_at = ? WHERE email = ?")
      .bindAll(now, email)
      .run();
  return email;
}

void ChallengeRepository::removePending(std::string_view email) {
  conn_.prepare("DELETE FROM pending_registrations WHERE email = ?").bindAll(email).run();
}

std::optional<OneTimeSecret> ChallengeRepository::latestSecret(SecretPurpose purpose,
                                                               std::string_view email) {
  // The id breaks ties between secrets created in the same millisecond: of ids 7 and 8 with equal
  // created_at, 8 is returned. The row may be used or expired.
  auto s =
      conn_.prepare(std::string(kSecretColumns) +
                    "WHERE purpose = ? AND email = ? ORDER BY created_at DESC, id DESC LIMIT 1");
  s.bindAll(purposeName(purpose), email);
  if (!s.step()) return std::nullopt;
  return readSecret(s);
}

std::optional<OneTimeSecret> ChallengeRepository::secretByHash(SecretPurpose purpose,
                                                               std::string_view secretHash) {
  // Filters on neither used nor expires_at, so a match alone does not mean the secret still
  // counts.
  auto s = conn_.prepare(std::string(kSecretColumns) + "WHERE purpose = ? AND secret_hash = ?");
  s.bindAll(purposeName(purpose), secretHash);
  if (!s.step()) return std::nullopt;
  return readSecret(s);
}

int ChallengeRepository::secretsSince(SecretPurpose purpose, std::string_view email,
                                      std::int64_t since) {
  auto s = conn_.prepare(
      "SELECT COUNT(*) FROM one_time_secrets WHERE purpose = ? AND email = ? AND created_at >= ?");
  s.bindAll(purposeName(purpose), email, since);
  // COUNT(*) yields one row even when nothing matches, so the result of step needs no check.
  s.step();
  return static_cast<int>(s.int64(0));
}

void ChallengeRepository::issueSecret(SecretPurpose purpose, std::string_view email,
                                      std::string_view secretHash, std::int64_t now,
                                      std::int64_t expiresAt) {
  // Retiring must come before the insert, or the new secret would be marked used as well.
  conn_.prepare("UPDATE one_time_secrets SET used = 1 WHERE purpose = ? AND email = ? AND used = 0")
      .bindAll(purposeName(purpose), email)
      .run();
  // Old rows only matter for the hourly limit.
  conn_.prepare("DELETE FROM one_time_secrets WHERE created_at < ?")
      .bindAll(now - 24LL * 60 * 60 * 1000)
      .run();
  // attempts and used are left to their column defaults, both 0.
  conn_
      .prepare(
          "INSERT INTO one_time_secrets (purpose, email, secret_hash, created_at, expires_at)"
          " VALUES (?, ?, ?, ?, ?)")
      .bindAll(purposeName(purpose), email, secretHash, now, expiresAt)
      .run();
}

void ChallengeRepository::countFailedAttempt(std::int64_t id) {
  // The increment happens inside the statement, so two failures arriving together are both
  // counted.
  conn_.prepare("UPDATE one_time_secrets SET attempts = attempts + 1 WHERE id = ?")
      .bindAll(id)
      .run();
}

void ChallengeRepository::markUsed(std::int64_t id) {
  conn_.prepare("UPDATE one_time_secrets SET used = 1 WHERE id = ?").bindAll(id).run();
}

void ChallengeRepository::putCaptcha(std::string_view id, int answer, std::int64_t expiresAt,
                                     std::int64_t now) {
  // Captchas that were never answered are cleared out here, each time a new one is stored.
  conn_.prepare("DELETE FROM captchas WHERE expires_at <= ?").bindAll(now).run();
  conn_.prepare("INSERT INTO captchas (id, answer, expires_at) VALUES (?, ?, ?)")
      .bindAll(id, answer, expiresAt)
      .run();
}

std::optional<int> ChallengeRepository::takeCaptcha(std::string_view id, std::int64_t now) {
  auto s = conn_.prepare("DELETE FROM captchas WHERE id = ? RETURNING answer, expires_at");
  s.bindAll(id);
  if (!s.step()) return std::nullopt;
  // Both columns are read before stepping on, since the next step leaves this row.
  auto answer = static_cast<int>(s.int64(0));
  bool live = s.int64(1) > now;
  // Runs the statement to its end, so the DELETE is not left half-stepped on the connection.
  while (s.step()) {
  }
  // An expired captcha has been deleted too, but the caller gets the same empty result as for an
  // unknown id.
  if (!live) return std::nullopt;
  return answer;
}

}  // namespace velmoria::service::accounts
