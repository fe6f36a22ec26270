#include "todos/linked_time.h"

#include <atomic>

#include "db/database.h"

namespace velmoria::service::todos {

namespace {

constexpr const char* kRecordsTable = "records";

bool recordsCarryTodos(db::Connection& conn) {
  // The two stores describe their tables in their own words.
  auto s =
      conn.prepare(conn.dialect() == db::Dialect::Sqlite
                       ? "SELECT COUNT(*) FROM pragma_table_info(?1) "
                         "WHERE name IN ('user_id', 'todo_id', 'start_time', 'end_time')"
                       : "SELECT COUNT(*) FROM information_schema.columns "
                         "WHERE table_schema = current_schema() AND table_name = ?1 "
                         "AND column_name IN ('user_id', 'todo_id', 'start_time', 'end_time')");
  s.bindAll(kRecordsTable);
  return s.step() && s.int64(0) == 4;
}

}  // namespace

std::string linkedHoursExpression(db::Connection& conn) {
  // Once the records area has its table it keeps it: remember the answer.
  static std::atomic<bool> present{false};
  if (!present && recordsCarryTodos(conn)) present = true;
  if (!present) return "0.0";
  return "(SELECT COALESCE(SUM(r.end_time - r.start_time), 0) FROM records r"
         " WHERE r.todo_id = t.id AND r.user_id = t.user_id) / 3600000.0";
}

}  // namespace velmoria::service::todos
