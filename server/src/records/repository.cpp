/*
 * Stores and queries time records in SQL, with each statement on them bound to one user. Writes go
 * through insert, update and setTags; the first two also widen the user's longest span, which
 * overlap queries use to limit how far back they look. Triggers in the database advance the user's
 * version on each changed row, so writers need not do it themselves. List, visit and count queries
 * share rangeWhere and so select the same rows for the same range. Tag queries expand the JSON
 * list columns with json_each.
 */
#include "records/repository.h"

#include <variant>

#include "db/database.h"
#include "db/migrations.h"

namespace velmoria::service::records {

// Step 2 carries a second text in PostgreSQL's dialect, where a trigger has to call a function;
// both forms must advance the same users. An update advances the old and the new owner, so an
// ordinary edit adds 2, which is fine because versions are compared only for equality.
// records_version has no foreign key to users, so the delete trigger can still write its row while
// a user's records go by cascade.
std::vector<db::Migration> migrations() {
  return {
      {1, R"sql(
CREATE TABLE records (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  start_time INTEGER NOT NULL,
  end_time INTEGER NOT NULL,
  content TEXT NOT NULL DEFAULT '',
  tags TEXT NOT NULL DEFAULT '[]',
  hierarchical_tags TEXT NOT NULL DEFAULT '[]',
  tag_paths TEXT NOT NULL DEFAULT '[]',
  original_text TEXT NOT NULL DEFAULT '',
  images TEXT NOT NULL DEFAULT '[]',
  rating INTEGER NOT NULL DEFAULT 0,
  todo_id INTEGER,
  import_source TEXT,
  capture_location TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  CHECK (end_time > start_time)
);
CREATE INDEX records_user_start ON records(user_id, start_time);
CREATE INDEX records_user_end ON records(user_id, end_time);
CREATE INDEX records_user_todo ON records(user_id, todo_id) WHERE todo_id IS NOT NULL;
-- The longest record a user has ever stored: an overlap search then scans
-- only starts within that distance before the range, not the whole history.
CREATE TABLE records_span (
  user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  longest INTEGER NOT NULL
);
)sql"},
      // A number per user that every change to that user's records moves on,
      // whoever writes: kept list replies are checked against it.
      {2, R"sql(
CREATE TABLE records_version (
  user_id INTEGER PRIMARY KEY,
  version INTEGER NOT NULL
);
CREATE TRIGGER records_version_insert AFTER INSERT ON records BEGIN
  INSERT INTO records_version (user_id, version) VALUES (NEW.user_id, 1)
    ON CONFLICT (user_id) DO UPDATE SET version = records_version.version + 1;
END;
CREATE TRIGGER records_version_update AFTER UPDATE ON records BEGIN
  INSERT INTO records_version (user_id, version) VALUES (OLD.user_id, 1)
    ON CONFLICT (user_id) DO UPDATE SET version = records_version.version + 1;
  INSERT INTO records_version (user_id, version) VALUES (NEW.user_id, 1)
    ON CONFLICT (user_id) DO UPDATE SET version = records_version.version + 1;
END;
CREATE TRIGGER records_version_delete AFTER DELETE ON records BEGIN
  INSERT INTO records_version (user_id, version) VALUES (OLD.user_id, 1)
    ON CONFLICT (user_id) DO UPDATE SET version = records_version.version + 1;
END;
)sql",
       R"sql(
CREATE TABLE records_version (
  user_id BIGINT PRIMARY KEY,
  version BIGINT NOT NULL
);
CREATE FUNCTION records_version_bump() RETURNS trigger LANGUAGE plpgsql AS $bump$
BEGIN
  IF TG_OP <> 'INSERT' THEN
    INSERT INTO records_version (user_id, version) VALUES (OLD.user_id, 1)
      ON CONFLICT (user_id) DO UPDATE SET version = records_version.version + 1;
  END IF;
  IF TG_OP <> 'DELETE' THEN
    INSERT INTO records_version (user_id, version) VALUES (NEW.user_id, 1)
      ON CONFLICT (user_id) DO UPDATE SET version = records_version.version + 1;
  END IF;
  RETURN NULL;
END
$bump$;
CREATE TRIGGER records_version_bump AFTER INSERT OR UPDATE OR DELETE ON records
  FOR EACH ROW EXECUTE FUNCTION records_version_bump();
)sql"},
  };
}

namespace {

// readRecord and viewRecord read these by position, 0 to 14, so a change of order or number has to
// be made in all three places. tag_paths is left out because StoredRecord has no field for it.
constexpr const char* kColumns =
    "id, user_id, start_time, end_time, content, tags, hierarchical_tags, original_text, images, "
    "rating, todo_id, import_source, capture_location, created_at, updated_at";

// Copies the texts, so the result stays valid after the statement moves on or ends.
StoredRecord readRecord(db::Statement& s) {
  StoredRecord r;
  r.id = s.int64(0);
  r.userId = s.int64(1);
  r.startMs = s.int64(2);
  r.endMs = s.int64(3);
  r.content = s.text(4);
  r.tagsJson = s.text(5);
  r.hierarchicalJson = s.text(6);
  r.originalText = s.text(7);
  r.imagesJson = s.text(8);
  r.rating = static_cast<int>(s.int64(9));
  r.todoId = s.optionalInt64(10);
  r.importSource = s.optionalText(11);
  r.captureLocationJson = s.optionalText(12);
  r.createdAt = s.int64(13);
  r.updatedAt = s.int64(14);
  return r;
}

// Same positions as readRecord, but the texts point into the current row: they are good only until
// the next step, which suits visitList and not a collected list.
RecordView viewRecord(db::Statement& s) {
  RecordView r;
  r.id = s.int64(0);
  r.userId = s.int64(1);
  r.startMs = s.int64(2);
  r.endMs = s.int64(3);
  r.content = s.textView(4);
  r.tagsJson = s.textView(5);
  r.hierarchicalJson = s.textView(6);
  r.originalText = s.textView(7);
  r.imagesJson = s.textView(8);
  r.rating = static_cast<int>(s.int64(9));
  r.todoId = s.optionalInt64(10);
  r.importSource = s.optionalTextView(11);
  r.captureLocationJson = s.optionalTextView(12);
  r.createdAt = s.int64(13);
  r.updatedAt = s.int64(14);
  return r;
}

// SQL assembled from fixed fragments only, with its values bound in order.
struct Query {
  // Holds one `?` per entry of `args`, in the same order; prepare matches them by position.
  std::string sql;
  std::vector<std::variant<std::int64_t, std::string>> args;
  // The fragment must contain exactly one `?`. It is appended as it stands, which is why LIMIT and
  // OFFSET are added through here as well.
  Query& where(std::string_view fragment, std::int64_t value) {
    sql += fragment;
    args.emplace_back(value);
    return *this;
  }
  db::Statement prepare(db::Connection& conn) const {
    auto s = conn.prepare(sql);
    int index = 0;
    for (const auto& arg : args) {
      // Incremented before use because SQL parameters are numbered from 1.
      ++index;
      if (const auto* n = std::get_if<std::int64_t>(&arg)) {
        s.bind(index, *n);
      } else {
        s.bind(index, std::get<std::string>(arg));
      }
    }
    return s;
  }
};

// Turns the enum into a fixed column name, since a column cannot be a bound value. StartTime
// leaves the switch for the shared return, which also serves a value outside the enum; with no
// default label, compilers can warn about a new enumerator.
const char* sortColumn(SortColumn column) {
  switch (column) {
    case SortColumn::EndTime: return "end_time";
    case SortColumn::CreatedAt: return "created_at";
    case SortColumn::UpdatedAt: return "updated_at";
    case SortColumn::StartTime: break;
  }
  return "start_time";
}

}  // namespace

std::int64_t RecordRepository::insert(std::int64_t userId, const RecordRow& row, std::int64_t now) {
  auto s = conn_.prepare(
      "INSERT INTO records (user_id, start_time, end_time, content, tags, hierarchical_tags, "
      "tag_paths, original_text, images, rating, todo_id, import_source, capture_location, "
      "created_at, updated_at) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) RETURNING id");
  // Must follow the column list above. `now` is bound twice, so a new record has equal creation
  // and update times.
  s.bindAll(userId, row.startMs, row.endMs, row.content, row.tagsJson, row.hierarchicalJson,
            row.tagPathsJson, row.originalText, row.imagesJson, row.rating, row.todoId,
            row.importSource, row.captureLocationJson, now, now);
  auto id = s.returnedId();
  // Needed for overlap searches: a record longer than the remembered span could start before the
  // scanned window and be missed.
  widenSpan(userId, row.endMs - row.startMs);
  return id;
}

// Replaces every column a client can set, so `row` must be complete; created_at stays. If the id
// does not exist or belongs to another user, nothing changes and the caller is not told.
void RecordRepository::update(std::int64_t userId, std::int64_t id, const RecordRow& row,
                              std::int64_t now) {
  auto s = conn_.prepare(
      "UPDATE records SET start_time = ?, end_time = ?, content = ?, tags = ?, "
      "hierarchical_tags = ?, tag_paths = ?, original_text = ?, images = ?, rating = ?, "
      "todo_id = ?, import_source = ?, capture_location = ?, updated_at = ? "
      "WHERE id = ? AND user_id = ?");
  s.bindAll(row.startMs, row.endMs, row.content, row.tagsJson, row.hierarchicalJson, row.tagPathsJson,
            row.originalText, row.imagesJson, row.rating, row.todoId, row.importSource,
            row.captureLocationJson, now, id, userId);
  s.run();
  // Runs even if no row matched. A span that is too large only makes later overlap searches scan
  // more rows.
  widenSpan(userId, row.endMs - row.startMs);
}

std::optional<StoredRecord> RecordRepository::find(std::int64_t userId, std::int64_t id) {
  auto s = conn_.prepare(std::string("SELECT ") + kColumns +
                         " FROM records WHERE id = ? AND user_id = ?");
  s.bindAll(id, userId);
  // Another user's record looks the same as a missing one.
  if (!s.step()) return std::nullopt;
  return readRecord(s);
}

bool RecordRepository::remove(std::int64_t userId, std::int64_t id) {
  auto s = conn_.prepare("DELETE FROM records WHERE id = ? AND user_id = ?");
  s.bindAll(id, userId);
  s.run();
  // Read directly after run, before another statement can replace the count. The longest span is
  // not lowered when a record goes.
  return conn_.changes() > 0;
}

// An upper bound rather than the current maximum, since it is not lowered when records are
// shortened or removed. Without a row it is 0.
std::int64_t RecordRepository::longestSpan(std::int64_t userId) {
  auto s = conn_.prepare("SELECT longest FROM records_span WHERE user_id = ?");
  s.bindAll(userId);
  return s.step() ? s.int64(0) : 0;
}

// Keeps the larger value: with 3600000 stored, 1800000 changes nothing and 7200000 replaces it.
// Lowering it would need a look at all the user's records, and a value too small would hide
// overlaps.
void RecordRepository::widenSpan(std::int64_t userId, std::int64_t span) {
  auto s = conn_.prepare(
      "INSERT INTO records_span (user_id, longest) VALUES (?, ?) "
      "ON CONFLICT(user_id) DO UPDATE SET longest = CASE WHEN excluded.longest > records_span.longest"
      " THEN excluded.longest ELSE records_span.longest END");
  s.bindAll(userId, span);
  s.run();
}

// Records that merely touch do not overlap: one from 09:00 to 10:00 is no hit for 10:00 to 11:00,
// because its end is not after the start asked for. The lower bound on start_time loses nothing,
// as a record ending after startMs cannot have started more than the longest span before it.
// exceptId leaves out one row, such as the record being edited.
std::optional<StoredRecord> RecordRepository::firstOverlap(std::int64_t userId, std::int64_t startMs,
                                                           std::int64_t endMs, std::int64_t exceptId) {
  auto s = conn_.prepare(std::string("SELECT ") + kColumns +
                         " FROM records WHERE user_id = ?1 AND start_time < ?3 "
                         "AND start_time >= ?2 - ?4 AND end_time > ?2 AND id <> ?5 "
                         "ORDER BY start_time LIMIT 1");
  // The order gives ?1 to ?5; ?2 is used twice in the text but bound once.
  s.bindAll(userId, startMs, endMs, longestSpan(userId), exceptId);
  if (!s.step()) return std::nullopt;
  return readRecord(s);
}

namespace {

// Without overlap, the start alone decides and both bounds are inclusive. With overlap and a
// longest span of 8 hours, a range from 00:00 looks at starts from 16:00 the day before, so a
// record from 22:00 to 06:00 is found. Unlike firstOverlap, a record starting exactly at toMs
// counts. `longest` is ignored when overlap is off.
Query rangeWhere(std::int64_t userId, const ListQuery& q, std::int64_t longest) {
  Query query;
  query.where(" WHERE user_id = ?", userId);
  if (q.overlap) {
    // A record overlaps when it ends after the start and starts by the end.
    if (q.fromMs) query.where(" AND end_time > ?", *q.fromMs).where(" AND start_time >= ?", *q.fromMs - longest);
    if (q.toMs) query.where(" AND start_time <= ?", *q.toMs);
  } else {
    if (q.fromMs) query.where(" AND start_time >= ?", *q.fromMs);
    if (q.toMs) query.where(" AND start_time <= ?", *q.toMs);
  }
  return query;
}

}  // namespace

static Query listQuery(const Query& where, const ListQuery& q) {
  Query query;
  query.sql = std::string("SELECT ") + kColumns + " FROM records" + where.sql;
  // The range values come first because their placeholders do; limit and offset are appended after
  // them.
  query.args = where.args;
  const char* order = q.descending ? " DESC" : " ASC";
  // The id breaks ties in the same direction. Without it, records with equal sort values could
  // change places between pages and be repeated or skipped.
  query.sql += std::string(" ORDER BY ") + sortColumn(q.sort) + order + ", id" + order;
  query.where(" LIMIT ?", q.limit).where(" OFFSET ?", q.offset);
  return query;
}

std::vector<StoredRecord> RecordRepository::list(std::int64_t userId, const ListQuery& q) {
  auto s = listQuery(rangeWhere(userId, q, q.overlap ? longestSpan(userId) : 0), q).prepare(conn_);
  std::vector<StoredRecord> out;
  // Reserves for a full page, so the limit must not be negative: the cast would turn it into a
  // huge size.
  out.reserve(static_cast<std::size_t>(q.limit));
  while (s.step()) out.push_back(readRecord(s));
  return out;
}

// Runs the same query as list but holds one row at a time. The view passed to `each` is valid only
// during that call, so whatever has to last must be copied there.
std::size_t RecordRepository::visitList(std::int64_t userId, const ListQuery& q,
                                        const std::function<void(const RecordView&)>& each) {
  auto s = listQuery(rangeWhere(userId, q, q.overlap ? longestSpan(userId) : 0), q).prepare(conn_);
  std::size_t seen = 0;
  while (s.step()) {
    each(viewRecord(s));
    ++seen;
  }
  return seen;
}

// Zero until the user's first change. When a reply is to be kept, read this before the rows: a
// write in between then leaves the reply under an older version, where it is not found again,
// instead of old rows under the new one.
std::int64_t RecordRepository::version(std::int64_t userId) {
  auto s = conn_.prepare("SELECT version FROM records_version WHERE user_id = ?");
  s.bindAll(userId);
  return s.step() ? s.int64(0) : 0;
}

std::int64_t RecordRepository::count(std::int64_t userId, const ListQuery& q) {
  auto query = rangeWhere(userId, q, q.overlap ? longestSpan(userId) : 0);
  // The SELECT goes in front of the finished condition and adds no placeholder, so the bound
  // values still line up. Limit and offset are not applied, which gives the total across pages.
  query.sql = "SELECT count(*) FROM records" + query.sql;
  auto s = query.prepare(conn_);
  return s.step() ? s.int64(0) : 0;
}

// Given filters are joined with AND, and absent ones add nothing. Each branch has to append its
// text and its values together to keep placeholders and `args` in step.
std::vector<StoredRecord> RecordRepository::search(std::int64_t userId, const SearchQuery& q) {
  Query query;
  query.sql = std::string("SELECT ") + kColumns + " FROM records";
  query.where(" WHERE user_id = ?", userId);
  if (q.todoId) query.where(" AND todo_id = ?", *q.todoId);
  if (q.hasTodo) query.sql += *q.hasTodo ? " AND todo_id IS NOT NULL" : " AND todo_id IS NULL";
  if (q.fromMs) query.where(" AND start_time >= ?", *q.fromMs);
  if (q.toMs) query.where(" AND start_time <= ?", *q.toMs);
  if (q.tag) {
    // Matches the path itself or anything below it. For "工作", the first 2 + 1 characters must
    // equal "工作/", so "工作/会议" matches and "工作坊" does not. Comparing with substr instead of LIKE
    // keeps % and _ in a tag literal. The tag fills three placeholders.
    query.sql +=
        " AND EXISTS (SELECT 1 FROM json_each(records.tag_paths) j WHERE j.value = ? "
        "OR substr(j.value, 1, length(?) + 1) = ? || '/')";
    query.args.insert(query.args.end(), {*q.tag, *q.tag, *q.tag});
  }
  if (q.keyword) {
    // A plain substring test, so the keyword has no wildcards.
    query.sql += " AND (instr(content, ?) > 0 OR instr(original_text, ?) > 0)";
    query.args.insert(query.args.end(), {*q.keyword, *q.keyword});
  }
  query.sql += " ORDER BY start_time DESC, id DESC";
  query.where(" LIMIT ?", q.limit);
  auto s = query.prepare(conn_);
  std::vector<StoredRecord> out;
  while (s.step()) out.push_back(readRecord(s));
  return out;
}

// The start alone decides, with both bounds inclusive; a record that began before fromMs and runs
// into the range is left out. No order is promised.
std::vector<std::pair<std::int64_t, std::int64_t>> RecordRepository::spans(std::int64_t userId,
                                                                          std::int64_t fromMs,
                                                                          std::int64_t toMs) {
  auto s = conn_.prepare(
      "SELECT start_time, end_time FROM records WHERE user_id = ? AND start_time BETWEEN ? AND ?");
  s.bindAll(userId, fromMs, toMs);
  std::vector<std::pair<std::int64_t, std::int64_t>> out;
  while (s.step()) out.emplace_back(s.int64(0), s.int64(1));
  return out;
}

// Counts the `tags` column and not tag_paths, so hierarchical paths are absent from the result. A
// record with two tags adds one to each, and one with an empty list adds nothing.
std::map<std::string, std::int64_t> RecordRepository::plainTagCounts(std::int64_t userId,
                                                                     std::int64_t fromMs,
                                                                     std::int64_t toMs) {
  auto s = conn_.prepare(
      "SELECT j.value, count(*) FROM records r, json_each(r.tags) j "
      "WHERE r.user_id = ? AND r.start_time BETWEEN ? AND ? GROUP BY j.value");
  s.bindAll(userId, fromMs, toMs);
  std::map<std::string, std::int64_t> out;
  while (s.step()) out[s.text(0)] = s.int64(1);
  return out;
}

// Walks back from just before beforeMs until the visitor returns false. Rows are fetched one by
// one, so a visitor that stops early spares reading the rest of the history.
void RecordRepository::visitStartsDescending(std::int64_t userId, std::int64_t beforeMs,
                                             const std::function<bool(std::int64_t)>& visit) {
  auto s = conn_.prepare(
      "SELECT start_time FROM records WHERE user_id = ? AND start_time < ? ORDER BY start_time DESC");
  s.bindAll(userId, beforeMs);
  while (s.step()) {
    if (!visit(s.int64(0))) break;
  }
}

void RecordRepository::visitTagRows(std::int64_t userId, std::int64_t fromMs,
                                    const std::function<bool(const TagRowView&)>& visit) {
  auto s = conn_.prepare(
      "SELECT start_time, tag_paths, content, original_text FROM records "
      "WHERE user_id = ? AND start_time >= ? ORDER BY start_time DESC, id DESC");
  s.bindAll(userId, fromMs);
  while (s.step()) {
    // The locals own the texts while `visit` runs; anything in the row that refers to them ends
    // with this pass of the loop. Returning false stops the walk.
    auto paths = s.text(1), content = s.text(2), original = s.text(3);
    if (!visit({s.int64(0), paths, content, original})) break;
  }
}

// Counts full paths as stored: a record tagged "工作/会议" adds to that path and not to "工作", so
// totals for a parent level have to be summed by the caller. The third value is the latest start
// in the range, meaning the tag's last use there.
std::vector<RecordRepository::TagTotal> RecordRepository::tagTotals(std::int64_t userId,
                                                                   std::int64_t fromMs,
                                                                   std::int64_t toMs) {
  auto s = conn_.prepare(
      "SELECT j.value, count(*), max(r.start_time) FROM records r, json_each(r.tag_paths) j "
      "WHERE r.user_id = ? AND r.start_time BETWEEN ? AND ? GROUP BY j.value");
  s.bindAll(userId, fromMs, toMs);
  std::vector<TagTotal> out;
  while (s.step()) out.push_back({s.text(0), s.int64(1), s.int64(2)});
  return out;
}

std::int64_t RecordRepository::untaggedCount(std::int64_t userId, std::int64_t fromMs,
                                             std::int64_t toMs) {
  // Compares text and does not parse: '[]' is both the column default and what textListJson writes
  // for an empty list. Any other spelling of an empty list would count as tagged.
  auto s = conn_.prepare(
      "SELECT count(*) FROM records WHERE user_id = ? AND start_time BETWEEN ? AND ? "
      "AND tag_paths = '[]'");
  s.bindAll(userId, fromMs, toMs);
  return s.step() ? s.int64(0) : 0;
}

// A rough first selection on the stored JSON text. The needle should come from jsonEscaped, or a
// path containing quotes or backslashes is not found. Since it is a substring test, "工作" also
// brings rows with "工作坊", and the caller has to compare the parsed paths before changing anything.
std::vector<RecordRepository::TagCarrierRow> RecordRepository::rowsMentioning(std::int64_t userId,
                                                                              std::string_view needle) {
  auto s = conn_.prepare(
      "SELECT id, tags, hierarchical_tags FROM records WHERE user_id = ?1 "
      "AND (instr(tags, ?2) > 0 OR instr(hierarchical_tags, ?2) > 0)");
  s.bindAll(userId, needle);
  std::vector<TagCarrierRow> out;
  while (s.step()) out.push_back({s.int64(0), s.text(1), s.text(2)});
  return out;
}

// Writes the three tag columns together because tag_paths derives from the other two; updating one
// alone would make search and totals disagree with the record. The times do not change, so the
// span needs no widening, and the update trigger still advances the version.
void RecordRepository::setTags(std::int64_t userId, std::int64_t id, std::string_view tagsJson,
                               std::string_view hierarchicalJson, std::string_view tagPathsJson,
                               std::int64_t now) {
  auto s = conn_.prepare(
      "UPDATE records SET tags = ?, hierarchical_tags = ?, tag_paths = ?, updated_at = ? "
      "WHERE id = ? AND user_id = ?");
  s.bindAll(tagsJson, hierarchicalJson, tagPathsJson, now, id, userId);
  s.run();
}

bool ownsTodo(db::Connection& conn, std::int64_t userId, std::int64_t todoId) {
  if (!db::tableExists(conn, "todos")) return false;
  auto s = conn.prepare("SELECT 1 FROM todos WHERE id = ? AND user_id = ?");
  s.bindAll(todoId, userId);
  return s.step();
}

}  // namespace velmoria::service::records
