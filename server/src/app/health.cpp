#include "app/area.h"
#include "http/envelope.h"
#include "http/json_writer.h"

#ifndef VELMORIA_VERSION
#define VELMORIA_VERSION "0.0.0"
#endif

namespace velmoria::service::app {

void registerHealth(Area& area) {
  // The shell asks this before starting its own service on a taken port.
  area.routes.get("/health", {.signedIn = false}, [](const http::Request&) {
    http::JsonWriter w;
    w.beginObject().field("service", "velmoria").field("version", VELMORIA_VERSION).endObject();
    return http::okEnvelope(w.text());
  });
}

}  // namespace velmoria::service::app
