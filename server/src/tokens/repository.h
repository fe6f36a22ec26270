// Storage of personal API tokens: at most one per account, kept only as the
// SHA-256 digest of its text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::tokens {

struct PersonalToken {
  std::int64_t id = 0;
  std::int64_t userId = 0;
  std::string name;
  std::string permission;  // "read" or "write"
  bool legacy = false;     // from before permissions existed; may write
  std::int64_t createdAt = 0;
  std::optional<std::int64_t> lastUsedAt;
};

class TokenRepository {
 public:
  explicit TokenRepository(db::Connection& conn) : conn_(conn) {}

  std::optional<PersonalToken> ofUser(std::int64_t userId);
  std::optional<PersonalToken> byHash(std::string_view tokenHash);
  // Nothing when the user already has a token (the unique index decides, so
  // two generations at once cannot both succeed).
  std::optional<std::int64_t> create(std::int64_t userId, std::string_view name,
                                     std::string_view tokenHash, std::string_view permission,
                                     std::int64_t now);
  // False when the user's token is not `tokenId` (any more).
  bool setPermission(std::int64_t userId, std::int64_t tokenId, std::string_view permission);
  bool removeOf(std::int64_t userId);
  void markUsed(std::int64_t tokenId, std::int64_t now);

 private:
  db::Connection& conn_;
};

}  // namespace velmoria::service::tokens
