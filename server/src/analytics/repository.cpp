#include "analytics/repository.h"

#include "db/database.h"
#include "db/migrations.h"

namespace velmoria::service::analytics {

// Nothing here makes a period unique: several reports for the same dates can stand side by side,
// and `findReport` picks the newest. The index fits `recentReports`, which filters by user and
// sorts by creation time.
std::vector<db::Migration> migrations() {
  return {
      {1, R"sql(
CREATE TABLE analytics_reports (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  analysis_type TEXT NOT NULL,
  time_range TEXT NOT NULL,
  start_date TEXT NOT NULL,
  end_date TEXT NOT NULL,
  fingerprint TEXT NOT NULL,
  report TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX analytics_reports_user ON analytics_reports(user_id, created_at);
)sql"},
  };
}

// Writes [from, to, offset] triples, so one bound parameter carries however many segments there
// are, for example "[[0,3600000,28800000]]". No segments give "[]", which matches no row. The
// queries take the start as inclusive and the end as exclusive; segments must not overlap, or a
// row in both would be counted twice.
std::string ZonedRange::segmentsJson() const {
  std::string out = "[";
  for (const auto& s : segments) {
    if (out.size() > 1) out += ',';
    out += '[' + std::to_string(s.fromMs) + ',' + std::to_string(s.toMs) + ',' +
           std::to_string(s.offsetMs) + ']';
  }
  return out + "]";
}

namespace {

// The user's records starting in the range, each with its start and end moved
// to local wall-clock milliseconds. Parameters: ?1 segments, ?2 user.
constexpr const char* kLocalRecords = R"sql(
WITH seg AS (
  SELECT CAST(json_extract(value, '$[0]') AS BIGINT) AS f,
         CAST(json_extract(value, '$[1]') AS BIGINT) AS t,
         CAST(json_extract(value, '$[2]') AS BIGINT) AS o
  FROM json_each(?1)
), lr AS (
  SELECT r.start_time + seg.o AS ls, r.end_time + seg.o AS le, r.end_time - r.start_time AS dur,
         COALESCE(json_extract(r.tag_paths, '$[0]'), '') AS path,
         r.rating AS rating, r.todo_id AS todo_id, r.tag_paths AS tag_paths
  FROM seg JOIN records r ON r.user_id = ?2 AND r.start_time >= seg.f AND r.start_time < seg.t
)
)sql";

// Keeps the records under a tag path (?3): the path itself or any path below it.
constexpr const char* kUnderPath =
    " WHERE (?3 = '' OR path = ?3 OR substr(path, 1, length(?3) + 1) = ?3 || '/')";

}  // namespace

// Puts a record's full duration on the local day it starts: 23:00 to 01:00 counts two hours there
// and none on the next day, unlike `periodSums`, which cuts at midnight. A record counts under its
// first tag path, or under "" without one. The flags stay empty here.
std::vector<DayPathSum> AnalyticsRepository::dayPathSums(
    std::int64_t userId, const ZonedRange& range, const std::optional<std::string>& pathPrefix) {
  auto s =
      conn_.prepare(std::string(kLocalRecords) +
                    "SELECT ls / 86400000 AS d, path, CAST(SUM(dur) AS BIGINT), COUNT(*) FROM lr" +
                    kUnderPath + " GROUP BY ls / 86400000, path");
  // No prefix is bound as "", which keeps every path. The prefix "work" keeps "work" and
  // "work/plan" but not "workshop", because the comparison includes the slash.
  s.bindAll(range.segmentsJson(), userId, pathPrefix.value_or(""));
  std::vector<DayPathSum> out;
  while (s.step())
    out.push_back({s.int64(0), s.text(1), s.int64(2), s.int64(3), {}});
  return out;
}

// Adds field by field, so a new counter has to be added here as well or it is lost whenever sums
// are merged.
RecordFlags& RecordFlags::operator+=(const RecordFlags& o) {
  records += o.records;
  rated += o.rated;
  ratingSum += o.ratingSum;
  linked += o.linked;
  untagged += o.untagged;
  deep += o.deep;
  focus += o.focus;
  medium += o.medium;
  shortish += o.shortish;
  fragment += o.fragment;
  return *this;
}

namespace {

// Hour k of a record is local hour (ls / 1 h) + k; a numbers list long
// enough for the longest record the user has stored splits every record.
std::string hourNumbers(db::Connection& conn, std::int64_t userId) {
  // Without a stored span this stays 0 and the list is [0,1].
  std::int64_t longest = 0;
  auto q = conn.prepare("SELECT longest FROM records_span WHERE user_id = ?");
  q.bindAll(userId);
  if (q.step()) longest = q.int64(0);
  // One more for the started hour and one for a start in mid-hour. A 90-minute record from 10:45
  // to 12:15 touches the hours 10, 11 and 12: 90 minutes hold one full hour, plus 2 gives the
  // three numbers 0, 1 and 2.
  std::int64_t hours = longest / 3600000 + 2;
  std::string numbers = "[";
  for (std::int64_t k = 0; k < hours; ++k)
    numbers += (k ? "," : "") + std::to_string(k);
  return numbers + "]";
}

// Local hour and the milliseconds of `src` (ls, le) in it, for every hour a
// record covers; `n` is the numbers list.
constexpr const char* kHourSplit = R"sql(
SELECT src.ls / 3600000 + n.k AS h,
       CAST(SUM((CASE WHEN src.le < (src.ls / 3600000 + n.k + 1) * 3600000 THEN src.le
                      ELSE (src.ls / 3600000 + n.k + 1) * 3600000 END)
              - (CASE WHEN src.ls > (src.ls / 3600000 + n.k) * 3600000 THEN src.ls
                      ELSE (src.ls / 3600000 + n.k) * 3600000 END)) AS BIGINT) AS ms
FROM src JOIN n ON n.k <= (src.le - 1) / 3600000 - src.ls / 3600000
)sql";

}  // namespace

// Returns the milliseconds spent in each local hour, numbered from the epoch rather than from
// midnight. A record from 10:45 to 12:15 adds 15, 60 and 15 minutes to three hours. Since only the
// start must lie in the range, a record running past its end also yields hours beyond it.
std::vector<HourSum> AnalyticsRepository::hourSums(std::int64_t userId, const ZonedRange& range,
                                                   const std::optional<std::string>& pathPrefix) {
  // `kHourSplit` reads from tables named `src` and `n`, so both are defined before it is appended,
  // and the grouping repeats its hour expression.
  auto s = conn_.prepare(std::string(kLocalRecords) +
                         ", n AS (SELECT CAST(value AS BIGINT) AS k FROM json_each(?4)), src AS "
                         "(SELECT ls, le FROM lr" +
                         kUnderPath + ")" + kHourSplit + " GROUP BY src.ls / 3600000 + n.k");
  s.bindAll(range.segmentsJson(), userId, pathPrefix.value_or(""), hourNumbers(conn_, userId));
  std::vector<HourSum> out;
  while (s.step())
    out.push_back({s.int64(0), s.int64(1)});
  return out;
}

// The splits depend on this value being no smaller than the longest record in the range: pieces
// beyond the number lists find no partner in the join and their time would be missing from the
// sums.
std::int64_t AnalyticsRepository::longestRecordMs(std::int64_t userId) {
  auto q = conn_.prepare("SELECT longest FROM records_span WHERE user_id = ?");
  q.bindAll(userId);
  return q.step() ? q.int64(0) : 0;
}

namespace {

// Every record of `src` cut at local midnight: one piece per local day it
// covers, with the milliseconds of that day (`pms`); `head` marks the piece
// of the start day, which alone counts the record itself. `dn` is a numbers
// list as long as the longest record has days.
constexpr const char* kDaySplit = R"sql(
SELECT src.ls / 86400000 + dn.k AS d, src.path AS path, src.rating AS rating,
       src.todo_id AS todo_id, src.untagged AS untagged, src.dur AS dur,
       CASE WHEN dn.k = 0 THEN 1 ELSE 0 END AS head,
       (CASE WHEN src.le < (src.ls / 86400000 + dn.k + 1) * 86400000 THEN src.le
             ELSE (src.ls / 86400000 + dn.k + 1) * 86400000 END)
       - (CASE WHEN src.ls > (src.ls / 86400000 + dn.k) * 86400000 THEN src.ls
               ELSE (src.ls / 86400000 + dn.k) * 86400000 END) AS pms
FROM src JOIN dn ON dn.k = 0 OR dn.k <= (src.le - 1) / 86400000 - src.ls / 86400000
)sql";

// The 2 covers the start day and a crossed midnight. A record from 23:00 to 01:00 has no full day
// yet needs the numbers 0 and 1; 25 hours from 23:30 touch three days and get 0, 1 and 2.
std::string dayNumbers(std::int64_t longestMs) {
  std::string numbers = "[";
  for (std::int64_t k = 0; k < longestMs / 86400000 + 2; ++k)
    numbers += (k ? "," : "") + std::to_string(k);
  return numbers + "]";
}

}  // namespace

// `hoursFromDay` is a local day number and limits the hour sums alone: records ending at or before
// that day's midnight are left out, while one that crosses it still brings its earlier hours. A
// record of no length counts as a record on its start day with 0 ms, because the day split always
// keeps piece 0.
PeriodSums AnalyticsRepository::periodSums(std::int64_t userId, const ZonedRange& range,
                                           std::int64_t hoursFromDay) {
  // The range's records are read once into `src`; both sums read that copy.
  // Rows of kind 0 are day and path sums, rows of kind 1 hour sums. Minutes
  // go to the local day they were spent on; a record and its flags count once,
  // on the day it starts.
  auto sql = std::string(kLocalRecords) + R"sql(, src AS MATERIALIZED (
  SELECT ls, le, dur, path, rating, todo_id,
         CASE WHEN tag_paths = '[]' THEN 1 ELSE 0 END AS untagged FROM lr
), n AS (SELECT CAST(value AS BIGINT) AS k FROM json_each(?3)),
dn AS (SELECT CAST(value AS BIGINT) AS k FROM json_each(?5)), hours AS ()sql" +
             kHourSplit + R"sql( WHERE src.le > CAST(?4 AS BIGINT) * 86400000 GROUP BY src.ls / 3600000 + n.k),
pieces AS ()sql" + kDaySplit + R"sql()
SELECT 0, d, path, CAST(SUM(pms) AS BIGINT), CAST(SUM(head) AS BIGINT),
  CAST(SUM(CASE WHEN head = 1 AND rating > 0 THEN 1 ELSE 0 END) AS BIGINT),
  CAST(SUM(CASE WHEN head = 1 AND rating > 0 THEN rating ELSE 0 END) AS BIGINT),
  CAST(SUM(CASE WHEN head = 1 AND todo_id IS NOT NULL THEN 1 ELSE 0 END) AS BIGINT),
  CAST(SUM(head * untagged) AS BIGINT),
  CAST(SUM(CASE WHEN head = 1 AND dur > 7200000 THEN 1 ELSE 0 END) AS BIGINT),
  CAST(SUM(CASE WHEN head = 1 AND dur > 3600000 AND dur <= 7200000 THEN 1 ELSE 0 END) AS BIGINT),
  CAST(SUM(CASE WHEN head = 1 AND dur > 1800000 AND dur <= 3600000 THEN 1 ELSE 0 END) AS BIGINT),
  CAST(SUM(CASE WHEN head = 1 AND dur >= 900000 AND dur <= 1800000 THEN 1 ELSE 0 END) AS BIGINT),
  CAST(SUM(CASE WHEN head = 1 AND dur < 900000 THEN 1 ELSE 0 END) AS BIGINT)
FROM pieces GROUP BY d, path
UNION ALL
SELECT 1, h, '', ms, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 FROM hours
)sql";
  auto s = conn_.prepare(sql);
  auto longest = longestRecordMs(userId);
  // Values belong to the parameter numbers, not to their place in the text: ?5, the day numbers,
  // appears in the SQL before ?4, the first day for hours.
  s.bindAll(range.segmentsJson(), userId, hourNumbers(conn_, userId), hoursFromDay,
            dayNumbers(longest));
  PeriodSums out;
  while (s.step()) {
    // The two kinds share one column layout, so hour rows carry an empty path and have their
    // milliseconds in column 3 as well. The query sets no order, so the kind is tested on each
    // row.
    if (s.int64(0) == 1) {
      out.hours.push_back({s.int64(1), s.int64(3)});
      continue;
    }
    DayPathSum d{s.int64(1), s.text(2), s.int64(3), s.int64(4), {}};
    // Filled by position, so the SQL columns and the members must keep the same order. The last
    // five columns sort records by full length: over 2 hours, over 1 hour, over 30 minutes, 15 to
    // 30 minutes, under 15. A 90-minute record falls in the second, one of exactly 30 minutes in
    // the fourth.
    d.flags = {d.records,   s.int64(5), s.int64(6), s.int64(7),  s.int64(8),
               s.int64(9),  s.int64(10), s.int64(11), s.int64(12), s.int64(13)};
    out.dayPaths.push_back(std::move(d));
  }
  return out;
}

// Groups records by place label and by first and last local day. The last day is taken from the
// end minus 1 ms, so a record ending at midnight does not reach into the next day. Minutes are
// rounded per record before summing: 89 seconds give 1, 90 give 2. Outside the box of longitude 72
// to 136 and latitude 16 to 55, label and coordinates are dropped, so such records merge into one
// group per pair of days.
std::vector<PlaceDaySum> AnalyticsRepository::placeDaySums(std::int64_t userId,
                                                           const ZonedRange& range) {
  auto s = conn_.prepare(R"sql(
WITH seg AS (
  SELECT CAST(json_extract(value, '$[0]') AS BIGINT) AS f,
         CAST(json_extract(value, '$[1]') AS BIGINT) AS t,
         CAST(json_extract(value, '$[2]') AS BIGINT) AS o
  FROM json_each(?1)
), p AS MATERIALIZED (
  SELECT r.start_time AS start_time, r.end_time AS end_time,
         (r.start_time + seg.o) / 86400000 AS d0,
         (CASE WHEN r.end_time > r.start_time THEN r.end_time - 1 ELSE r.start_time END + seg.o)
           / 86400000 AS d1,
         CAST(json_extract(r.capture_location, '$.latitude') AS DOUBLE PRECISION) AS lat,
         CAST(json_extract(r.capture_location, '$.longitude') AS DOUBLE PRECISION) AS lon,
         json_extract(r.capture_location, '$.label') AS label
  FROM seg JOIN records r ON r.user_id = ?2 AND r.start_time >= seg.f AND r.start_time < seg.t
), q AS (
  SELECT start_time, end_time, d0, d1, lat, lon,
         CASE WHEN lat IS NULL OR lon IS NULL THEN 0 ELSE 1 END AS located,
         CASE WHEN lon >= 72 AND lon <= 136 AND lat >= 16 AND lat <= 55 THEN 1 ELSE 0 END AS inside,
         label
  FROM p
)
SELECT located, inside, CASE WHEN inside = 1 THEN label END, d0, d1, COUNT(*),
       CAST(SUM((end_time - start_time + 30000) / 60000) AS BIGINT),
       MIN(start_time), MAX(start_time),
       CAST(COALESCE(SUM(CASE WHEN inside = 1 THEN lat END), 0) AS DOUBLE PRECISION),
       CAST(COALESCE(SUM(CASE WHEN inside = 1 THEN lon END), 0) AS DOUBLE PRECISION)
FROM q GROUP BY located, inside, CASE WHEN inside = 1 THEN label END, d0, d1
)sql");
  s.bindAll(range.segmentsJson(), userId);
  std::vector<PlaceDaySum> out;
  while (s.step()) {
    PlaceDaySum p;
    p.located = s.int64(0) == 1;
    p.inChina = s.int64(1) == 1;
    // Null means either a group outside the box or records inside it without a label; `inChina`
    // tells them apart.
    if (!s.isNull(2)) p.label = s.text(2);
    p.firstDay = s.int64(3);
    p.lastDay = s.int64(4);
    p.records = s.int64(5);
    p.minutes = s.int64(6);
    p.firstMs = s.int64(7);
    p.lastMs = s.int64(8);
    // Sums rather than means, so groups can be added together and then divided by their records to
    // give the mean position.
    p.latitudeSum = s.real(9);
    p.longitudeSum = s.real(10);
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<FocusCandidate> AnalyticsRepository::focusCandidates(std::int64_t userId,
                                                                 const ZonedRange& range) {
  // Timer records, and the records without an origin that are linked to a todo
  // and name 待办 or 专注; the page decides which of them count and how.
  auto s = conn_.prepare(R"sql(
SELECT r.id, r.start_time, r.end_time, r.content, r.todo_id, r.import_source, t.title
FROM records r LEFT JOIN todos t ON t.id = r.todo_id AND t.user_id = r.user_id
WHERE r.user_id = ?1 AND r.start_time >= ?2 AND r.start_time < ?3
  AND (r.import_source = 'focus_timer'
       OR ((r.import_source IS NULL OR r.import_source = '') AND r.todo_id IS NOT NULL
           AND (instr(r.content, '待办') > 0 OR instr(r.content, '专注') > 0)))
ORDER BY r.start_time DESC, r.id DESC
)sql");
  s.bindAll(userId, range.fromMs, range.toMs);
  std::vector<FocusCandidate> out;
  while (s.step()) {
    FocusCandidate c;
    c.id = s.int64(0);
    c.startMs = s.int64(1);
    c.endMs = s.int64(2);
    c.content = s.text(3);
    if (!s.isNull(4)) c.todoId = s.int64(4);
    if (!s.isNull(5)) c.importSource = s.text(5);
    if (!s.isNull(6)) c.todoTitle = s.text(6);
    out.push_back(std::move(c));
  }
  return out;
}

// Both bounds are inclusive and must be written in the form stored in `day`. A review with no text
// and a word count of 0 is skipped.
std::vector<std::string> AnalyticsRepository::reviewDays(std::int64_t userId,
                                                         const std::string& first,
                                                         const std::string& last) {
  auto s = conn_.prepare(
      "SELECT day FROM daily_reviews WHERE user_id = ? AND day >= ? AND day <= ? "
      "AND (plain_content <> '' OR word_count > 0) ORDER BY day");
  s.bindAll(userId, first, last);
  std::vector<std::string> out;
  while (s.step())
    out.push_back(s.text(0));
  return out;
}

TodoSums AnalyticsRepository::todoSums(std::int64_t userId, const std::string& firstDate,
                                       const std::string& lastDate, const ZonedRange& range) {
  TodoSums out;
  {
    // Quadrants as the todo editor writes them: importance and priority 1 (urgent).
    auto s = conn_.prepare(R"sql(
SELECT CASE WHEN is_important = 1 AND priority = 1 THEN 0 WHEN is_important = 1 THEN 1
            WHEN priority = 1 THEN 2 WHEN priority = 2 THEN 3 ELSE -1 END AS q,
       status, COUNT(*)
FROM todos WHERE user_id = ? AND task_date >= ? AND task_date <= ?
GROUP BY 1, status
)sql");
    s.bindAll(userId, firstDate, lastDate);
    while (s.step()) {
      // Important with priority 1 gives 0, important with any other priority 1, unimportant with
      // priority 1 gives 2 and with priority 2 gives 3. The rest are -1: they count in the totals
      // but in no quadrant, and the check keeps them from indexing the arrays.
      auto q = s.int64(0);
      auto status = s.text(1);
      auto n = s.int64(2);
      out.total += n;
      if (status == "completed") out.completed += n;
      if (status == "in-progress") out.inProgress += n;
      if (q >= 0 && q < 4) {
        out.quadrantTotal[q] += n;
        if (status == "completed") out.quadrantDone[q] += n;
      }
    }
  }
  {
    auto s = conn_.prepare(R"sql(
SELECT t.id, t.title, CAST(ROUND(t.estimated_time * 60) AS BIGINT),
       CAST(SUM(r.end_time - r.start_time) AS BIGINT)
FROM todos t JOIN records r ON r.todo_id = t.id AND r.user_id = t.user_id
WHERE t.user_id = ? AND t.task_date >= ? AND t.task_date <= ? AND t.estimated_time > 0
GROUP BY t.id, t.title, t.estimated_time
ORDER BY t.id
)sql");
    s.bindAll(userId, firstDate, lastDate);
    while (s.step())
      out.plan.push_back({s.int64(0), s.text(1), s.int64(2), s.int64(3)});
  }
  {
    // Grouping by the shifted day joins completions from two segments that share a local day, as
    // when the offset changes during it. Days without completions have no entry.
    auto s = conn_.prepare(R"sql(
WITH seg AS (
  SELECT CAST(json_extract(value, '$[0]') AS BIGINT) AS f,
         CAST(json_extract(value, '$[1]') AS BIGINT) AS t,
         CAST(json_extract(value, '$[2]') AS BIGINT) AS o
  FROM json_each(?1)
)
SELECT (t.completed_at + seg.o) / 86400000, COUNT(*)
FROM seg JOIN todos t ON t.user_id = ?2 AND t.status = 'completed'
  AND t.completed_at >= seg.f AND t.completed_at < seg.t
GROUP BY (t.completed_at + seg.o) / 86400000
ORDER BY 1
)sql");
    s.bindAll(range.segmentsJson(), userId);
    while (s.step())
      out.completedByDay.emplace_back(s.int64(0), s.int64(1));
  }
  return out;
}

namespace {

// The order is a contract with `readReport`, which reads by position.
constexpr const char* kReportColumns =
    "id, analysis_type, start_date, end_date, time_range, fingerprint, report, created_at";

// Expects a statement already standing on a row, so callers step first.
AnalyticsRepository::StoredReport readReport(db::Statement& s) {
  return {s.int64(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6), s.int64(7)};
}

}  // namespace

// Returns the newest report for exactly these dates, the higher id deciding between equal times.
// The fingerprint is not part of the search, so the caller gets this report whatever its
// fingerprint is.
std::optional<AnalyticsRepository::StoredReport> AnalyticsRepository::findReport(
    std::int64_t userId, const std::string& analysisType, const std::string& startDate,
    const std::string& endDate) {
  auto s = conn_.prepare(
      std::string("SELECT ") + kReportColumns +
      " FROM analytics_reports WHERE user_id = ? AND analysis_type = ? "
      "AND start_date = ? AND end_date = ? ORDER BY created_at DESC, id DESC LIMIT 1");
  s.bindAll(userId, analysisType, startDate, endDate);
  if (!s.step()) return std::nullopt;
  return readReport(s);
}

// The user is part of the condition, so the id of another user's report finds nothing.
std::optional<AnalyticsRepository::StoredReport> AnalyticsRepository::reportById(
    std::int64_t userId, std::int64_t id) {
  auto s = conn_.prepare(std::string("SELECT ") + kReportColumns +
                         " FROM analytics_reports WHERE user_id = ? AND id = ?");
  s.bindAll(userId, id);
  if (!s.step()) return std::nullopt;
  return readReport(s);
}

std::vector<AnalyticsRepository::StoredReport> AnalyticsRepository::recentReports(
    std::int64_t userId, int limit) {
  auto s = conn_.prepare(
      std::string("SELECT ") + kReportColumns +
      " FROM analytics_reports WHERE user_id = ? ORDER BY created_at DESC, id DESC LIMIT ?");
  s.bindAll(userId, limit);
  std::vector<StoredReport> out;
  while (s.step())
    out.push_back(readReport(s));
  return out;
}

// Adds a new row each time and returns its id; `r.id` is ignored.
std::int64_t AnalyticsRepository::saveReport(std::int64_t userId, const StoredReport& r) {
  auto s = conn_.prepare(
      "INSERT INTO analytics_reports (user_id, analysis_type, time_range, start_date, end_date, "
      "fingerprint, report, created_at) VALUES (?,?,?,?,?,?,?,?) RETURNING id");
  // The time range comes before the dates here but after them in `kReportColumns`. All three are
  // bound as text, so a swap would go unnoticed by the types.
  s.bindAll(userId, r.analysisType, r.timeRange, r.startDate, r.endDate, r.fingerprint, r.report,
            r.createdAt);
  return s.returnedId();
}

}  // namespace velmoria::service::analytics
