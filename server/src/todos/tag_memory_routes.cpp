// The tag memory that tag suggestions compare a new text with: what the user
// wrote before and which tags they gave it, newest first.
#include "db/database.h"
#include "http/envelope.h"
#include "http/json_writer.h"
#include "todos/handlers.h"

namespace velmoria::service::todos {

namespace {

constexpr int kSamplesMax = 300;

}  // namespace

void registerTagMemoryRoutes(app::Area& area) {
  const auto& ctx = area.context;
  area.routes.get("/records/tag-memory", {}, [&ctx](const http::Request& req) {
    auto conn = ctx.db.connection();
    auto samples = TodoRepository(*conn, req.userId).tagSamples(kSamplesMax);
    http::JsonWriter w;
    w.beginObject().key("samples").beginArray();
    for (const auto& s : samples) {
      w.beginObject().field("text", s.text).key("tags").raw(s.tagsJson).field("at", s.at);
      w.endObject();
    }
    w.endArray().endObject();
    return http::okEnvelope(w.text());
  });
}

}  // namespace velmoria::service::todos
