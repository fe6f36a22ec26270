// The languages the webview reports to pages (navigator.language) and uses for its own
// controls such as date fields, taken from the process locale.
#pragma once

#include <string>
#include <vector>

namespace velmoria::shell {

// Turns locale names as the C library lists them ("zh_CN.UTF-8", "en_US@euro", "zh", "C")
// into language tags ("zh-CN", "en-US", "zh"), in order and without repeats. "C" and
// "POSIX" name no language; when nothing is left the app's own default, Simplified
// Chinese, stands in, so a bare session does not fall back to US formats.
std::vector<std::string> pageLanguages(const std::vector<std::string>& localeNames);

}  // namespace velmoria::shell
