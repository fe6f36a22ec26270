#include "app/area.h"
#include "app/service_key.h"
#include "http/envelope.h"
#include "http/json_writer.h"

#ifndef VELMORIA_VERSION
#define VELMORIA_VERSION "0.0.0"
#endif

namespace velmoria::service::app {

namespace {

bool plausibleChallenge(std::string_view text) {
  if (text.size() < 32 || text.size() > 128) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

void registerHealth(Area& area) {
  // The shell asks this before using a service it did not start: with a
  // challenge, the answer proves that the service reads the same data folder
  // (and so runs for the same account).
  const auto& ctx = area.context;
  area.routes.get("/health", {.signedIn = false}, [&ctx](const http::Request& req) {
    http::JsonWriter w;
    w.beginObject().field("service", "velmoria").field("version", VELMORIA_VERSION);
    auto challenge = req.header("x-velmoria-challenge");
    if (plausibleChallenge(challenge)) w.field("proof", probeProof(ctx.serviceKey, challenge));
    w.endObject();
    return http::okEnvelope(w.text());
  });
}

}  // namespace velmoria::service::app
