/*
 * Keeps one secret of 64 lowercase hex digits and derives purpose-bound keys from it. The secret
 * comes from a file in the data folder or from a database row; in both places the first writer
 * wins and later callers read that value back. Every value read is checked for its form before
 * use.
 */
#include "app/service_key.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>

#include "db/database.h"
#include "util/crypto.h"
#include "util/private_files.h"
#include "util/text.h"

namespace velmoria::service::app {

namespace {

constexpr const char* kFileName = "service.key";

bool plausibleKey(const std::string& key) {
  return key.size() == 64 && util::isLowerHex(key);
}

}  // namespace

std::optional<std::string> readServiceKey(const std::filesystem::path& dataDir) {
  std::ifstream in(dataDir / kFileName, std::ios::binary);
  if (!in) return std::nullopt;
  std::string key;
  // getline drops the newline written after the key, so a 65-byte file yields the 64 characters
  // the check wants.
  std::getline(in, key);
  if (!plausibleKey(key)) return std::nullopt;
  return key;
}

std::string loadOrCreateServiceKey(const std::filesystem::path& dataDir) {
  if (auto key = readServiceKey(dataDir)) return *key;
  auto file = dataDir / kFileName;
  auto key = util::randomHex(32);
  // O_EXCL: when two copies start at once, the first one's key wins.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    std::string line = key + "\n";
    // A short write counts as failure, and the file is removed so the next start does not find a
    // partial key.
    bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    if (written) return key;
    std::error_code ec;
    std::filesystem::remove(file, ec);
    throw std::runtime_error("cannot write " + file.string());
  }
  if (errno == EEXIST) {
    if (auto existing = readServiceKey(dataDir)) return *existing;
    // A damaged key is replaced: codes in flight become invalid, nothing else.
    util::writePrivateFile(file, key + "\n");
    return key;
  }
  throw std::runtime_error("cannot create " + file.string());
}

std::string sharedServiceKey(db::Connection& conn) {
  db::Transaction tx(conn);
  // With a row already present the insert does nothing and the fresh random value is discarded;
  // the SELECT returns whichever key was stored first.
  conn.prepare(
          "INSERT INTO service_secrets (name, value) VALUES ('service', ?) ON CONFLICT (name) DO "
          "NOTHING")
      .bindAll(util::randomHex(32))
      .run();
  auto s = conn.prepare("SELECT value FROM service_secrets WHERE name = 'service'");
  std::string key = s.step() ? s.text(0) : "";
  tx.commit();
  // Unlike a damaged file, a malformed row is not replaced: the exception makes start() fail.
  if (!plausibleKey(key)) throw std::runtime_error("the shared service key is unreadable");
  return key;
}

std::string codeDigestKey(std::string_view serviceKey) {
  return util::hmacSha256Hex(serviceKey, "sign-in codes");
}

std::string probeKey(std::string_view serviceKey) {
  return util::hmacSha256Hex(serviceKey, "same-account probe");
}

// isOwnServiceAt() computes the same HMAC from its own copy of the key, so the secret itself never
// travels.
std::string probeProof(std::string_view serviceKey, std::string_view challenge) {
  return util::hmacSha256Hex(probeKey(serviceKey), challenge);
}

}  // namespace velmoria::service::app
