// `actualTime` of a todo: the hours of the time records that carry its id.
// Kept as an SQL expression over the records table, so that a list of todos
// reads its effort in the same query instead of one query per todo.
#pragma once

#include <string>

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::todos {

// An expression in hours for the todo row aliased `t`; "0.0" while the
// records table is not there.
std::string linkedHoursExpression(db::Connection& conn);

}  // namespace velmoria::service::todos
