// Checks on user-typed text shared by several areas.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmoria::service::util {

std::string_view trim(std::string_view text);
std::string toLower(std::string_view text);
// The sign-in screens' rule: no blanks, one "@", a dot in the domain part.
bool isValidEmail(std::string_view email);
// Trimmed and lower-cased: the form every e-mail is stored and compared in.
std::string normalizeEmail(std::string_view email);
// Code points of UTF-8 text (what a user counts as characters).
std::size_t utf8Length(std::string_view text);
bool isValidUtf8(std::string_view text);
// "#1f77b4" or "#abc".
bool isHexColor(std::string_view text);
// Non-empty and only 0-9 and a-f, as randomHex and the digests write it.
bool isLowerHex(std::string_view text);

}  // namespace velmoria::service::util
