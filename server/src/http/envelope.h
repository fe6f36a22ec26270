// Reply bodies: every answer of the service is an envelope
// {success, data?, message?, error?, code?}. A refusal carries the same text in
// `message` and `error` (older clients read only `error`).
#pragma once

#include <string>
#include <string_view>

#include "http/json_writer.h"
#include "http/message.h"

namespace velmoria::service::http {

// `dataJson` must already be valid JSON (from JsonWriter or json.dump()).
Response okEnvelope(std::string_view dataJson, int status = 200);
// The data written by `w`; without a copy when `w` was made by JsonWriter::forEnvelope().
Response okEnvelope(JsonWriter&& w, int status = 200);
// {success:true} with a message and no data.
Response okMessage(std::string_view message);
Response refusalEnvelope(int status, std::string_view message, std::string_view code = {});

}  // namespace velmoria::service::http
