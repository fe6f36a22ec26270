// The wire form of a record (camelCase JSON) read from request bodies.
// Include only where bodies are parsed: json.hpp is slow to compile.
#pragma once

#include <string>

#include "http/json.h"
#include "records/record_codec.h"

namespace velmoria::service::records {

// A new record from a request body; refuses (400) with the field at fault.
// `where` prefixes messages for records of a batch ("第 3 条记录：").
RecordFields readNewRecord(const http::Json& body, const std::string& where = {});
// Applies the fields present in `body` to `fields` (an update).
void applyChanges(RecordFields& fields, const http::Json& body);

}  // namespace velmoria::service::records
