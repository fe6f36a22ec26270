/*
 * Brings an area's tables up to date by running its numbered steps in order and recording each in
 * schema_migrations, so a later start skips them. changesExistingSchema reads the same records to
 * tell beforehand whether steps are still due.
 */
#include "db/migrations.h"

#include <stdexcept>

#include "db/database.h"
#include "db/postgres_connection.h"

namespace velmoria::service::db {

void applyMigrations(Connection& conn, const AreaMigrations& migrations) {
  bool postgres = conn.dialect() == Dialect::Postgres;
  {
    // Under the write lock: instances starting together must not both create it.
    Transaction tx(conn);
    conn.exec(postgres
                  ? "CREATE TABLE IF NOT EXISTS schema_migrations ("
                    " area TEXT NOT NULL, version BIGINT NOT NULL,"
                    " applied_at TEXT NOT NULL DEFAULT"
                    " (to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')),"
                    " PRIMARY KEY (area, version))"
                  : "CREATE TABLE IF NOT EXISTS schema_migrations ("
                    " area TEXT NOT NULL, version INTEGER NOT NULL,"
                    " applied_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),"
                    " PRIMARY KEY (area, version))");
    tx.commit();
  }
  int expected = 1;
  for (const auto& step : migrations.steps) {
    // All numbers are checked before the first step runs: with 1, 3 the second fails against
    // expected 2 and neither is applied.
    if (step.version != expected) {
      throw std::runtime_error("migrations of " + migrations.area + " must be numbered 1..n");
    }
    ++expected;
  }
  for (const auto& step : migrations.steps) {
    // One transaction per step, holding both the schema change and its record. A failing step
    // leaves earlier ones in place, and the next run resumes there.
    Transaction tx(conn);
    {
      // Asked under the write lock, so an instance that waited sees the other's record. The inner
      // block ends this query before the schema changes.
      auto seen = conn.prepare("SELECT 1 FROM schema_migrations WHERE area = ? AND version = ?");
      seen.bindAll(migrations.area, step.version);
      if (seen.step()) continue;  // the transaction rolls back, nothing was written
    }
    if (!postgres) {
      conn.exec(step.sql);
    } else if (!step.postgresSql.empty()) {
      conn.exec(step.postgresSql);
    } else {
      conn.exec(postgresSchema(step.sql));
    }
    conn.prepare("INSERT INTO schema_migrations (area, version) VALUES (?, ?)")
        .bindAll(migrations.area, step.version)
        .run();
    tx.commit();
  }
}

bool changesExistingSchema(Connection& conn, const AreaMigrations& migrations) {
  // A store without the table counts as new, hence false even though steps are due.
  if (!tableExists(conn, "schema_migrations")) return false;
  for (const auto& step : migrations.steps) {
    auto seen = conn.prepare("SELECT 1 FROM schema_migrations WHERE area = ? AND version = ?");
    seen.bindAll(migrations.area, step.version);
    if (!seen.step()) return true;
  }
  return false;
}

}  // namespace velmoria::service::db
