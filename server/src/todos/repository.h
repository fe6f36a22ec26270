// Storage of todos, their per-day series states, schedule blocks and inbox
// categories. Every query is filtered by the user given at construction, so
// an id of another account reads as absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "todos/todo.h"

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::todos {

struct ScheduleBlock {
  std::int64_t id = 0;
  std::int64_t todoId = 0;
  std::string taskDate;
  std::int64_t startMs = 0;
  std::int64_t endMs = 0;
};

struct InboxCategory {
  std::int64_t id = 0;
  std::string name;
};

// Filters of the search; absent members do not filter.
struct SearchFilter {
  std::optional<std::string> text;
  std::optional<std::string> statuses;  // ",pending,completed," (bound, matched with instr)
  std::optional<bool> isImportant;      // with `urgent`: a quadrant
  std::optional<bool> urgent;           // priority 1 versus any other
  std::optional<std::string> dateFrom;  // task days, inclusive
  std::optional<std::string> dateTo;
};

// One completed item found by completion time: a plain todo (no day) or one
// completed day of a series.
struct CompletionHit {
  std::int64_t todoId = 0;
  std::optional<std::string> day;
  std::optional<std::int64_t> completedAt;
};

struct TagSample {
  std::string text;
  std::string tagsJson;
  std::int64_t at = 0;
};

class TodoRepository {
 public:
  TodoRepository(db::Connection& conn, std::int64_t userId);

  std::optional<Todo> find(std::int64_t id);
  std::vector<Todo> all();
  std::vector<Todo> inbox();
  // Todos placed on days in [from, to] that are not active series.
  std::vector<Todo> placedBetween(std::string_view from, std::string_view to);
  // Active and stopped series.
  std::vector<Todo> series();
  std::vector<Todo> byIds(const std::vector<std::int64_t>& ids);
  std::vector<Todo> search(const SearchFilter& filter, std::optional<int> limit);

  std::int64_t insert(const Todo& todo);
  void update(const Todo& todo);
  bool remove(std::int64_t id);
  std::vector<std::int64_t> childIds(std::int64_t id);
  bool categoryExists(std::int64_t categoryId);

  OccurrenceMap occurrencesOf(const std::vector<std::int64_t>& todoIds);
  // Only the day states inside [from, to]: what a day or week list needs.
  OccurrenceMap occurrencesBetween(const std::vector<std::int64_t>& todoIds, DayNumber from,
                                   DayNumber to);
  LastCompletedMap lastCompletedDays(const std::vector<std::int64_t>& todoIds);
  void putOccurrence(std::int64_t todoId, const Occurrence& occurrence);
  void removeOccurrence(std::int64_t todoId, DayNumber day);
  void removeOccurrencesFrom(std::int64_t todoId, DayNumber day);

  // Moves the todos to the day (null = the inbox); returns how many moved.
  int moveToDay(const std::vector<std::int64_t>& ids, const std::optional<std::string>& day);
  void setPlannedSpan(std::int64_t id, const std::string& start, const std::string& end);
  // Open todos placed before `day` that are not part of a series.
  std::vector<Todo> openBefore(std::string_view day);

  std::int64_t completionCount(const SearchFilter& filter, std::optional<std::int64_t> fromMs,
                               std::optional<std::int64_t> toMs);
  std::vector<CompletionHit> completionPage(const SearchFilter& filter,
                                            std::optional<std::int64_t> fromMs,
                                            std::optional<std::int64_t> toMs, int offset,
                                            int count);

  std::vector<ScheduleBlock> blocks();
  std::optional<ScheduleBlock> block(std::int64_t todoId, std::int64_t blockId);
  std::int64_t insertBlock(const ScheduleBlock& block);
  void updateBlock(const ScheduleBlock& block);
  bool removeBlock(std::int64_t todoId, std::int64_t blockId);

  std::vector<InboxCategory> categories();
  std::int64_t insertCategory(std::string_view name);
  bool renameCategory(std::int64_t id, std::string_view name);
  bool removeCategory(std::int64_t id);

  // The most recent todos that were given tags: what the user wrote and how
  // they tagged it. For the tag memory of suggestions (served with records).
  std::vector<TagSample> tagSamples(int limit);

 private:
  std::vector<Todo> select(std::string_view where, const std::vector<std::string>& texts);
  db::Connection& conn_;
  std::int64_t userId_;
};

}  // namespace velmoria::service::todos
