#pragma once

#include <vector>

#include "db/migrations.h"

namespace velmoria::service::todos {

std::vector<db::Migration> migrations();

}  // namespace velmoria::service::todos
