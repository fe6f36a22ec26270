// Storage of user accounts and their sessions. Every function works on the
// connection it is given, so a caller can put several in one transaction.
// Other areas reach the user record only through these functions (the tag
// area rewrites `settings` and `tagColors` with updateTagLibrary).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::accounts {

struct User {
  std::int64_t id = 0;
  std::string email;
  std::string nickname;
  std::optional<std::string> passwordHash;
  std::string avatar;
  std::string settingsJson = "{}";   // always a JSON object
  std::string tagColorsJson = "{}";  // always a JSON object
  std::string timezone;
  bool emailVerified = false;
  std::int64_t createdAt = 0;
};

struct NewUser {
  std::string email;  // normalised
  std::string nickname;
  std::optional<std::string> passwordHash;
};

class UserRepository {
 public:
  explicit UserRepository(db::Connection& conn) : conn_(conn) {}

  std::optional<User> findById(std::int64_t id);
  std::optional<User> findByEmail(std::string_view normalizedEmail);
  std::int64_t create(const NewUser& user);
  void setPasswordHash(std::int64_t id, std::string_view hash);
  void setNickname(std::int64_t id, std::string_view nickname);
  void setAvatar(std::int64_t id, std::string_view avatar);
  // Both texts must be JSON objects; callers merge first (see profile.cpp).
  void setSettings(std::int64_t id, std::string_view settingsJson);
  void setTagColors(std::int64_t id, std::string_view tagColorsJson);
  void markEmailVerified(std::int64_t id);
  // Deletes the user; sessions and every area's rows go with it by cascade.
  void remove(std::int64_t id);

 private:
  db::Connection& conn_;
};

class SessionRepository {
 public:
  explicit SessionRepository(db::Connection& conn) : conn_(conn) {}

  void create(std::string_view tokenHash, std::int64_t userId, std::int64_t now,
              std::int64_t expiresAt);
  // The user of a live session, refreshing its expiry at most once a day.
  std::optional<std::int64_t> userOf(std::string_view tokenHash, std::int64_t now);
  // The same check and refresh, reading the user's row in the same statement.
  std::optional<User> signedInUser(std::string_view tokenHash, std::int64_t now);
  void remove(std::string_view tokenHash);
  void removeAllOf(std::int64_t userId);
  void removeAllOfExcept(std::int64_t userId, std::string_view keptTokenHash);
  void removeExpired(std::int64_t now);

 private:
  void refresh(std::string_view tokenHash, std::int64_t now);

  db::Connection& conn_;
};

}  // namespace velmoria::service::accounts
