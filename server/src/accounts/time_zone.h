// The account time zone, which places records and todos on calendar days:
// the user's `settings.timezone`, else the account's own `timezone`, else
// Asia/Shanghai. A value that is empty, "auto" or not a known zone is skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::accounts {

std::string accountTimeZone(db::Connection& conn, std::int64_t userId);
// Pure form of the rule above, for callers that already hold both values.
std::string chooseTimeZone(std::string_view settingsZone, std::string_view accountZone);
bool isKnownTimeZone(std::string_view name);

}  // namespace velmoria::service::accounts
