// The wire form of a record (camelCase JSON) in and out.
#pragma once

#include <string>

#include "http/json.h"
#include "records/record.h"
#include "records/repository.h"

namespace velmoria::service::http {
class JsonWriter;
}

namespace velmoria::service::records {

// A new record from a request body; refuses (400) with the field at fault.
// `where` prefixes messages for records of a batch ("第 3 条记录：").
RecordFields readNewRecord(const http::Json& body, const std::string& where = {});
// Applies the fields present in `body` to `fields` (an update).
void applyChanges(RecordFields& fields, const http::Json& body);
// The stored record back as fields, for updates that change some of them.
RecordFields fieldsOf(const StoredRecord& record);
// Refuses (400) a record that cannot be stored as it stands.
void checkRecord(const RecordFields& fields, const std::string& where = {});

RecordRow toRow(const RecordFields& fields);
void writeRecord(http::JsonWriter& w, const StoredRecord& record);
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
