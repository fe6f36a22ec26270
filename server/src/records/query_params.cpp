/*
 * Turns query parameters into checked values and finds the zone for a request; queryInteger and
 * queryFlag both read through queryText, so an empty parameter counts as absent, while a malformed
 * one is refused.
 */
#include "records/query_params.h"

#include <charconv>

#include "accounts/time_zone.h"
#include "records/zone_clock.h"

namespace velmoria::service::records {

std::optional<std::string> queryText(const http::Request& req, const std::string& name) {
  auto value = req.queryValue(name);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

std::int64_t queryInteger(const http::Request& req, const std::string& name, std::int64_t fallback,
                          std::int64_t min, std::int64_t max) {
  auto text = queryText(req, name);
  // The fallback is returned as given, without a check against min and max.
  if (!text) return fallback;
  std::int64_t value = 0;
  // The number must use up the whole text: "12a" stops at the a and is refused. So are "+5", a
  // leading blank and a value too large for 64 bits.
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size() || value < min || value > max) {
    http::refuse(400,
                 "参数 " + name + " 应为 " + std::to_string(min) + " 到 " + std::to_string(max) + " 的整数",
                 "INVALID_QUERY");
  }
  return value;
}

std::optional<bool> queryFlag(const http::Request& req, const std::string& name) {
  auto text = queryText(req, name);
  if (!text) return std::nullopt;
  if (*text == "true" || *text == "1") return true;
  if (*text == "false" || *text == "0") return false;
  // No return follows, so this relies on refuse never coming back.
  http::refuse(400, "参数 " + name + " 应为 true 或 false", "INVALID_QUERY");
}

std::shared_ptr<const ZoneClock> accountZone(db::Connection& conn, std::int64_t userId) {
  return ZoneClock::of(accounts::accountTimeZone(conn, userId));
}

std::shared_ptr<const ZoneClock> requestedZone(db::Connection& conn, std::int64_t userId,
                                               const std::optional<std::string>& name) {
  if (name && accounts::isKnownTimeZone(*name)) return ZoneClock::of(*name);
  return accountZone(conn, userId);
}

}  // namespace velmoria::service::records
