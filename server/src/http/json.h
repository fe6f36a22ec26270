// Strict reading of JSON request bodies, and small JSON replies.
// Include this only in an area's routes.cpp: json.hpp is slow to compile.
//
//   auto body = parseObject(req);                       // 400 unless a JSON object
//   auto email = requireString(body, "email");          // 400 naming the field
//   auto color = optionalString(body, "color");         // absent or null → nullopt
//   return ok({{"user", userJson}});
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "http/message.h"

namespace velmoria::service::http {

using Json = nlohmann::json;

// Deepest nesting a request body may have. The parser and the value's
// destructor recurse once per level, so a body of a few hundred kilobytes of
// brackets would otherwise exhaust a worker's stack.
constexpr int kMaxJsonDepth = 64;

// The body as an object. An empty body counts as {}; anything that does not
// parse, nests deeper than kMaxJsonDepth, or is not an object, is refused with 400.
Json parseObject(const Request& req);
// The body as any JSON value, under the same rules except the object one.
Json parseBody(const Request& req);
// True when `text` opens more than `maxDepth` arrays or objects inside each
// other (counted outside strings, without parsing).
bool nestsDeeperThan(std::string_view text, int maxDepth);

std::string requireString(const Json& object, std::string_view field);
std::optional<std::string> optionalString(const Json& object, std::string_view field);
std::int64_t requireInt(const Json& object, std::string_view field);
std::optional<std::int64_t> optionalInt(const Json& object, std::string_view field);
double requireNumber(const Json& object, std::string_view field);
std::optional<double> optionalNumber(const Json& object, std::string_view field);
std::optional<bool> optionalBool(const Json& object, std::string_view field);
// Present and an object (null counts as absent).
const Json* optionalObject(const Json& object, std::string_view field);
const Json* optionalArray(const Json& object, std::string_view field);

// {success:true, data}
Response ok(const Json& data);
// Serialises without throwing on invalid UTF-8 from storage.
std::string dump(const Json& value);

// True for the parse and type errors of the JSON library, which the router
// answers with 400 rather than 500.
bool isJsonError(const std::exception& e);

}  // namespace velmoria::service::http
