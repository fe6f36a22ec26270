/*
 * Wraps libsodium for random values, digests, password hashes and comparisons. Random bytes and
 * digests leave as text through toHex, while a password hash is already text when libsodium
 * returns it. initCrypto has to come first, because the library's other calls rely on its
 * start-up. Starting and hashing throw when they fail; the two checks answer false.
 */
#include "util/crypto.h"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace velmoria::service::util {

namespace {
constexpr unsigned long long kPasswordPasses = 2;
constexpr std::size_t kPasswordMemory = 19u * 1024u * 1024u;

std::string toHex(const unsigned char* data, std::size_t size) {
  // sodium_bin2hex also writes a closing NUL, so the buffer holds one character more than the hex:
  // 32 bytes need 65 characters, and pop_back leaves 64.
  std::string out(size * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), data, size);
  out.pop_back();
  return out;
}
}  // namespace

void initCrypto() {
  // A repeated call returns 1, not a negative number, so starting twice is no error.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
}

std::string randomHex(std::size_t bytes) {
  std::vector<unsigned char> buf(bytes);
  randombytes_buf(buf.data(), buf.size());
  return toHex(buf.data(), buf.size());
}

std::uint32_t randomBelow(std::uint32_t bound) {
  return randombytes_uniform(bound);
}

std::string sha256Hex(std::string_view text) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return toHex(digest, sizeof digest);
}

std::string hmacSha256Hex(std::string_view key, std::string_view text) {
  unsigned char digest[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                              key.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(text.data()),
                                text.size());
  crypto_auth_hmacsha256_final(&state, digest);
  return toHex(digest, sizeof digest);
}

std::string hashPassword(std::string_view password) {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), kPasswordPasses, kPasswordMemory,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw std::runtime_error("password hashing ran out of memory");
  }
  // The text holds the salt and the cost settings beside the hash, so verifyPassword needs no
  // other stored value.
  return out;
}

bool verifyPassword(std::string_view password, const std::string& storedHash) {
  if (storedHash.empty()) return false;
  return crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) == 0;
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
  // sodium_memcmp takes one length for both sides, so texts of unequal length must be turned away
  // first.
  if (a.size() != b.size()) return false;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace velmoria::service::util
