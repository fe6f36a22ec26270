// The weekly journals area: one entry per user and week (keyed by its Monday),
// saved as a draft while it is written, published into a locked document
// with the week's facts frozen beside it, unlocked to edit again; and the
// AI draft of a week through the diary's advisor.
#include "accounts/time_zone.h"
#include "app/area.h"
#include "db/database.h"
#include "diary/diary_advisor.h"
#include "http/envelope.h"
#include "http/json.h"
#include "journals/journal_json.h"
#include "journals/repository.h"
#include "records/zone_clock.h"
#include "util/clock.h"

namespace velmoria::service::journals {

namespace {

// The advisor is built on the first call and then shared by all later requests; C++ guarantees
// that a function-local static is initialised once even when several threads arrive together.
const diary::DiaryAdvisor& advisor() {
  static const auto local = diary::makeLocalDiaryAdvisor();
  return *local;
}

constexpr const char* kLocked = "本周周记已发布并锁定，请先解锁再编辑";

// The Monday of a path or query, refused unless a real date that is a Monday.
records::CivilDate mondayOf(const std::string& text) {
  records::CivilDate date;
  if (!records::parsePlainDate(text, &date))
    http::refuse(400, "日期格式应为 YYYY-MM-DD", "INVALID_DATE");
  // 1970-01-01 was a Thursday: day 0 → weekday 3 counted from Monday.
  auto days = records::daysFromCivil(date);
  // C++ keeps the sign of a remainder, so 7 is added before the final modulo to cover dates before
  // 1970. 2024-01-01 is day 19723: 19723 % 7 = 4, and 4 + 7 + 3 = 14 leaves 0, a Monday.
  // 1969-12-29 is day -3: -3 + 7 + 3 = 7 also leaves 0.
  if (((days % 7) + 7 + 3) % 7 != 0) http::refuse(400, "周起始日必须是周一", "INVALID_WEEK");
  return date;
}

// The dates include both ends, Monday to Sunday, while the instants are half-open: toMs is the
// start of the following Monday.
struct Week {
  std::string first, last;
  std::int64_t fromMs = 0, toMs = 0;
};

Week weekOf(db::Connection& conn, std::int64_t userId, const records::CivilDate& monday) {
  auto days = records::daysFromCivil(monday);
  auto clock = records::ZoneClock::of(accounts::accountTimeZone(conn, userId));
  // Both bounds are looked up as starts of a day in the account's zone; adding 7 × 24 hours to
  // fromMs would miss by an hour in a week when daylight saving begins or ends.
  return {records::formatDate(monday), records::formatDate(records::civilFromDays(days + 6)),
          clock->startOfDay(monday), clock->startOfDay(records::civilFromDays(days + 7))};
}

// Stands in for a week without a row: getJournal shows it without storing it, and write fills it
// in. The status "draft" comes from the struct's default.
Journal emptyDraft(const std::string& weekStart) {
  Journal j;
  j.weekStart = weekStart;
  j.createdAt.reset();
  j.updatedAt.reset();
  return j;
}

http::Response getJournal(const app::Context& ctx, const http::Request& req) {
  auto week = records::formatDate(mondayOf(req.param("weekStart")));
  auto conn = ctx.db.connection();
  auto found = JournalRepository(*conn, req.userId).find(week);
  return http::ok(journalJson(found.value_or(emptyDraft(week))));
}

http::Response listJournals(const app::Context& ctx, const http::Request& req) {
  auto conn = ctx.db.connection();
  auto list = http::Json::array();
  for (const auto& j : JournalRepository(*conn, req.userId).all())
    list.push_back(listItemJson(j));
  return http::ok(list);
}

// Computes the facts at the time of the request, for published weeks too; the snapshot frozen at
// publication is not read here.
http::Response weekFacts(const app::Context& ctx, const http::Request& req) {
  auto monday = mondayOf(req.param("weekStart"));
  auto conn = ctx.db.connection();
  auto week = weekOf(*conn, req.userId, monday);
  return http::ok(factsJson(
      JournalRepository(*conn, req.userId).facts(week.first, week.last, week.fromMs, week.toMs)));
}

// Saves the body as the week's draft, or publishes it with the facts of now.
http::Response write(const app::Context& ctx, const http::Request& req, bool publish) {
  auto monday = mondayOf(req.param("weekStart"));
  auto body = http::parseObject(req);
  auto conn = ctx.db.connection();
  // The lock check, the save and the read-back share one transaction, and commit comes only after
  // the saved row has been read again.
  db::Transaction tx(*conn);
  JournalRepository repo(*conn, req.userId);
  auto week = weekOf(*conn, req.userId, monday);
  auto journal = repo.find(week.first).value_or(emptyDraft(week.first));
  // Checked before the body is applied, so a published week refuses a second publish as well as an
  // edit until unlock has run.
  if (journal.status == "published") http::refuse(409, kLocked, "LOCKED");
  // The body is applied over the stored journal or the empty draft, because save replaces the
  // whole row.
  readEditableFields(body, journal);
  auto now = util::nowMs();
  if (publish) {
    journal.status = "published";
    journal.publishedAt = now;
    journal.factSnapshotJson =
        http::dump(factsJson(repo.facts(week.first, week.last, week.fromMs, week.toMs)));
  }
  repo.save(journal, now);
  // Read back for the answer, since the local copy of a new week still has no creation time.
  auto saved = repo.find(week.first);
  tx.commit();
  return http::ok(journalJson(*saved));
}

http::Response unlock(const app::Context& ctx, const http::Request& req) {
  auto week = records::formatDate(mondayOf(req.param("weekStart")));
  auto conn = ctx.db.connection();
  db::Transaction tx(*conn);
  JournalRepository repo(*conn, req.userId);
  auto journal = repo.find(week);
  if (!journal) http::refuse(404, "这一周还没有周记", "NOT_FOUND");
  // A week that is already a draft passes through here as well and is saved again. The fact
  // snapshot stays in the journal handed to save; the next publish overwrites it.
  journal->status = "draft";
  journal->publishedAt.reset();
  repo.save(*journal, util::nowMs());
  auto saved = repo.find(week);
  tx.commit();
  return http::ok(journalJson(*saved));
}

http::Response removeJournal(const app::Context& ctx, const http::Request& req) {
  auto week = records::formatDate(mondayOf(req.param("weekStart")));
  auto conn = ctx.db.connection();
  if (!JournalRepository(*conn, req.userId).remove(week))
    http::refuse(404, "这一周还没有内容可删除", "NOT_FOUND");
  return http::okMessage("周记已删除");
}

http::Response aiDraft(const app::Context& ctx, const http::Request& req) {
  auto monday = mondayOf(req.queryValue("weekStart").value_or(""));
  auto conn = ctx.db.connection();
  auto days = records::daysFromCivil(monday);
  std::vector<diary::WrittenDay> written;
  // The list is returned by value, so it outlives the temporary repository, and its strings can be
  // moved out below.
  for (auto& day : JournalRepository(*conn, req.userId)
                       .writtenDays(records::formatDate(monday),
                                    records::formatDate(records::civilFromDays(days + 6)))) {
    written.push_back({std::move(day.date), std::move(day.plainText)});
  }
  if (written.empty())
    http::refuse(400, "本周还没有日记复盘，无法生成周记总结", "INSUFFICIENT_DATA");
  return http::ok({{"draft", advisor().weeklyJournalDraft(records::formatDate(monday), written)}});
}

}  // namespace

void registerArea(app::Area& area) {
  area.addMigrations("journals", migrations());
  const auto& ctx = area.context;
  auto& r = area.routes;
  // The handler pointer is copied into the route because the parameter ends with this call, while
  // the context is held by reference and must outlive the routes.
  auto bind = [&ctx](http::Response (*handler)(const app::Context&, const http::Request&)) {
    return [&ctx, handler](const http::Request& req) { return handler(ctx, req); };
  };
  constexpr std::size_t kBody = 1024 * 1024;
  r.get("/weekly-journals", {}, bind(listJournals));
  r.get("/weekly-journals/:weekStart/facts", {}, bind(weekFacts));
  r.get("/weekly-journals/:weekStart", {}, bind(getJournal));
  // Saving and publishing share write, whose extra flag does not fit the pointer type bind takes,
  // hence the separate lambdas.
  r.put("/weekly-journals/:weekStart", {.maxBody = kBody},
        [&ctx](const http::Request& req) { return write(ctx, req, false); });
  r.post("/weekly-journals/:weekStart/publish", {.maxBody = kBody},
         [&ctx](const http::Request& req) { return write(ctx, req, true); });
  r.post("/weekly-journals/:weekStart/unlock", {}, bind(unlock));
  r.del("/weekly-journals/:weekStart", {}, bind(removeJournal));
  r.get("/ai/weekly-journal-draft", {}, bind(aiDraft));
}

}  // namespace velmoria::service::journals
