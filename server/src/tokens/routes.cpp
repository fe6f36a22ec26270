// Personal API tokens: one per account for outside tools (scripts, note
// apps, agents), "qz_" + 64 hex digits, shown once when generated and stored
// only as a digest. Whether a token may read or write is decided by the
// router on every route (see http/router.h); this area manages the token and
// answers the connection test.
#include <optional>
#include <string>

#include "app/area.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json.h"
#include "http/json_writer.h"
#include "http/router.h"
#include "tokens/repository.h"
#include "util/clock.h"
#include "util/crypto.h"

namespace velmoria::service::tokens {

namespace {

constexpr std::string_view kPrefix = "qz_";
constexpr std::size_t kHexDigits = 64;
constexpr std::string_view kDefaultName = "API Token";
// Last use is written at most this often, so that reads stay cheap.
constexpr std::int64_t kLastUseStepMs = 60 * 1000;

// Exactly 67 characters: the prefix and 64 lowercase digits. Uppercase hex is refused, since the
// digest is taken over the text as given and would not match anyway.
bool hasTokenFormat(std::string_view text) {
  if (text.size() != kPrefix.size() + kHexDigits || !text.starts_with(kPrefix)) return false;
  for (char c : text.substr(kPrefix.size())) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// A missing permission becomes empty text and is refused like an unknown one, so a caller has to
// choose and nobody gets write access by default.
std::string checkedPermission(const http::Json& body) {
  auto permission = http::optionalString(body, "permission").value_or("");
  if (permission != "read" && permission != "write") {
    http::refuse(400, "权限只能是 read 或 write", "INVALID_PERMISSION");
  }
  return permission;
}

// Writes into an object the caller has already opened and leaves it open, so that generate can add
// the plain text beside these fields. The digest is not part of PersonalToken and so cannot end up
// here.
void writeMetadata(http::JsonWriter& w, const PersonalToken& t) {
  w.field("id", t.id)
      .field("name", t.name)
      .field("createdAt", util::isoUtc(t.createdAt))
      .key("lastUsedAt");
  if (t.lastUsedAt) {
    w.value(util::isoUtc(*t.lastUsedAt));
  } else {
    w.null();
  }
  w.field("permission", t.permission).field("legacy", t.legacy);
}

http::Response metadataReply(const PersonalToken& t) {
  http::JsonWriter w;
  w.beginObject().key("token").beginObject();
  writeMetadata(w, t);
  w.endObject().endObject();
  return http::okEnvelope(w.text());
}

// An account without a token is a normal answer, not an error: hasToken is false and token is
// null.
http::Response status(const app::Context& ctx, const http::Request& req) {
  auto conn = ctx.db.connection();
  auto token = TokenRepository(*conn).ofUser(req.userId);
  http::JsonWriter w;
  w.beginObject().field("hasToken", token.has_value()).key("token");
  if (token) {
    w.beginObject();
    writeMetadata(w, *token);
    w.endObject();
  } else {
    w.null();
  }
  w.endObject();
  return http::okEnvelope(w.text());
}

http::Response generate(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto permission = checkedPermission(body);
  auto name = http::optionalString(body, "name").value_or(std::string(kDefaultName));
  // An unsuitable name is replaced, not refused. The limit counts bytes: at three bytes per
  // Chinese character in UTF-8, 20 of them fit and 21 fall back to the default name.
  if (name.empty() || name.size() > 60) name = kDefaultName;
  // Half of 64, because each random byte gives two hex digits; the result must pass
  // hasTokenFormat, or the new token could never be used.
  auto plain = std::string(kPrefix) + util::randomHex(kHexDigits / 2);
  auto conn = ctx.db.connection();
  TokenRepository tokens(*conn);
  // Only the digest is handed to storage. There is no check for an existing token beforehand: the
  // insert itself fails for a second one, and that becomes the 409.
  auto id = tokens.create(req.userId, name, util::sha256Hex(plain), permission, util::nowMs());
  if (!id) http::refuse(409, "账号已有令牌，请先撤销后再生成", "TOKEN_EXISTS");
  auto token = tokens.ofUser(req.userId);
  if (!token) http::refuse(409, "令牌已被其他操作更换", "TOKEN_CHANGED");
  http::JsonWriter w;
  w.beginObject();
  writeMetadata(w, *token);
  // The only time the plain text leaves the service.
  w.field("token", plain).endObject();
  return http::okEnvelope(w.text());
}

// The client names the token it was showing. If the panel still shows id 7 while the account now
// holds 8, no row matches and the answer is 404, leaving the new token as it was.
http::Response changePermission(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto tokenId = http::requireInt(body, "tokenId");
  auto permission = checkedPermission(body);
  auto conn = ctx.db.connection();
  TokenRepository tokens(*conn);
  if (!tokens.setPermission(req.userId, tokenId, permission)) {
    http::refuse(404, "令牌不存在或已被更换", "TOKEN_NOT_FOUND");
  }
  auto token = tokens.ofUser(req.userId);
  if (!token) http::refuse(404, "令牌不存在或已被更换", "TOKEN_NOT_FOUND");
  return metadataReply(*token);
}

http::Response revoke(const app::Context& ctx, const http::Request& req) {
  auto conn = ctx.db.connection();
  TokenRepository(*conn).removeOf(req.userId);
  // Revoking twice ends in the same state: no token.
  return http::ok({{"success", true}});
}

// Reports what the token may really do, not just the stored column: a legacy token with permission
// "read" is shown as "write". This must follow the same rule as authenticate, or the test would
// promise something else than the routes allow.
http::Response connectionResult(const PersonalToken& t) {
  bool canWrite = t.permission == "write" || t.legacy;
  http::JsonWriter w;
  w.beginObject()
      .field("connected", true)
      .field("authentication", "personal_token")
      .field("canRead", true)
      .field("canWrite", canWrite)
      .field("permission", canWrite ? std::string("write") : std::string("read"))
      .field("legacy", t.legacy)
      .key("token")
      .beginObject()
      .field("id", t.id)
      .field("name", t.name)
      .endObject()
      .field("checkedAt", util::isoUtc(util::nowMs()))
      .endObject();
  return http::okEnvelope(w.text());
}

// The client pastes a token to learn whether it belongs to this account and
// what it may do; nothing is written.
http::Response testPasted(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto text = http::optionalString(body, "token").value_or("");
  if (!hasTokenFormat(text)) http::refuse(400, "令牌格式不正确", "INVALID_TOKEN");
  auto conn = ctx.db.connection();
  auto token = TokenRepository(*conn).byHash(util::sha256Hex(text));
  // A token of another account gets the same answer as an unknown one, so the reply does not
  // reveal that it exists.
  if (!token || token->userId != req.userId) {
    http::refuse(404, "令牌无效或不属于当前账号", "TOKEN_NOT_FOUND");
  }
  return connectionResult(*token);
}

// Outside tools check their own token with it as the bearer.
http::Response testBearer(const app::Context& ctx, const http::Request& req) {
  // A session has no personal token behind it, so there would be nothing to test.
  if (req.credential.access == http::Access::Session) {
    http::refuse(400, "此接口用于验证个人令牌", "NOT_A_PERSONAL_TOKEN");
  }
  auto conn = ctx.db.connection();
  auto token = TokenRepository(*conn).ofUser(req.userId);
  // The id is compared because the token may have been revoked or replaced since the request was
  // authenticated; its successor must not answer for it.
  if (!token || token->id != req.credential.personalTokenId) {
    http::refuse(401, "令牌无效", "UNAUTHORIZED");
  }
  return connectionResult(*token);
}

// Turns a bearer text into a credential, or nothing when it is no personal token. The format check
// comes first, so other kinds of bearer text cost neither a digest nor a database connection.
std::optional<http::Credential> authenticate(db::Database& db, std::string_view text) {
  if (!hasTokenFormat(text)) return std::nullopt;
  auto conn = db.connection();
  TokenRepository tokens(*conn);
  auto token = tokens.byHash(util::sha256Hex(text));
  if (!token) return std::nullopt;
  auto now = util::nowMs();
  // A first use is written at once, later ones only after a full step: 59,999 ms after the stored
  // time nothing is written, at 60,000 ms it is. The shown last use can therefore lag by up to a
  // minute.
  if (!token->lastUsedAt || now - *token->lastUsedAt >= kLastUseStepMs) {
    tokens.markUsed(token->id, now);
  }
  bool canWrite = token->permission == "write" || token->legacy;
  return http::Credential{token->userId,
                          canWrite ? http::Access::PersonalWrite : http::Access::PersonalRead,
                          token->id};
}

}  // namespace

// The table is given twice, first for SQLite and then for PostgreSQL; both need the same columns
// and constraints, as TokenRepository runs the same statements on either. UNIQUE on user_id is
// what makes create refuse a second token, and deleting a user deletes the token with it.
void registerArea(app::Area& area) {
  // Ids are never reused: a panel that still shows a revoked token's id must
  // not be able to change its successor.
  area.addMigrations("tokens", {{1, R"sql(
CREATE TABLE personal_tokens (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL UNIQUE REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  token_hash TEXT NOT NULL UNIQUE,
  permission TEXT NOT NULL CHECK (permission IN ('read', 'write')),
  legacy INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  last_used_at INTEGER
);
)sql",
                                 R"sql(
CREATE TABLE personal_tokens (
  id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  user_id BIGINT NOT NULL UNIQUE REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  token_hash TEXT NOT NULL UNIQUE,
  permission TEXT NOT NULL CHECK (permission IN ('read', 'write')),
  legacy BIGINT NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL,
  last_used_at BIGINT
);
)sql"}});
  const auto& ctx = area.context;
  auto& db = ctx.db;
  area.routes.addAuthenticator([&db](std::string_view token) { return authenticate(db, token); });
  auto& r = area.routes;
  // Managing tokens needs a signed-in session, so a personal token cannot raise its own permission
  // or generate a successor. The last route leaves this out, because tools call it with the token
  // itself.
  const http::RouteOptions session{.sessionOnly = true};
  r.get("/tokens", session, [&ctx](const http::Request& req) { return status(ctx, req); });
  r.post("/tokens", session, [&ctx](const http::Request& req) { return generate(ctx, req); });
  r.patch("/tokens", session,
          [&ctx](const http::Request& req) { return changePermission(ctx, req); });
  r.del("/tokens", session, [&ctx](const http::Request& req) { return revoke(ctx, req); });
  r.post("/tokens/test", session,
         [&ctx](const http::Request& req) { return testPasted(ctx, req); });
  r.get("/tokens/test", {}, [&ctx](const http::Request& req) { return testBearer(ctx, req); });
}

}  // namespace velmoria::service::tokens
