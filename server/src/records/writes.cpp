#include "records/writes.h"

#include <algorithm>
#include <numeric>

#include "accounts/tag_learning.h"
#include "http/message.h"
#include "records/record_codec.h"
#include "records/repository.h"
#include "records/time_text.h"
#include "records/zone_clock.h"
#include "util/clock.h"

namespace velmoria::service::records {

namespace {

std::string describe(const ZoneClock& zone, std::int64_t startMs, std::int64_t endMs,
                     const std::string& content) {
  // The end loses its first eleven characters, the length of a date like 2026-03-08 and a
  // separator, so only the start shows its day.
  auto text = formatLocalMinute(startMs, zone) + " – " + formatLocalMinute(endMs, zone).substr(11);
  if (!content.empty()) text += " " + content;
  return text;
}

[[noreturn]] void refuseOverlap(const ZoneClock& zone, const StoredRecord& other) {
  http::refuse(409, "时间与已有记录重叠（" + describe(zone, other.startMs, other.endMs, other.content) +
                        "），请调整时间后再保存",
               "RECORD_OVERLAP");
}

void checkTodo(db::Connection& conn, std::int64_t userId, const RecordFields& fields,
               const std::string& where = {}) {
  if (fields.todoId && !ownsTodo(conn, userId, *fields.todoId)) {
    http::refuse(400, where + "关联的待办不存在", "TODO_NOT_FOUND");
  }
}

std::string position(std::size_t index) { return "第 " + std::to_string(index + 1) + " 条记录"; }

}  // namespace

StoredRecord createRecord(db::Connection& conn, std::int64_t userId, const RecordFields& fields,
                          const ZoneClock& zone) {
  // front() has an element because skipOverlaps stays false: an overlap refuses instead of
  // returning an empty `saved`.
  return createRecords(conn, userId, {fields}, zone).saved.front();
}

BatchResult createRecords(db::Connection& conn, std::int64_t userId,
                          const std::vector<RecordFields>& batch, const ZoneClock& zone,
                          bool skipOverlaps) {
  RecordRepository repo(conn);
  BatchResult result;
  bool many = batch.size() > 1;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    checkTodo(conn, userId, batch[i], many ? position(i) + "：" : std::string());
  }
  // Overlaps inside the batch: walking by start, a record overlaps an earlier
  // one exactly when it starts before the latest end seen so far.
  std::vector<std::size_t> order(batch.size());
  std::iota(order.begin(), order.end(), 0);
  // The sort is stable, so records with equal starts are looked at in the order they were sent.
  std::stable_sort(order.begin(), order.end(),
                   [&](auto a, auto b) { return batch[a].startMs < batch[b].startMs; });
  std::vector<bool> keep(batch.size(), true);
  std::optional<std::size_t> latest;
  for (auto i : order) {
    // A start equal to the latest end is no overlap: 09:00–10:00 and 10:00–11:00 both pass.
    if (latest && batch[i].startMs < batch[*latest].endMs) {
      if (!skipOverlaps) {
        http::refuse(409,
                     position(i) + "与" + position(*latest) + "时间重叠（" +
                         describe(zone, batch[i].startMs, batch[i].endMs, batch[i].content) + "）",
                     "RECORD_OVERLAP");
      }
      // `latest` stays on a kept record, so a dropped one blocks nothing: of 09:00–10:00,
      // 09:30–11:00 and 10:30–11:30 only the second is skipped here.
      keep[i] = false;
      ++result.skipped;
      continue;
    }
    if (!latest || batch[i].endMs > batch[*latest].endMs) latest = i;
  }
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (!keep[i]) continue;
    if (auto other = repo.firstOverlap(userId, batch[i].startMs, batch[i].endMs)) {
      if (!skipOverlaps) refuseOverlap(zone, *other);
      keep[i] = false;
      ++result.skipped;
    }
  }
  auto now = util::nowMs();
  result.saved.reserve(batch.size());
  // `saved` follows the order of the batch, not of the sort, and its records share one timestamp.
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (!keep[i]) continue;
    auto row = toRow(batch[i]);
    auto id = repo.insert(userId, row, now);
    result.saved.push_back(storedFrom(id, userId, row, now, now));
  }
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (!keep[i]) continue;
    for (auto& p : recordTagList(batch[i].tags, batch[i].hierarchicalTags)) paths.push_back(std::move(p));
  }
  accounts::learnTagPaths(conn, userId, paths);
  return result;
}

StoredRecord updateRecord(db::Connection& conn, std::int64_t userId, std::int64_t id,
                          const RecordFields& fields, const ZoneClock& zone) {
  RecordRepository repo(conn);
  auto before = repo.find(userId, id);
  if (!before) http::refuse(404, "记录不存在", "RECORD_NOT_FOUND");
  if (fields.todoId != before->todoId) checkTodo(conn, userId, fields);
  // The id goes along so that the record's own stored span does not count against it.
  if (auto other = repo.firstOverlap(userId, fields.startMs, fields.endMs, id)) refuseOverlap(zone, *other);
  auto row = toRow(fields);
  auto now = util::nowMs();
  repo.update(userId, id, row, now);
  accounts::learnTagPaths(conn, userId, recordTagList(fields.tags, fields.hierarchicalTags));
  return storedFrom(id, userId, row, before->createdAt, now);
}

}  // namespace velmoria::service::records
