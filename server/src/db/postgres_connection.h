// The PostgreSQL store: the service shared by many people, run as several
// instances on one database server.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"
#include "db/migrations.h"

namespace velmoria::service::db {

// `url`: a libpq connection address ("postgresql://user@host:port/db"); a
// password comes from the address itself or from ~/.pgpass and is never
// repeated in an error.
std::unique_ptr<Connection> openPostgres(const std::string& url);

// SQL in SQLite's words with ? and ?N placeholders, in PostgreSQL's: $N.
std::string postgresPlaceholders(std::string_view sql);
// Schema text in SQLite's words (INTEGER PRIMARY KEY, INTEGER, REAL) in PostgreSQL's.
std::string postgresSchema(std::string_view sql);

// SQLite's functions that the areas' queries use, defined on PostgreSQL (the
// "store" area's migrations): instr, json_each over a JSON list held as text
// (its values as text), json_extract with a path "$[N]" or "$.name".
std::vector<Migration> postgresFunctions();

}  // namespace velmoria::service::db
