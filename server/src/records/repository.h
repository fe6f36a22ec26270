// Storage of time records. Every query is filtered by the owner, values are
// bound, and the only names placed into SQL come from the fixed lists below.
// Functions work on the connection given, so callers group writes in one
// transaction (a batch is all or nothing).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/record.h"

namespace velmoria::service::db {
class Connection;
struct Migration;
}  // namespace velmoria::service::db

namespace velmoria::service::records {

std::vector<db::Migration> migrations();

// A record ready for storage: list fields already serialised.
struct RecordRow {
  std::int64_t startMs = 0;
  std::int64_t endMs = 0;
  std::string content;
  std::string tagsJson = "[]";
  std::string hierarchicalJson = "[]";
  std::string tagPathsJson = "[]";  // the record's tag list, see recordTagList()
  std::string originalText;
  std::string imagesJson = "[]";
  int rating = 0;
  std::optional<std::int64_t> todoId;
  std::optional<std::string> importSource;
  std::optional<std::string> captureLocationJson;
};

enum class SortColumn { StartTime, EndTime, CreatedAt, UpdatedAt };

struct ListQuery {
  std::optional<std::int64_t> fromMs, toMs;  // both bounds included
  bool overlap = false;  // every record overlapping the range, not only those starting in it
  SortColumn sort = SortColumn::StartTime;
  bool descending = true;
  int limit = 100;
  std::int64_t offset = 0;
};

struct SearchQuery {
  std::optional<std::int64_t> todoId;
  std::optional<bool> hasTodo;
  std::optional<std::int64_t> fromMs, toMs;
  std::optional<std::string> tag;  // the path or any path below it
  std::optional<std::string> keyword;
  int limit = 500;
};

struct TagRowView {
  std::int64_t startMs;
  std::string_view tagPathsJson;
  std::string_view content;
  std::string_view originalText;
};

class RecordRepository {
 public:
  explicit RecordRepository(db::Connection& conn) : conn_(conn) {}

  std::int64_t insert(std::int64_t userId, const RecordRow& row, std::int64_t now);
  void update(std::int64_t userId, std::int64_t id, const RecordRow& row, std::int64_t now);
  std::optional<StoredRecord> find(std::int64_t userId, std::int64_t id);
  bool remove(std::int64_t userId, std::int64_t id);

  // The user's first record overlapping [startMs, endMs) other than `exceptId`.
  std::optional<StoredRecord> firstOverlap(std::int64_t userId, std::int64_t startMs,
                                           std::int64_t endMs, std::int64_t exceptId = 0);

  std::vector<StoredRecord> list(std::int64_t userId, const ListQuery& query);
  // The same records handed to `each` in order as they are read, valid during the call only;
  // how many there were.
  std::size_t visitList(std::int64_t userId, const ListQuery& query,
                        const std::function<void(const RecordView&)>& each);
  std::int64_t count(std::int64_t userId, const ListQuery& query);
  // Moves on with every change to the user's records (0 before the first).
  std::int64_t version(std::int64_t userId);
  std::vector<StoredRecord> search(std::int64_t userId, const SearchQuery& query);

  // Start and end of every record starting in [fromMs, toMs].
  std::vector<std::pair<std::int64_t, std::int64_t>> spans(std::int64_t userId, std::int64_t fromMs,
                                                           std::int64_t toMs);
  // Plain tag → number of records carrying it, over records starting in the range.
  std::map<std::string, std::int64_t> plainTagCounts(std::int64_t userId, std::int64_t fromMs,
                                                     std::int64_t toMs);
  // Starts before `beforeMs`, newest first, until `visit` returns false.
  void visitStartsDescending(std::int64_t userId, std::int64_t beforeMs,
                             const std::function<bool(std::int64_t)>& visit);
  // Records starting at or after `fromMs`, newest first, until `visit` returns false.
  void visitTagRows(std::int64_t userId, std::int64_t fromMs,
                    const std::function<bool(const TagRowView&)>& visit);
  // Per tag-list path: records carrying it and the latest start, over records
  // starting in [fromMs, toMs].
  struct TagTotal {
    std::string path;
    std::int64_t count = 0;
    std::int64_t lastStartMs = 0;
  };
  std::vector<TagTotal> tagTotals(std::int64_t userId, std::int64_t fromMs, std::int64_t toMs);
  // Records starting in the range whose tag list is empty.
  std::int64_t untaggedCount(std::int64_t userId, std::int64_t fromMs, std::int64_t toMs);

  // Rows whose stored tag texts contain `needle` (a JSON-escaped path).
  struct TagCarrierRow {
    std::int64_t id;
    std::string tagsJson, hierarchicalJson;
  };
  std::vector<TagCarrierRow> rowsMentioning(std::int64_t userId, std::string_view needle);
  void setTags(std::int64_t userId, std::int64_t id, std::string_view tagsJson,
               std::string_view hierarchicalJson, std::string_view tagPathsJson, std::int64_t now);
  // The longest record the user has, which bounds overlap searches: every
  // writer of records rows (insert above, or an account import) widens it.
  void widenSpan(std::int64_t userId, std::int64_t span);

 private:
  std::int64_t longestSpan(std::int64_t userId);
  db::Connection& conn_;
};

// Whether a todo id is one of the user's todos (false while there are none).
bool ownsTodo(db::Connection& conn, std::int64_t userId, std::int64_t todoId);

}  // namespace velmoria::service::records
