/*
 * Splits a tag path into up to three levels and joins a record's plain and hierarchical tags into
 * one list without duplicates.
 */
#include "records/record.h"

#include <algorithm>

namespace velmoria::service::records {

HierarchicalTag splitTagPath(std::string_view full) {
  HierarchicalTag tag;
  tag.full = std::string(full);
  auto first = full.find('/');
  // Without a slash, first is npos and substr takes everything, so "工作" is both full and primary.
  tag.primary = std::string(full.substr(0, first));
  if (first == std::string_view::npos) return tag;
  auto rest = full.substr(first + 1);
  auto second = rest.find('/');
  tag.secondary = std::string(rest.substr(0, second));
  if (second != std::string_view::npos) tag.tertiary = std::string(rest.substr(second + 1));
  return tag;
}

std::vector<std::string> recordTagList(const std::vector<std::string>& tags,
                                       const std::vector<HierarchicalTag>& hierarchical) {
  std::vector<std::string> list;
  auto add = [&](const std::string& t) {
    if (!t.empty() && std::find(list.begin(), list.end(), t) == list.end()) list.push_back(t);
  };
  for (const auto& h : hierarchical) add(h.full);
  for (const auto& t : tags) {
    // Plain tags 工作 and 运动 beside the path 工作/项目A give the list 工作/项目A, 运动: the first is already
    // counted through the path.
    bool covered = std::any_of(hierarchical.begin(), hierarchical.end(),
                               [&](const HierarchicalTag& h) { return t == h.full || t == h.primary; });
    if (!covered) add(t);
  }
  return list;
}

}  // namespace velmoria::service::records
