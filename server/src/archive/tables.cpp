/*
 * Works out from the database's own catalogue which tables hold a person's rows, what their
 * columns and links are, and in which order they can be imported. One reader per database fills
 * the same Table structure; personalTables then filters, adds links the schema leaves undeclared,
 * and sorts. Because of this, a new table with a user_id column joins the archive by itself unless
 * it is named in kNotArchived or its name ends in "_version". The import depends on the order,
 * since it translates a link through rows already written.
 */
#include "archive/tables.h"

#include <algorithm>
#include <set>

#include "db/database.h"

namespace velmoria::service::archive {

namespace {

// Sign-in, secrets, caches and counters kept beside the data, and the feed's
// address: none of it moves with a person.
const std::set<std::string> kNotArchived = {
    "sessions",         "personal_tokens",       "calendar_feeds",    "uploads",
    "records_span",     "records_version",       "tag_coach_reports", "archive_imports",
    "sign_in_failures", "pending_registrations", "one_time_secrets",
    // The community belongs to the store it was reviewed on: carried to
    // another store, posts would be published there unreviewed and the staff
    // role would come along.
    "community_staff", "community_posts", "community_assets", "community_likes",
    "community_comments", "community_feedback", "community_notices"};

// Links the schema does not declare as foreign keys.
const std::vector<std::pair<std::string, Link>> kUndeclaredLinks = {
    {"records", {"todo_id", "todos"}},
};

// Goes by parts of the declared name, so both databases' spellings work: "BIGINT" is Integer,
// "double precision" is Real. Whatever matches nothing, such as "varchar", is Text.
ColumnType typeOf(std::string declared) {
  std::transform(declared.begin(), declared.end(), declared.begin(), ::tolower);
  if (declared.find("int") != std::string::npos) return ColumnType::Integer;
  if (declared.find("real") != std::string::npos || declared.find("double") != std::string::npos ||
      declared.find("numeric") != std::string::npos ||
      declared.find("float") != std::string::npos) {
    return ColumnType::Real;
  }
  return ColumnType::Text;
}

std::vector<Table> readSqlite(db::Connection& conn) {
  std::vector<Table> tables;
  // The names are collected first, and the statement is finished before the queries for each table
  // begin.
  std::vector<std::string> names;
  {
    auto s = conn.prepare(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"
        " ORDER BY name");
    while (s.step())
      names.push_back(s.text(0));
  }
  for (const auto& name : names) {
    Table table;
    table.name = name;
    // Table names come from the store's own catalogue, never from a request.
    auto columns = conn.prepare("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)");
    columns.bindAll(name);
    while (columns.step()) {
      // The catalogue reports notnull as 0 or 1, so 0 means the column is nullable.
      Column c{columns.text(0), typeOf(columns.text(1)), columns.int64(2) == 0};
      // pk is a column's place within the primary key, counted from 1, and 0 for a column outside
      // it.
      if (c.name == "id" && columns.int64(3) == 1) table.hasId = true;
      table.columns.push_back(c);
    }
    auto keys = conn.prepare("SELECT \"from\", \"table\" FROM pragma_foreign_key_list(?)");
    keys.bindAll(name);
    while (keys.step())
      table.links.push_back({keys.text(0), keys.text(1)});
    tables.push_back(std::move(table));
  }
  return tables;
}

std::vector<Table> readPostgres(db::Connection& conn) {
  std::vector<Table> tables;
  {
    auto s = conn.prepare(
        "SELECT table_name, column_name, data_type, is_nullable FROM information_schema.columns"
        " WHERE table_schema = current_schema() ORDER BY table_name, ordinal_position");
    while (s.step()) {
      auto table = s.text(0);
      // The rows arrive sorted by table name, so a change of name starts a new table and the last
      // one in the list is always the one being filled. Without that order a table would be split
      // in several.
      if (tables.empty() || tables.back().name != table) {
        tables.emplace_back();
        tables.back().name = table;
      }
      Column c{s.text(1), typeOf(s.text(2)), s.text(3) == "YES"};
      tables.back().columns.push_back(c);
    }
  }
  auto keys = conn.prepare(
      "SELECT cl.relname, a.attname, rf.relname FROM pg_constraint c"
      " JOIN pg_class cl ON cl.oid = c.conrelid JOIN pg_class rf ON rf.oid = c.confrelid"
      " JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = c.conkey[1]"
      " WHERE c.contype = 'f' AND cl.relnamespace = current_schema()::regnamespace");
  while (keys.step()) {
    // The catalogue query also returns keys by table name only, so each is matched against the
    // list; a key of a table not listed is ignored.
    for (auto& t : tables)
      if (t.name == keys.text(0)) t.links.push_back({keys.text(1), keys.text(2)});
  }
  auto primary = conn.prepare(
      "SELECT cl.relname, a.attname FROM pg_constraint c JOIN pg_class cl ON cl.oid = c.conrelid"
      " JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = c.conkey[1]"
      " WHERE c.contype = 'p' AND array_length(c.conkey, 1) = 1"
      " AND cl.relnamespace = current_schema()::regnamespace");
  // hasId needs a primary key of the single column "id". The import relies on it to ask for the
  // new id and to map old ids to new.
  while (primary.step()) {
    for (auto& t : tables)
      if (t.name == primary.text(0) && primary.text(1) == "id") t.hasId = true;
  }
  return tables;
}

}  // namespace

// Gives the tables that travel with an account, those linked to before those linking. Export and
// import both use it, so they agree on what belongs to an account.
std::vector<Table> personalTables(db::Connection& conn) {
  auto all = conn.dialect() == db::Dialect::Sqlite ? readSqlite(conn) : readPostgres(conn);
  std::vector<Table> personal;
  for (auto& t : all) {
    // Ownership is read from a user_id column alone: a table that reaches its user only through
    // another table is not included.
    bool owned = std::any_of(t.columns.begin(), t.columns.end(),
                             [](const Column& c) { return c.name == "user_id"; });
    if (!owned || kNotArchived.count(t.name) || t.name.ends_with("_version")) continue;
    for (const auto& [table, link] : kUndeclaredLinks) {
      // Compared by column, so the link is not entered twice where the schema does declare it.
      bool declared = std::any_of(t.links.begin(), t.links.end(),
                                  [&](const Link& l) { return l.column == link.column; });
      if (table == t.name && !declared) t.links.push_back(link);
    }
    personal.push_back(std::move(t));
  }
  // Referenced tables first; a table's link to itself (a parent todo) is kept
  // in order by reading rows by id.
  std::vector<Table> ordered;
  // Counts as placed from the start, because the import replaces links to users with the importing
  // account and needs no row for them.
  std::set<std::string> placed = {"users"};
  while (!personal.empty()) {
    auto ready = std::find_if(personal.begin(), personal.end(), [&](const Table& t) {
      return std::all_of(t.links.begin(), t.links.end(), [&](const Link& l) {
        return l.table == t.name || placed.count(l.table) ||
               std::none_of(personal.begin(), personal.end(),
                            [&](const Table& other) { return other.name == l.table; });
      });
    });
    // Taking one anyway keeps the loop from running forever. Its links to a table that comes later
    // find no new id on import, and are then emptied or cost the row.
    if (ready == personal.end()) ready = personal.begin();  // a cycle: take them as they come
    // The name is recorded before the move on the next line takes it out of the table.
    placed.insert(ready->name);
    ordered.push_back(std::move(*ready));
    personal.erase(ready);
  }
  return ordered;
}

}  // namespace velmoria::service::archive
