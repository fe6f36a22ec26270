/*
 * Creates the quick_buttons table and turns its rows into QuickButton values and back. Both reads
 * go through one column list and one row reader, while tags are stored as JSON text in a single
 * column. A button id of another account behaves like an id that does not exist, because the user
 * id is part of each condition. No method opens a transaction, so a caller that reads before
 * writing has to wrap both steps itself.
 */
#include "quick_buttons/repository.h"

#include <nlohmann/json.hpp>

#include "db/database.h"
#include "util/clock.h"

namespace velmoria::service::quick_buttons {

std::vector<db::Migration> migrations() {
  return {{1, R"sql(
CREATE TABLE quick_buttons (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  icon TEXT NOT NULL,
  name TEXT NOT NULL,
  tags TEXT NOT NULL DEFAULT '[]',
  start_time TEXT NOT NULL,
  end_time TEXT NOT NULL,
  use_time_range INTEGER NOT NULL DEFAULT 1,
  sort_order INTEGER NOT NULL DEFAULT 0,
  rating INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX quick_buttons_user ON quick_buttons(user_id, sort_order);
)sql"}};
}

namespace {

// The order is a contract with readRow, which reads by index: id is 0, tags is 3, rating is 8. A
// column added in the middle shifts the later indexes.
constexpr const char* kColumns =
    "id, icon, name, tags, start_time, end_time, use_time_range, sort_order, rating";

std::string tagsText(const std::vector<std::string>& tags) {
  // The replace handler substitutes invalid UTF-8 with U+FFFD; the default handler would throw
  // from dump.
  return nlohmann::json(tags).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<std::string> tagsOf(const std::string& text) {
  std::vector<std::string> tags;
  // With exceptions turned off, broken JSON yields a discarded value, which is not an array, so
  // the button loads with no tags instead of failing the whole list.
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_array()) return tags;
  for (const auto& tag : parsed) {
    if (tag.is_string()) tags.push_back(tag.get<std::string>());
  }
  return tags;
}

QuickButton readRow(const db::Statement& s) {
  QuickButton b;
  b.id = s.int64(0);
  b.icon = s.text(1);
  b.name = s.text(2);
  b.tags = tagsOf(s.text(3));
  b.startTime = s.text(4);
  b.endTime = s.text(5);
  b.useTimeRange = s.int64(6) != 0;
  b.sortOrder = s.int64(7);
  b.rating = static_cast<int>(s.int64(8));
  return b;
}

}  // namespace

std::vector<QuickButton> QuickButtonRepository::list() {
  auto s = conn_.prepare(std::string("SELECT ") + kColumns +
                         " FROM quick_buttons WHERE user_id = ? ORDER BY sort_order, id");
  s.bindAll(userId_);
  std::vector<QuickButton> out;
  while (s.step())
    out.push_back(readRow(s));
  return out;
}

std::optional<QuickButton> QuickButtonRepository::find(std::int64_t id) {
  auto s = conn_.prepare(std::string("SELECT ") + kColumns +
                         " FROM quick_buttons WHERE user_id = ? AND id = ?");
  s.bindAll(userId_, id);
  if (!s.step()) return std::nullopt;
  auto b = readRow(s);
  s.run();
  return b;
}

// Ignores b.id and returns the id chosen by the database; both timestamps get the same instant.
std::int64_t QuickButtonRepository::insert(const QuickButton& b) {
  auto now = util::nowMs();
  auto s = conn_.prepare(
      "INSERT INTO quick_buttons (user_id, icon, name, tags, start_time, end_time, use_time_range, "
      "sort_order, rating, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
      "RETURNING id");
  s.bindAll(userId_, b.icon, b.name, tagsText(b.tags), b.startTime, b.endTime,
            b.useTimeRange ? 1 : 0, b.sortOrder, b.rating, now, now);
  return s.returnedId();
}

// Overwrites all editable columns, so b must be a fully loaded button. An id without a match
// changes nothing and is not reported.
void QuickButtonRepository::update(const QuickButton& b) {
  auto s = conn_.prepare(
      "UPDATE quick_buttons SET icon = ?, name = ?, tags = ?, start_time = ?, end_time = ?, "
      "use_time_range = ?, sort_order = ?, rating = ?, updated_at = ? WHERE user_id = ? AND id = "
      "?");
  s.bindAll(b.icon, b.name, tagsText(b.tags), b.startTime, b.endTime, b.useTimeRange ? 1 : 0,
            b.sortOrder, b.rating, util::nowMs(), userId_, b.id);
  s.run();
}

bool QuickButtonRepository::remove(std::int64_t id) {
  auto s = conn_.prepare("DELETE FROM quick_buttons WHERE user_id = ? AND id = ?");
  s.bindAll(userId_, id);
  s.run();
  // The count belongs to the connection's last change, so it has to be read before another
  // statement runs there.
  return conn_.changes() > 0;
}

}  // namespace velmoria::service::quick_buttons
