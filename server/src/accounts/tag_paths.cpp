/*
 * Splits a tag path at "/" into trimmed, non-empty levels; joining, checking and listing prefixes
 * all build on that one split. Paths should be normalised before the other two functions see them:
 * " / " is not empty as raw text, yet it holds no level.
 */
#include "accounts/tag_paths.h"

#include "util/text.h"

namespace velmoria::service::accounts {

namespace {

std::vector<std::string> levelsOf(std::string_view path) {
  std::vector<std::string> levels;
  std::size_t pos = 0;
  // "<=" lets an empty path or one ending in "/" take a last pass, whose empty level is dropped;
  // pos then becomes size + 1 and ends the loop.
  while (pos <= path.size()) {
    auto next = path.find('/', pos);
    if (next == std::string_view::npos) next = path.size();
    auto level = util::trim(path.substr(pos, next - pos));
    if (!level.empty()) levels.emplace_back(level);
    pos = next + 1;
  }
  return levels;
}

}  // namespace

std::string normalizeTagPath(std::string_view path) {
  auto levels = levelsOf(path);
  std::string out;
  for (std::size_t i = 0; i < levels.size() && i < 3; ++i) {
    if (i) out += '/';
    out += levels[i];
  }
  return out;
}

std::optional<std::string> tagPathProblem(std::string_view path) {
  if (path.empty()) return "标签名称不能为空";
  if (!util::isValidUtf8(path)) return "标签名称无效";
  if (path.find('#') != std::string_view::npos || path.find("＃") != std::string_view::npos ||
      path.find('\n') != std::string_view::npos || path.find('\r') != std::string_view::npos) {
    return "标签不能包含 # 或换行";
  }
  for (const auto& level : levelsOf(path)) {
    // Counts characters, not bytes, which relies on the UTF-8 check above.
    if (util::utf8Length(level) > 20) return "标签每级不超过20字";
  }
  return std::nullopt;
}

std::vector<std::string> tagPathPrefixes(std::string_view path) {
  std::vector<std::string> out;
  std::string current;
  for (const auto& level : levelsOf(path)) {
    if (!current.empty()) current += '/';
    current += level;
    out.push_back(current);
  }
  return out;
}

}  // namespace velmoria::service::accounts
