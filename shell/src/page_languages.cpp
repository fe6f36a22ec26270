/*
 * Reduces each locale name to a language tag, skips unusable names and repeats, and supplies one
 * default when no tag is left.
 */
#include "page_languages.h"

#include <algorithm>
#include <cctype>

namespace velmoria::shell {

namespace {

std::string languageTag(const std::string& locale) {
  std::string name = locale.substr(0, locale.find_first_of(".@"));
  // Tested after the suffix is cut, so "C.UTF-8" is recognised as "C" too.
  if (name.empty() || name == "C" || name == "POSIX") return {};
  std::replace(name.begin(), name.end(), '_', '-');
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return {};
  return name;
}

}  // namespace

std::vector<std::string> pageLanguages(const std::vector<std::string>& localeNames) {
  std::vector<std::string> tags;
  for (const auto& locale : localeNames) {
    std::string tag = languageTag(locale);
    // "en_US.UTF-8" and "en_US" both give "en-US"; the first keeps its place.
    if (!tag.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
  }
  if (tags.empty()) tags.emplace_back("zh-CN");
  return tags;
}

}  // namespace velmoria::shell
