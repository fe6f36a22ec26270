// Checks shared by the account handlers; each refuses with the status and
// text the sign-in screens act on (a captcha refusal always says "验证码").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "http/json.h"

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::accounts {

// The address of `field`, trimmed and lower-cased; 400 when it is missing or
// not an address.
std::string readEmail(const http::Json& body, std::string_view field = "email");
// Consumes the captcha named in the body; 400 when it is missing, expired or
// answered wrongly. A captcha is good for one check only.
void requireCaptcha(db::Connection& conn, const http::Json& body);
// 400 unless the password has 6 to 128 characters and equals the confirmation.
void checkNewPassword(const std::string& password, const std::string& confirmation);
// 429 when the last mail of this kind to the address went out under a minute ago.
void refuseIfTooSoon(std::int64_t lastSentAt, std::int64_t now);

}  // namespace velmoria::service::accounts
