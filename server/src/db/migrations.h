// Numbered schema steps. Each area owns its own list (version 1, 2, 3, ...)
// and hands it over from its registerArea() in routes.cpp:
//
//   area.addMigrations("todos", {
//       {1, "CREATE TABLE todos (id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL"
//           " REFERENCES users(id) ON DELETE CASCADE, ...)"},
//       {2, "ALTER TABLE todos ADD COLUMN pinned INTEGER NOT NULL DEFAULT 0"},
//   });
//
// At start every step not yet recorded for that area runs once, in order, in
// one transaction with its bookkeeping row. A step that has shipped is never
// edited: add the next number instead. Tables of all areas live in one file,
// so name them after the area (todos, todo_schedule_blocks, ...). Steps are
// written in SQLite's words; on PostgreSQL, INTEGER becomes BIGINT and REAL
// DOUBLE PRECISION, and a step that needs more says so in `postgresSql`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmoria::service::db {

class Connection;

struct Migration {
  int version;
  std::string_view sql;  // may hold several statements
  // The same step in PostgreSQL's words, where the automatic translation of
  // the schema words (see postgresSchema) is not enough; empty otherwise.
  std::string_view postgresSql = {};
};

struct AreaMigrations {
  std::string area;
  std::vector<Migration> steps;
};

// Applies what is missing; throws DbError (and leaves that step undone) when a
// step fails, or std::runtime_error when the list is not numbered 1..n.
void applyMigrations(Connection& conn, const AreaMigrations& migrations);

// Whether a store that already has a schema lacks some of these steps (a new,
// empty store has nothing to lose and answers false).
bool changesExistingSchema(Connection& conn, const AreaMigrations& migrations);

}  // namespace velmoria::service::db
