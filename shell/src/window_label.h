// Window labels: `main`, `widget`, and `desktop-document-<n>`.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmoria::shell {

inline constexpr std::string_view kWidgetWindowLabel = "widget";
inline constexpr std::string_view kDocumentWindowPrefix = "desktop-document-";

// Longer than 16 characters and starting with the prefix; since the prefix
// itself has 17 characters, the bare "desktop-document-" counts as well.
constexpr bool isDocumentWindowLabel(std::string_view label) {
  return label.size() > 16 && label.starts_with(kDocumentWindowPrefix);
}

// The next document window's label. One counter for the whole process,
// starting at 1; numbers are never reused, also after their windows close.
inline std::string nextDocumentWindowLabel() {
  static std::atomic<std::uint64_t> next{1};
  return std::string(kDocumentWindowPrefix) + std::to_string(next.fetch_add(1));
}

}  // namespace velmoria::shell
