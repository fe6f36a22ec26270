/*
 * Turns request bodies into JSON values and reads typed fields out of them. parseBody() checks
 * nesting before it parses, and parseObject() adds the demand for an object. The field readers
 * look fields up through present(), so null and absent are the same to them. Optional readers
 * return nothing for such a field and the require forms refuse it; a wrong type is refused by
 * both. Refusals leave by exception, so callers need no error checks.
 */
#include "http/json.h"

#include "http/envelope.h"

namespace velmoria::service::http {

namespace {

[[noreturn]] void wrongType(std::string_view field, std::string_view expected) {
  refuse(400, "字段 " + std::string(field) + " 应为" + std::string(expected), "INVALID_FIELD");
}

[[noreturn]] void missing(std::string_view field) {
  refuse(400, "缺少字段 " + std::string(field), "MISSING_FIELD");
}

// The pointer leads into `object`, and optionalObject() and optionalArray() pass it on, so the
// parsed body must outlive its use.
const Json* present(const Json& object, std::string_view field) {
  auto it = object.find(field);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

}  // namespace

bool nestsDeeperThan(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      // The character after a backslash is skipped whatever it is, so an escaped quote does not
      // end the string.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With maxDepth 2, "[[1]]" passes and "[[[" returns true at the third bracket, without
      // reading the rest.
      if (++depth > maxDepth) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // Depth stops at zero, so leading closers cannot buy extra levels. Bracket kinds are not
      // matched up here; the parser rejects a mismatch.
      --depth;
    }
  }
  return false;
}

Json parseBody(const Request& req) {
  if (nestsDeeperThan(req.body, kMaxJsonDepth)) {
    refuse(400, "请求数据嵌套过深", "INVALID_JSON");
  }
  Json parsed = Json::parse(req.body, nullptr, /*allow_exceptions=*/false);
  // An empty body also ends here, as it is not valid JSON; parseObject() avoids that by returning
  // {} first.
  if (parsed.is_discarded()) refuse(400, "请求数据不是有效的 JSON", "INVALID_JSON");
  return parsed;
}

Json parseObject(const Request& req) {
  if (req.body.empty()) return Json::object();
  Json parsed = parseBody(req);
  if (!parsed.is_object()) refuse(400, "请求数据应为 JSON 对象", "INVALID_JSON");
  return parsed;
}

std::optional<std::string> optionalString(const Json& object, std::string_view field) {
  const Json* v = present(object, field);
  if (!v) return std::nullopt;
  if (!v->is_string()) wrongType(field, "字符串");
  return v->get<std::string>();
}

std::string requireString(const Json& object, std::string_view field) {
  auto v = optionalString(object, field);
  if (!v) missing(field);
  return *v;
}

std::optional<std::int64_t> optionalInt(const Json& object, std::string_view field) {
  const Json* v = present(object, field);
  if (!v) return std::nullopt;
  if (v->is_number_integer()) return v->get<std::int64_t>();
  if (v->is_number_float()) {
    double d = v->get<double>();
    // A float passes only when truncating it changes nothing: 3.0 is read as 3, while 3.5 becomes
    // 3, compares unequal and is refused.
    if (d == static_cast<double>(static_cast<std::int64_t>(d))) return static_cast<std::int64_t>(d);
  }
  wrongType(field, "整数");
}

std::int64_t requireInt(const Json& object, std::string_view field) {
  auto v = optionalInt(object, field);
  if (!v) missing(field);
  return *v;
}

std::optional<double> optionalNumber(const Json& object, std::string_view field) {
  const Json* v = present(object, field);
  if (!v) return std::nullopt;
  if (!v->is_number()) wrongType(field, "数字");
  return v->get<double>();
}

double requireNumber(const Json& object, std::string_view field) {
  auto v = optionalNumber(object, field);
  if (!v) missing(field);
  return *v;
}

std::optional<bool> optionalBool(const Json& object, std::string_view field) {
  const Json* v = present(object, field);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) wrongType(field, "布尔值");
  return v->get<bool>();
}

const Json* optionalObject(const Json& object, std::string_view field) {
  const Json* v = present(object, field);
  if (v && !v->is_object()) wrongType(field, "对象");
  return v;
}

const Json* optionalArray(const Json& object, std::string_view field) {
  const Json* v = present(object, field);
  if (v && !v->is_array()) wrongType(field, "数组");
  return v;
}

std::string dump(const Json& value) {
  // Indent -1 keeps the text on one line, false leaves non-ASCII characters as UTF-8, and replace
  // writes U+FFFD for invalid bytes.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Response ok(const Json& data) {
  return okEnvelope(dump(data));
}

bool isJsonError(const std::exception& e) {
  // The pointer form of the cast yields null for other exception types instead of throwing.
  return dynamic_cast<const Json::exception*>(&e) != nullptr;
}

}  // namespace velmoria::service::http
