// Storage of quick buttons: one row per button, every query bound to its user.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/migrations.h"

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::quick_buttons {

struct QuickButton {
  std::int64_t id = 0;
  std::string icon = "⚡";
  std::string name;
  std::vector<std::string> tags;
  std::string startTime = "09:00";
  std::string endTime = "10:00";
  bool useTimeRange = true;
  std::int64_t sortOrder = 0;
  int rating = 0;
};

std::vector<db::Migration> migrations();

class QuickButtonRepository {
 public:
  QuickButtonRepository(db::Connection& conn, std::int64_t userId) : conn_(conn), userId_(userId) {}

  // Ordered by position, then by age.
  std::vector<QuickButton> list();
  std::optional<QuickButton> find(std::int64_t id);
  std::int64_t insert(const QuickButton& button);
  void update(const QuickButton& button);
  bool remove(std::int64_t id);

 private:
  db::Connection& conn_;
  std::int64_t userId_;
};

}  // namespace velmoria::service::quick_buttons
