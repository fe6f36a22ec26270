// Storage of daily check-ins: the fact that a user checked in on a day, in
// which zone and with which meaning. Times and statistics stay in the browser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/migrations.h"

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::checkins {

struct CheckIn {
  std::string day;  // YYYY-MM-DD
  std::string timezone;
  std::string meaning;  // "wake" or "checkin"
};

std::vector<db::Migration> migrations();

class CheckInRepository {
 public:
  CheckInRepository(db::Connection& conn, std::int64_t userId) : conn_(conn), userId_(userId) {}

  // One row per day: a second check-in of the day replaces the first.
  void save(const CheckIn& checkIn);
  std::optional<CheckIn> find(const std::string& day);

 private:
  db::Connection& conn_;
  std::int64_t userId_;
};

}  // namespace velmoria::service::checkins
