// Window labels: `main`, `widget`, and `desktop-document-<n>`.
#pragma once

#include <string_view>

namespace velmoria::shell {

inline constexpr std::string_view kWidgetWindowLabel = "widget";
inline constexpr std::string_view kDocumentWindowPrefix = "desktop-document-";

// Longer than 16 characters and starting with the prefix; since the prefix
// itself has 17 characters, the bare "desktop-document-" counts as well.
constexpr bool isDocumentWindowLabel(std::string_view label) {
  return label.size() > 16 && label.starts_with(kDocumentWindowPrefix);
}

}  // namespace velmoria::shell
