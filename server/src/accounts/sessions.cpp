/*
 * Issues, checks and ends bearer sessions on top of SessionRepository. Each path that receives a
 * token hashes it first, with the same function issueSession used, because the stored digest is
 * the only thing a lookup can match.
 */
#include "accounts/sessions.h"

#include "accounts/repository.h"
#include "db/database.h"
#include "util/clock.h"
#include "util/crypto.h"

namespace velmoria::service::accounts {

namespace {
constexpr std::int64_t kSessionLifetimeMs = 30LL * 24 * 60 * 60 * 1000;
}

std::string issueSession(db::Connection& conn, std::int64_t userId) {
  auto token = util::randomHex(32);
  auto now = util::nowMs();
  SessionRepository sessions(conn);
  // Expired sessions are never asked for again; each new one sweeps them.
  sessions.removeExpired(now);
  sessions.create(util::sha256Hex(token), userId, now, now + kSessionLifetimeMs);
  return token;
}

std::optional<std::int64_t> authenticate(db::Database& db, std::string_view token) {
  // Issued tokens have 64 characters, so longer input than this cannot match and is dropped before
  // a hash or a connection is spent on it.
  if (token.size() > 256) return std::nullopt;
  auto conn = db.connection();
  return SessionRepository(*conn).userOf(util::sha256Hex(token), util::nowMs());
}

void endSession(db::Connection& conn, std::string_view token) {
  SessionRepository(conn).remove(util::sha256Hex(token));
}

void endOtherSessions(db::Connection& conn, std::int64_t userId, std::string_view keptToken) {
  SessionRepository(conn).removeAllOfExcept(userId, util::sha256Hex(keptToken));
}

}  // namespace velmoria::service::accounts
