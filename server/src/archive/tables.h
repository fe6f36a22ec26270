// The tables that hold a person's data, read from the store's own schema, so
// that a table a later version adds is archived without a change here: every
// table with a `user_id` column, except those that only serve sign-in,
// caching or the service itself. Columns that hold ids of other tables come
// from the schema's foreign keys, plus the few links the schema does not
// declare.
#pragma once

#include <string>
#include <vector>

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::archive {

enum class ColumnType { Integer, Real, Text };

struct Column {
  std::string name;
  ColumnType type = ColumnType::Text;
  bool nullable = true;
};

// A column holding an id of `table` (or of users).
struct Link {
  std::string column;
  std::string table;
};

struct Table {
  std::string name;
  bool hasId = false;  // an `id` primary key; rows of other tables are keyed by their columns
  std::vector<Column> columns;
  std::vector<Link> links;
};

// The person's tables, each after the tables it links to.
std::vector<Table> personalTables(db::Connection& conn);

}  // namespace velmoria::service::archive
