// Tag paths as the library stores them: one to three levels joined by "/".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmoria::service::accounts {

// Splits at "/", trims every level, drops empty levels, keeps the first three.
std::string normalizeTagPath(std::string_view path);
// Why a normalised path cannot be stored, or nothing when it can: it must be
// non-empty, each level at most 20 characters, without "#", "＃" or line breaks.
std::optional<std::string> tagPathProblem(std::string_view normalizedPath);
// "a/b/c" → {"a", "a/b", "a/b/c"}.
std::vector<std::string> tagPathPrefixes(std::string_view normalizedPath);

}  // namespace velmoria::service::accounts
