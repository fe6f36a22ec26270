#include "db/migrations.h"

#include <stdexcept>

#include "db/database.h"

namespace velmoria::service::db {

void applyMigrations(Connection& conn, const AreaMigrations& migrations) {
  conn.exec(
      "CREATE TABLE IF NOT EXISTS schema_migrations ("
      " area TEXT NOT NULL, version INTEGER NOT NULL,"
      " applied_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),"
      " PRIMARY KEY (area, version))");
  int expected = 1;
  for (const auto& step : migrations.steps) {
    if (step.version != expected) {
      throw std::runtime_error("migrations of " + migrations.area + " must be numbered 1..n");
    }
    ++expected;
  }
  for (const auto& step : migrations.steps) {
    Transaction tx(conn);
    {
      auto seen = conn.prepare("SELECT 1 FROM schema_migrations WHERE area = ? AND version = ?");
      seen.bindAll(migrations.area, step.version);
      if (seen.step()) continue;  // the transaction rolls back, nothing was written
    }
    conn.exec(step.sql);
    conn.prepare("INSERT INTO schema_migrations (area, version) VALUES (?, ?)")
        .bindAll(migrations.area, step.version)
        .run();
    tx.commit();
  }
}

}  // namespace velmoria::service::db
