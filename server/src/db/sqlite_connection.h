// The SQLite store: one file in WAL mode, statements cached per connection.
#pragma once

#include <filesystem>
#include <memory>

#include "db/database.h"

namespace velmoria::service::db {

std::unique_ptr<Connection> openSqlite(const std::filesystem::path& file);

}  // namespace velmoria::service::db
