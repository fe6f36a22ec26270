#include "todos/migrations.h"

namespace velmoria::service::todos {

// Lists (tags, week plan days) are JSON text the service writes itself;
// instants are milliseconds; calendar days are "YYYY-MM-DD" texts, which sort
// as dates. A subtask goes with its parent, blocks and day states with their
// todo.
std::vector<db::Migration> migrations() {
  return {
      {1, R"sql(
CREATE TABLE todo_inbox_categories (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  sort_order INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE INDEX todo_inbox_categories_user ON todo_inbox_categories(user_id, sort_order);
CREATE TABLE todos (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'pending'
    CHECK (status IN ('pending', 'in-progress', 'completed', 'cancelled')),
  progress INTEGER NOT NULL DEFAULT 0,
  priority INTEGER NOT NULL DEFAULT 3,
  is_important INTEGER NOT NULL DEFAULT 0,
  task_date TEXT,
  planned_start_time TEXT,
  planned_end_time TEXT,
  scheduled_time TEXT,
  estimated_time REAL NOT NULL DEFAULT 0,
  completed_at INTEGER,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  tags TEXT NOT NULL DEFAULT '[]',
  parent_id INTEGER REFERENCES todos(id) ON DELETE CASCADE,
  level INTEGER NOT NULL DEFAULT 0,
  sort_order INTEGER NOT NULL DEFAULT 0,
  is_pinned INTEGER NOT NULL DEFAULT 0,
  is_recurring INTEGER NOT NULL DEFAULT 0,
  repeat_type TEXT,
  repeat_days INTEGER NOT NULL DEFAULT 0,
  repeat_end_date TEXT,
  was_recurring INTEGER NOT NULL DEFAULT 0,
  series_start TEXT,
  stopped_on TEXT,
  note_color TEXT NOT NULL DEFAULT 'yellow',
  category_id INTEGER REFERENCES todo_inbox_categories(id) ON DELETE SET NULL,
  week_days TEXT,
  color TEXT
);
CREATE INDEX todos_user_day ON todos(user_id, task_date);
CREATE INDEX todos_user_series ON todos(user_id) WHERE is_recurring = 1 OR was_recurring = 1;
CREATE INDEX todos_parent ON todos(parent_id);
CREATE INDEX todos_user_completed ON todos(user_id, completed_at);
CREATE TABLE todo_occurrences (
  todo_id INTEGER NOT NULL REFERENCES todos(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL,
  day TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('in-progress', 'completed', 'cancelled')),
  completed_at INTEGER,
  PRIMARY KEY (todo_id, day)
);
CREATE INDEX todo_occurrences_user ON todo_occurrences(user_id, completed_at);
CREATE TABLE todo_schedule_blocks (
  id INTEGER PRIMARY KEY,
  todo_id INTEGER NOT NULL REFERENCES todos(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL,
  task_date TEXT NOT NULL,
  start_ms INTEGER NOT NULL,
  end_ms INTEGER NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX todo_schedule_blocks_user ON todo_schedule_blocks(user_id, start_ms);
CREATE INDEX todo_schedule_blocks_todo ON todo_schedule_blocks(todo_id);
)sql"},
      {2, R"sql(
CREATE INDEX todo_occurrences_completed ON todo_occurrences(todo_id, day)
  WHERE status = 'completed';
)sql"},
  };
}

}  // namespace velmoria::service::todos
