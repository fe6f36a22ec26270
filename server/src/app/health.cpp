#include "app/area.h"
#include "app/service_key.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json_writer.h"
#include "util/text.h"

#ifndef VELMORIA_VERSION
#define VELMORIA_VERSION "0.0.0"
#endif

namespace velmoria::service::app {

namespace {

bool plausibleChallenge(std::string_view text) {
  return text.size() >= 32 && text.size() <= 128 && util::isLowerHex(text);
}

}  // namespace

void registerHealth(Area& area) {
  // The shell asks this before using a service it did not start: with a
  // challenge, the answer proves that the service reads the same data folder
  // (and so runs for the same account).
  const auto& ctx = area.context;
  area.routes.get("/health", {.signedIn = false}, [&ctx](const http::Request& req) {
    // Also the readiness answer behind a load balancer: 503 while the store is unreachable.
    if (!ctx.db.reachable()) {
      return http::refusalEnvelope(503, "数据库暂时无法访问", "DATABASE_UNREACHABLE");
    }
    http::JsonWriter w;
    w.beginObject().field("service", "velmoria").field("version", VELMORIA_VERSION);
    w.field("database", "ok");
    auto challenge = req.header("x-velmoria-challenge");
    if (plausibleChallenge(challenge)) w.field("proof", probeProof(ctx.folderKey, challenge));
    w.endObject();
    return http::okEnvelope(w.text());
  });
}

}  // namespace velmoria::service::app
