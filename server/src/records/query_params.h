// Reading the query of a records request: numbers within bounds, flags, and
// the zone that places days.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "http/message.h"

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::records {

class ZoneClock;

// The named integer, or `fallback` when absent or empty; 400 outside [min, max].
std::int64_t queryInteger(const http::Request& req, const std::string& name, std::int64_t fallback,
                          std::int64_t min, std::int64_t max);
// "true"/"1" → true, "false"/"0" → false, absent → nothing; anything else is a 400.
std::optional<bool> queryFlag(const http::Request& req, const std::string& name);
// The value when present and non-empty.
std::optional<std::string> queryText(const http::Request& req, const std::string& name);

std::shared_ptr<const ZoneClock> accountZone(db::Connection& conn, std::int64_t userId);
// A zone named by the caller when it is a known zone, else the account's.
std::shared_ptr<const ZoneClock> requestedZone(db::Connection& conn, std::int64_t userId,
                                               const std::optional<std::string>& name);

}  // namespace velmoria::service::records
