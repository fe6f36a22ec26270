/*
 * Wraps finished JSON in the reply envelope, adding whatever part of it the text still lacks, and
 * writes the refusal form with its own JsonWriter.
 */
#include "http/envelope.h"

#include "http/json_writer.h"

namespace velmoria::service::http {

Response okEnvelope(std::string_view dataJson, int status) {
  Response res;
  res.status = status;
  // The opening text is 23 characters and the closing brace one more, hence 24: the appends below
  // fit in the reserved space.
  res.body.reserve(dataJson.size() + 24);
  res.body += "{\"success\":true,\"data\":";
  res.body += dataJson;
  res.body += '}';
  return res;
}

Response okEnvelope(JsonWriter&& w, int status) {
  if (!w.enveloped()) return okEnvelope(std::string_view(w.text()), status);
  Response res;
  res.status = status;
  res.body = w.take();
  // A writer from forEnvelope() has already opened the outer object, so only its last brace is
  // missing.
  res.body += '}';
  return res;
}

Response okMessage(std::string_view message) {
  Response res;
  res.body = "{\"success\":true,\"message\":";
  appendJsonString(res.body, message);
  res.body += '}';
  return res;
}

Response refusalEnvelope(int status, std::string_view message, std::string_view code) {
  JsonWriter w;
  w.beginObject().field("success", false).field("message", message).field("error", message);
  if (!code.empty()) w.field("code", code);
  w.endObject();
  Response res;
  res.status = status;
  res.body = w.take();
  return res;
}

}  // namespace velmoria::service::http
