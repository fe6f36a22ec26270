// The request/response pair every route handler speaks. Handlers never see the
// HTTP library: the adapter in server.cpp fills these from the wire.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmoria::service::http {

// A multipart part with a file name. Its bytes went straight to a private
// temporary file while the body arrived (never into memory); the file is
// removed after the reply unless a handler moved it into place.
struct UploadedFile {
  std::string field;
  std::string filename;
  std::string contentType;
  std::filesystem::path spooled;
  std::uint64_t size = 0;
  std::string head;  // its first bytes, for recognising what it holds
};

// Who a bearer token stands for: the client's own session, or a personal
// token of an outside tool with its permission.
enum class Access { Session, PersonalRead, PersonalWrite };

struct Credential {
  std::int64_t userId = 0;
  Access access = Access::Session;
  std::int64_t personalTokenId = 0;  // set for personal tokens
};

struct Request {
  std::string method;
  std::string path;  // decoded, without the query, e.g. "/api/auth/me"
  std::map<std::string, std::string> params;  // ":name" segments of the route
  std::multimap<std::string, std::string> query;
  std::vector<std::pair<std::string, std::string>> headers;  // names lower case
  std::string body;
  std::size_t bodySize = 0;  // bytes received, multipart included
  std::vector<UploadedFile> files;                // multipart parts with a file name
  std::multimap<std::string, std::string> fields;  // multipart plain fields
  std::string remoteAddress;
  // Set by the router before the handler runs on routes that need a session.
  std::int64_t userId = 0;
  Credential credential;

  std::string_view header(std::string_view lowerName) const;
  std::optional<std::string> queryValue(const std::string& name) const;
  const std::string& param(const std::string& name) const;
  const UploadedFile* file(std::string_view field) const;
};

struct Response {
  int status = 200;
  std::string contentType = "application/json; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;

  void setHeader(std::string name, std::string value);
};

// Thrown by handlers and helpers to end a request with a refusal envelope.
// Caught by the router, so a handler can stop at the first bad field.
struct Refusal {
  int status;
  std::string message;
  std::string code;  // machine code, empty when none
};

[[noreturn]] void refuse(int status, std::string message, std::string code = {});

}  // namespace velmoria::service::http
