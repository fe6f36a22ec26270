// Secrets: random tokens, SHA-256 digests for storing them, and password
// hashes (argon2id at OWASP's minimum: 19 MiB, 2 passes, so that a sign-in
// does not bloat the desktop process).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmoria::service::util {

// Must run once before any other function here (Service::start does it).
void initCrypto();

// `bytes` random bytes as lower-case hex (2 × bytes characters).
std::string randomHex(std::size_t bytes);
// Uniform in [0, bound).
std::uint32_t randomBelow(std::uint32_t bound);
// SHA-256 of `text` as lower-case hex; tokens are stored only in this form.
std::string sha256Hex(std::string_view text);
// HMAC-SHA-256 of `text` under `key`, as lower-case hex. For short secrets
// (six-digit codes) whose plain digest could be reversed by trying them all.
std::string hmacSha256Hex(std::string_view key, std::string_view text);

std::string hashPassword(std::string_view password);
bool verifyPassword(std::string_view password, const std::string& storedHash);

// Compares two texts in time independent of where they differ.
bool constantTimeEquals(std::string_view a, std::string_view b);

}  // namespace velmoria::service::util
