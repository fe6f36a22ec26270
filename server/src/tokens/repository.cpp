/*
 * Reads and writes the personal_tokens table through a connection the caller keeps open. Both
 * lookups share one column list and one row reader and give nothing when no row matches. Changes
 * report through their return value whether a row was touched, so callers can answer a lost race
 * without a query beforehand.
 */
#include "tokens/repository.h"

#include "db/database.h"

namespace velmoria::service::tokens {

namespace {

// A macro, so that the compiler can join it with the WHERE literal that follows. The column order
// must match the indexes in readRow.
#define TOKEN_COLUMNS \
  "SELECT id, user_id, name, permission, legacy, created_at, last_used_at FROM personal_tokens "

PersonalToken readRow(db::Statement& s) {
  PersonalToken t;
  t.id = s.int64(0);
  t.userId = s.int64(1);
  t.name = s.text(2);
  t.permission = s.text(3);
  t.legacy = s.int64(4) != 0;
  t.createdAt = s.int64(5);
  t.lastUsedAt = s.optionalInt64(6);
  return t;
}

std::optional<PersonalToken> first(db::Statement s) {
  if (!s.step()) return std::nullopt;
  return readRow(s);
}

}  // namespace

std::optional<PersonalToken> TokenRepository::ofUser(std::int64_t userId) {
  auto s = conn_.prepare(TOKEN_COLUMNS "WHERE user_id = ?");
  s.bindAll(userId);
  return first(std::move(s));
}

std::optional<PersonalToken> TokenRepository::byHash(std::string_view tokenHash) {
  auto s = conn_.prepare(TOKEN_COLUMNS "WHERE token_hash = ?");
  s.bindAll(tokenHash);
  return first(std::move(s));
}

// Every constraint failure gives nothing, not just a second token for the user; other database
// errors pass through to the caller.
std::optional<std::int64_t> TokenRepository::create(std::int64_t userId, std::string_view name,
                                                    std::string_view tokenHash,
                                                    std::string_view permission, std::int64_t now) {
  try {
    return conn_
        .prepare(
            "INSERT INTO personal_tokens (user_id, name, token_hash, permission, legacy, "
            "created_at) VALUES (?, ?, ?, ?, 0, ?) RETURNING id")
        .bindAll(userId, name, tokenHash, permission, now)
        .returnedId();
  } catch (const db::DbError& e) {
    if (e.isConstraint()) return std::nullopt;
    throw;
  }
}

// Clears `legacy` too: a legacy token may write whatever its permission says, so setting "read"
// would otherwise have no effect. Both ids must match, which keeps an outdated id from changing a
// newer token.
bool TokenRepository::setPermission(std::int64_t userId, std::int64_t tokenId,
                                    std::string_view permission) {
  conn_
      .prepare("UPDATE personal_tokens SET permission = ?, legacy = 0 WHERE user_id = ? AND id = ?")
      .bindAll(permission, userId, tokenId)
      .run();
  return conn_.changes() > 0;
}

bool TokenRepository::removeOf(std::int64_t userId) {
  conn_.prepare("DELETE FROM personal_tokens WHERE user_id = ?").bindAll(userId).run();
  return conn_.changes() > 0;
}

void TokenRepository::markUsed(std::int64_t tokenId, std::int64_t now) {
  conn_.prepare("UPDATE personal_tokens SET last_used_at = ? WHERE id = ?")
      .bindAll(now, tokenId)
      .run();
}

}  // namespace velmoria::service::tokens
