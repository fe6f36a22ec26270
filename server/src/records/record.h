// A time record as the service stores it. List-like fields are kept as JSON
// text written by the service itself, so replies insert them unparsed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmoria::service::records {

struct HierarchicalTag {
  std::string full, primary, secondary, tertiary;
};

// What a client may set on a record.
struct RecordFields {
  std::int64_t startMs = 0;
  std::int64_t endMs = 0;
  std::string content;
  std::vector<std::string> tags;
  std::vector<HierarchicalTag> hierarchicalTags;
  std::string originalText;
  std::vector<std::string> images;
  int rating = 0;
  std::optional<std::int64_t> todoId;
  std::optional<std::string> importSource;
  std::optional<std::string> captureLocationJson;  // a checked JSON object
};

struct StoredRecord {
  std::int64_t id = 0;
  std::int64_t userId = 0;
  std::int64_t startMs = 0;
  std::int64_t endMs = 0;
  std::string content;
  std::string tagsJson = "[]";
  std::string hierarchicalJson = "[]";
  std::string originalText;
  std::string imagesJson = "[]";
  int rating = 0;
  std::optional<std::int64_t> todoId;
  std::optional<std::string> importSource;
  std::optional<std::string> captureLocationJson;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
};

// A stored record read in place, its texts pointing into the row being read (or into a
// StoredRecord): list replies write each row out without copying it first.
struct RecordView {
  std::int64_t id = 0;
  std::int64_t userId = 0;
  std::int64_t startMs = 0;
  std::int64_t endMs = 0;
  std::string_view content, tagsJson, hierarchicalJson, originalText, imagesJson;
  int rating = 0;
  std::optional<std::int64_t> todoId;
  std::optional<std::string_view> importSource;
  std::optional<std::string_view> captureLocationJson;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
};

RecordView viewOf(const StoredRecord& record);

// "工作/项目A/开发/前端" → primary 工作, secondary 项目A, tertiary 开发/前端.
HierarchicalTag splitTagPath(std::string_view full);
// The record's tag list, which usage and pickers count: every full path, then
// each plain tag that is neither the full nor the primary of a hierarchical one.
std::vector<std::string> recordTagList(const std::vector<std::string>& tags,
                                       const std::vector<HierarchicalTag>& hierarchical);

}  // namespace velmoria::service::records
