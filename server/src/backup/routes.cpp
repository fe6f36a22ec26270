// The store's copies as the settings page shows them, and putting one back.
// Only the person's own session may do either (never a personal token), and a
// copy is put back only on a store that serves this machine alone: a copy
// turns back every account the store holds.
#include "app/area.h"
#include "backup/keeper.h"
#include "http/envelope.h"
#include "http/json.h"
#include "http/json_writer.h"
#include "util/log.h"

namespace velmoria::service::backup {

namespace {

http::Response listCopies(const app::Context& ctx) {
  http::JsonWriter w;
  w.beginObject();
  w.field("available", ctx.backups != nullptr).field("restoreAllowed", ctx.restoreAllowed);
  w.key("copies").beginArray();
  if (ctx.backups) {
    for (const auto& copy : ctx.backups->list()) {
      w.beginObject()
          .field("name", copy.name)
          .field("kind", copy.kind)
          .field("day", copy.day)
          .field("bytes", static_cast<std::int64_t>(copy.bytes));
      w.endObject();
    }
  }
  w.endArray();
  w.endObject();
  return http::okEnvelope(w.text());
}

http::Response restoreCopy(const app::Context& ctx, const http::Request& req) {
  auto body = http::parseObject(req);
  auto name = http::requireString(body, "name");
  if (!ctx.backups || !ctx.restoreAllowed) {
    http::refuse(403, "只有本机使用的数据可以从备份恢复", "RESTORE_NOT_ALLOWED");
  }
  if (ctx.backups->pathOf(name).empty()) http::refuse(404, "没有这份备份", "BACKUP_NOT_FOUND");
  try {
    ctx.backups->restore(name);
  } catch (const std::exception& e) {
    ctx.log.line(std::string("restore failed: ") + e.what());
    http::refuse(500, "备份无法恢复，数据保持原样", "RESTORE_FAILED");
  }
  ctx.log.line("restored the store from " + std::string(name));
  http::JsonWriter w;
  w.beginObject().field("restored", std::string(name));
  w.endObject();
  return http::okEnvelope(w.text());
}

}  // namespace

void registerArea(app::Area& area) {
  const auto& ctx = area.context;
  area.routes.get("/backups", {.sessionOnly = true},
                  [&ctx](const http::Request&) { return listCopies(ctx); });
  area.routes.post("/backups/restore", {.sessionOnly = true},
                   [&ctx](const http::Request& req) { return restoreCopy(ctx, req); });
}

}  // namespace velmoria::service::backup
