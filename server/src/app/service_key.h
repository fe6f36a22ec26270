// The service's own secret, kept in `service.key` (mode 0600) of the data
// folder. It keys the digests of short secrets (sign-in codes) and lets the
// desktop shell tell its own service from another account's process that
// listens on the same port: only the same account can read the file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::app {

// Reads the key, creating it on first use. Throws when neither works.
std::string loadOrCreateServiceKey(const std::filesystem::path& dataDir);
// The key when the file exists and is readable by this process.
std::optional<std::string> readServiceKey(const std::filesystem::path& dataDir);

// On a database shared by several instances the key lives in the database
// (created by the first instance), so that a code mailed by one instance is
// checked by another.
std::string sharedServiceKey(db::Connection& conn);

// Keys for one use each, derived from the service key.
std::string codeDigestKey(std::string_view serviceKey);
std::string probeKey(std::string_view serviceKey);

// The answer the health endpoint gives to a challenge.
std::string probeProof(std::string_view serviceKey, std::string_view challenge);

}  // namespace velmoria::service::app
