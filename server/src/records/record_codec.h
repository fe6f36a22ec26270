// Stored forms of a record's fields and the reply form of a stored record,
// without the JSON parser (readers of stored lists use this header).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/record.h"
#include "records/repository.h"

namespace velmoria::service::http {
class JsonWriter;
}

namespace velmoria::service::records {

// Refuses (400) a record that cannot be stored as it stands.
void checkRecord(const RecordFields& fields, const std::string& where = {});
// The stored record back as fields, for updates that change some of them.
RecordFields fieldsOf(const StoredRecord& record);

RecordRow toRow(const RecordFields& fields);
void writeRecord(http::JsonWriter& w, const StoredRecord& record);
void writeRecord(http::JsonWriter& w, const RecordView& record);
// The record as it would be stored, for replies right after a write.
StoredRecord storedFrom(std::int64_t id, std::int64_t userId, const RecordRow& row,
                        std::int64_t createdAt, std::int64_t updatedAt);

// A JSON list of texts as stored ('["a","b"]'); nothing when it is not one.
std::vector<std::string> readTextList(std::string_view json);
std::vector<HierarchicalTag> readHierarchical(std::string_view json);
std::string textListJson(const std::vector<std::string>& list);
std::string hierarchicalJson(const std::vector<HierarchicalTag>& tags);
// The text that a path is stored as inside those lists (without quotes).
std::string jsonEscaped(std::string_view text);

}  // namespace velmoria::service::records
