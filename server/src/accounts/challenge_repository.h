// Storage of what proves a person before or instead of a password: pending
// registrations (the e-mail link), one-time secrets (sign-in codes, reset
// links) and captchas. Secrets are stored as SHA-256 digests only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::accounts {

struct PendingRegistration {
  std::string email;
  bool verified = false;
  std::int64_t sentAt = 0;
  std::int64_t expiresAt = 0;   // of the link
  std::int64_t verifiedAt = 0;  // when the link was last opened
  std::string tokenHash;        // of the link's token
  std::string ticketHash;       // of the ticket handed to whoever asked for the mail
};

enum class SecretPurpose { LoginCode, PasswordReset };

struct OneTimeSecret {
  std::int64_t id = 0;
  std::string email;
  std::string secretHash;
  int attempts = 0;
  bool used = false;
  std::int64_t createdAt = 0;
  std::int64_t expiresAt = 0;
};

class ChallengeRepository {
 public:
  explicit ChallengeRepository(db::Connection& conn) : conn_(conn) {}

  // Pending registrations, one per address; a new link replaces the old one
  // together with its ticket, and the address counts as unverified again.
  std::optional<PendingRegistration> pendingFor(std::string_view email);
  void putPending(std::string_view email, std::string_view tokenHash, std::string_view ticketHash,
                  std::int64_t sentAt, std::int64_t expiresAt);
  // Marks the registration of that link verified; returns its address, or
  // nothing when the link is unknown or expired.
  std::optional<std::string> verifyPending(std::string_view tokenHash, std::int64_t now);
  void removePending(std::string_view email);

  // One-time secrets.
  std::optional<OneTimeSecret> latestSecret(SecretPurpose purpose, std::string_view email);
  std::optional<OneTimeSecret> secretByHash(SecretPurpose purpose, std::string_view secretHash);
  int secretsSince(SecretPurpose purpose, std::string_view email, std::int64_t since);
  // Issues a secret and retires the earlier unused ones of the same kind.
  void issueSecret(SecretPurpose purpose, std::string_view email, std::string_view secretHash,
                   std::int64_t now, std::int64_t expiresAt);
  void countFailedAttempt(std::int64_t id);
  void markUsed(std::int64_t id);

  // Captchas: each may be checked once, right or wrong; taking one removes it
  // in the same statement, so two requests can never both spend it.
  void putCaptcha(std::string_view id, int answer, std::int64_t expiresAt, std::int64_t now);
  std::optional<int> takeCaptcha(std::string_view id, std::int64_t now);

 private:
  db::Connection& conn_;
};

}  // namespace velmoria::service::accounts
