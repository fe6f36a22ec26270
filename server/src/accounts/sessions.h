// Bearer sessions: a random token handed to the client once, kept by the
// service only as its SHA-256 digest.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmoria::service::db {
class Connection;
class Database;
}  // namespace velmoria::service::db

namespace velmoria::service::accounts {

// Creates a session for the user and returns its token (64 hex digits).
std::string issueSession(db::Connection& conn, std::int64_t userId);
// The user of a live session token.
std::optional<std::int64_t> authenticate(db::Database& db, std::string_view token);
void endSession(db::Connection& conn, std::string_view token);
// Ends every session of the user but the one of `keptToken` (a password was
// changed or set: whoever else holds a session must sign in with it).
void endOtherSessions(db::Connection& conn, std::int64_t userId, std::string_view keptToken);

}  // namespace velmoria::service::accounts
