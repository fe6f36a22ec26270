#pragma once

#include <vector>

#include "db/migrations.h"

namespace velmoria::service::accounts {

// Users, sessions, pending registrations, one-time codes and captchas.
std::vector<db::Migration> migrations();

}  // namespace velmoria::service::accounts
