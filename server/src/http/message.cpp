/*
 * Looks up parts of a request, sets response headers and throws the refusal that ends a request.
 */
#include "http/message.h"

namespace velmoria::service::http {

std::string_view Request::header(std::string_view lowerName) const {
  for (const auto& [name, value] : headers) {
    // The comparison is exact, so callers must pass the name in lower case. The result views the
    // request's own storage.
    if (name == lowerName) return value;
  }
  return {};
}

std::optional<std::string> Request::queryValue(const std::string& name) const {
  auto it = query.find(name);
  if (it == query.end()) return std::nullopt;
  return it->second;
}

const std::string& Request::param(const std::string& name) const {
  // Static, so the returned reference stays valid when the parameter is absent.
  static const std::string empty;
  auto it = params.find(name);
  return it == params.end() ? empty : it->second;
}

const UploadedFile* Request::file(std::string_view field) const {
  for (const auto& f : files) {
    if (f.field == field) return &f;
  }
  return nullptr;
}

void Response::setHeader(std::string name, std::string value) {
  for (auto& [n, v] : headers) {
    // An existing header is overwritten, so a name set twice here is sent once; case must match.
    if (n == name) {
      v = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::move(name), std::move(value));
}

void refuse(int status, std::string message, std::string code) {
  throw Refusal{status, std::move(message), std::move(code)};
}

}  // namespace velmoria::service::http
