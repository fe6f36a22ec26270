// The whole account as one file, and taking such a file into an account.
// Both take the person's own session, never a personal token: an archive
// holds everything, and an import writes everywhere.
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "app/area.h"
#include "archive/account_archive.h"
#include "db/database.h"
#include "http/envelope.h"
#include "http/json.h"
#include "util/clock.h"
#include "util/crypto.h"
#include "util/log.h"

namespace velmoria::service::archive {

namespace {

using Json = nlohmann::json;

constexpr std::size_t kArchiveMaxBytes = 512ull << 20;

// Names the store in the rows' origins without showing its secret.
std::string storeIdOf(const app::Context& ctx) {
  return util::sha256Hex("archive-store:" + ctx.serviceKey).substr(0, 24);
}

http::Response download(const app::Context& ctx, const http::Request& req) {
  auto conn = ctx.db.connection();
  auto now = util::nowMs();
  std::string bytes;
  {
    // One snapshot of every table: an archive never holds half a change.
    db::Transaction tx(*conn);
    bytes = exportAccount(*conn, req.userId, ctx.uploadsDir, storeIdOf(ctx), now);
    tx.commit();
  }
  http::Response r;
  r.contentType = "application/zip";
  r.body = std::move(bytes);
  r.setHeader("Content-Disposition", "attachment; filename=\"velmoria-archive-" +
                                         util::isoUtc(now).substr(0, 10) + ".zip\"");
  r.setHeader("Cache-Control", "no-store");
  return r;
}

Json reportJson(const ImportReport& report, bool preview) {
  Json conflicts = Json::array();
  for (const auto& c : report.conflicts) {
    conflicts.push_back({{"table", c.table},
                         {"content", c.what},
                         {"startTime", util::isoUtc(c.startMs)},
                         {"endTime", util::isoUtc(c.endMs)}});
  }
  Json added = Json::object(), skipped = Json::object();
  for (const auto& [table, n] : report.added)
    if (n) added[table] = n;
  for (const auto& [table, n] : report.skipped)
    if (n) skipped[table] = n;
  return {{"preview", preview},        {"added", added},
          {"skipped", skipped},        {"conflicts", conflicts},
          {"uploads", report.uploads}, {"unknownTables", report.unknownTables}};
}

http::Response upload(const app::Context& ctx, const http::Request& req) {
  const auto* file = req.file("archive");
  if (!file) http::refuse(400, "请选择要导入的数据文件", "ARCHIVE_MISSING");
  bool preview = req.queryValue("preview").value_or("") == "1";
  // The upload arrived in a file; the archive is read whole (its size is bounded by the route).
  std::string bytes;
  {
    std::ifstream in(file->spooled, std::ios::binary);
    if (!in) http::refuse(400, "请选择要导入的数据文件", "ARCHIVE_MISSING");
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto conn = ctx.db.connection();
  ImportReport report;
  ctx.log.line(std::string(preview ? "an import preview" : "an import") + " of " +
               std::to_string(bytes.size()) + " bytes started");
  try {
    db::Transaction tx(*conn);
    report = importAccount(*conn, req.userId, ctx.uploadsDir, bytes, storeIdOf(ctx), preview);
    // A preview writes nothing: the transaction rolls back when it ends.
    if (!preview) tx.commit();
  } catch (const ImportError& e) {
    http::refuse(400, "这不是可以导入的栗舟数据文件", "ARCHIVE_INVALID");
  } catch (...) {
    // The rows went back with the transaction (the import removed the files it wrote).
    ctx.log.line("an import failed and was undone");
    throw;
  }
  return http::ok(reportJson(report, preview));
}

}  // namespace

void registerArea(app::Area& area) {
  area.addMigrations("archive", {{1, R"sql(
CREATE TABLE archive_imports (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  origin TEXT NOT NULL,
  table_name TEXT NOT NULL,
  local_id INTEGER NOT NULL,
  PRIMARY KEY (user_id, origin)
);
CREATE INDEX archive_imports_local ON archive_imports(user_id, table_name, local_id);
)sql"}});
  const auto& ctx = area.context;
  area.routes.get("/account/archive", {.sessionOnly = true},
                  [&ctx](const http::Request& req) { return download(ctx, req); });
  area.routes.post("/account/import", {.sessionOnly = true, .maxBody = kArchiveMaxBytes},
                   [&ctx](const http::Request& req) { return upload(ctx, req); });
}

}  // namespace velmoria::service::archive
