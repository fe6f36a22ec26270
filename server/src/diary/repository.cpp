/*
 * Stores one account's diary data in SQL tables and turns rows back into structs. Apart from the
 * schema and the listing of nightly accounts, every query is bound to the repository's user id, so
 * an id or date belonging to another account simply finds nothing. Data kept once per day is saved
 * by an upsert on user and day, with the database itself raising the revision where there is one.
 * Methods open no transaction of their own, so a caller that needs several steps to succeed
 * together, like the nightly run, wraps them in one.
 */
#include "diary/repository.h"

#include "db/database.h"

namespace velmoria::service::diary {

// Days are stored as text, and the range queries below compare them as text, which matches
// calendar order as long as they are written YYYY-MM-DD. The composite primary keys are also what
// the ON CONFLICT clauses rely on, so changing a key here means changing the matching save.
std::vector<db::Migration> migrations() {
  // The second step adds its columns to tables that may already hold rows. The empty default of
  // last_auto_day therefore marks existing accounts as never having had a nightly run, and a null
  // auto_status means nothing has been reported for that day.
  return {{1, R"sql(
CREATE TABLE daily_reviews (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  day TEXT NOT NULL,
  content TEXT NOT NULL,
  diary_content TEXT,
  plain_content TEXT NOT NULL DEFAULT '',
  word_count INTEGER NOT NULL DEFAULT 0,
  first_image TEXT NOT NULL DEFAULT '',
  capture_location TEXT,
  revision INTEGER NOT NULL DEFAULT 1,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, day)
);
CREATE TABLE review_templates (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  content TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX review_templates_user ON review_templates(user_id, updated_at);
CREATE TABLE day_themes (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  day TEXT NOT NULL,
  theme TEXT NOT NULL,
  is_ai_generated INTEGER NOT NULL DEFAULT 0,
  level INTEGER,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, day)
);
CREATE TABLE imprint_captures (
  id TEXT NOT NULL,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  day TEXT NOT NULL,
  text TEXT NOT NULL,
  images TEXT NOT NULL DEFAULT '[]',
  captured_at TEXT NOT NULL,
  version INTEGER NOT NULL DEFAULT 0,
  source TEXT NOT NULL DEFAULT 'text',
  raw_transcript TEXT,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, day, id)
);
CREATE TABLE imprint_days (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  day TEXT NOT NULL,
  revision INTEGER NOT NULL DEFAULT 0,
  draft TEXT,
  previous_diary TEXT,
  PRIMARY KEY (user_id, day)
);
CREATE TABLE imprint_settings (
  user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  enabled INTEGER NOT NULL DEFAULT 0,
  at_time TEXT NOT NULL DEFAULT '23:30',
  timezone TEXT NOT NULL DEFAULT ''
);
)sql"},
          {2, R"sql(
ALTER TABLE imprint_days ADD COLUMN auto_status TEXT;
ALTER TABLE imprint_settings ADD COLUMN last_auto_day TEXT NOT NULL DEFAULT '';
)sql"}};
}

namespace {

// The order here is a contract with readReview(), which reads by position: capture_location is
// column 5 and first_image column 6, the reverse of the table definition. A new column has to be
// added in both places.
constexpr const char* kReviewColumns =
    "day, content, diary_content, plain_content, word_count, capture_location, first_image, "
    "revision,"
    " created_at, updated_at";

Review readReview(db::Statement& s) {
  Review r;
  r.date = s.text(0);
  r.content = s.text(1);
  r.diaryContent = s.optionalText(2);
  r.plainContent = s.text(3);
  r.wordCount = s.int64(4);
  r.captureLocationJson = s.optionalText(5);
  r.firstImage = s.text(6);
  r.revision = s.int64(7);
  r.createdAt = s.int64(8);
  r.updatedAt = s.int64(9);
  return r;
}

// Filled by position from id, name, content, created_at, updated_at, so both template queries must
// select in exactly that order.
Template readTemplate(db::Statement& s) {
  return {s.int64(0), s.text(1), s.text(2), s.int64(3), s.int64(4)};
}

// The flag is stored as 0 or 1, and the level may be null, which stays distinct from a level of 0.
DayTheme readTheme(db::Statement& s) {
  return {s.text(0), s.text(1), s.int64(2) != 0, s.optionalInt64(3)};
}

// Shared by captures() and capture(), whose column lists must stay identical. The images are
// handed on as JSON text without being parsed.
Capture readCapture(db::Statement& s) {
  Capture c;
  c.id = s.text(0);
  c.text = s.text(1);
  c.imagesJson = s.text(2);
  c.capturedAt = s.text(3);
  c.version = s.int64(4);
  c.source = s.text(5);
  c.rawTranscript = s.optionalText(6);
  return c;
}

}  // namespace

std::optional<Review> DiaryRepository::review(const std::string& date) {
  auto s = conn_.prepare(std::string("SELECT ") + kReviewColumns +
                         " FROM daily_reviews WHERE user_id = ? AND day = ?");
  s.bindAll(userId_, date);
  if (!s.step()) return std::nullopt;
  return readReview(s);
}

// Both ends are included, so the same date passed twice gives that single day.
std::vector<Review> DiaryRepository::reviews(const std::string& start, const std::string& end) {
  auto s =
      conn_.prepare(std::string("SELECT ") + kReviewColumns +
                    " FROM daily_reviews WHERE user_id = ? AND day >= ? AND day <= ? ORDER BY day");
  s.bindAll(userId_, start, end);
  std::vector<Review> out;
  while (s.step())
    out.push_back(readReview(s));
  return out;
}

std::vector<std::string> DiaryRepository::reviewDates() {
  auto s = conn_.prepare("SELECT day FROM daily_reviews WHERE user_id = ? ORDER BY day");
  s.bindAll(userId_);
  std::vector<std::string> out;
  while (s.step())
    out.push_back(s.text(0));
  return out;
}

// Creates the day's review at revision 1 or overwrites it and adds 1, so the third save leaves
// revision 3. The numbered parameters let one value fill two columns: ?3 goes to content and
// diary_content, ?8 to both timestamps. created_at is missing from the update list and so keeps
// the time of the first save. The stored location wins over a new one, which is only used while
// none is stored.
Review DiaryRepository::saveReview(const std::string& date, const std::string& content,
                                   const std::string& plain, std::int64_t words,
                                   const std::string& firstImage,
                                   const std::optional<std::string>& locationJson,
                                   std::int64_t now) {
  auto s = conn_.prepare(
      "INSERT INTO daily_reviews (user_id, day, content, diary_content, plain_content, word_count,"
      " first_image, capture_location, revision, created_at, updated_at)"
      " VALUES (?1, ?2, ?3, ?3, ?4, ?5, ?6, ?7, 1, ?8, ?8)"
      " ON CONFLICT (user_id, day) DO UPDATE SET content = excluded.content,"
      " diary_content = excluded.diary_content, plain_content = excluded.plain_content,"
      " word_count = excluded.word_count, first_image = excluded.first_image,"
      " capture_location = COALESCE(daily_reviews.capture_location, excluded.capture_location),"
      " revision = daily_reviews.revision + 1, updated_at = excluded.updated_at");
  s.bindAll(userId_, date, content, plain, words, firstImage, locationJson, now);
  s.run();
  // Read back because the arguments alone do not tell the revision, the creation time or which
  // location was kept.
  return *review(date);
}

bool DiaryRepository::deleteReview(const std::string& date) {
  auto s = conn_.prepare("DELETE FROM daily_reviews WHERE user_id = ? AND day = ?");
  s.bindAll(userId_, date);
  s.run();
  // The count belongs to the last write on this connection, so it must be read before anything
  // else is written. Zero means that there was no review for that day.
  return conn_.changes() > 0;
}

std::vector<Template> DiaryRepository::templates() {
  // The id settles the order of templates saved in the same instant, with the newer one first.
  auto s = conn_.prepare(
      "SELECT id, name, content, created_at, updated_at FROM review_templates WHERE user_id = ?"
      " ORDER BY updated_at DESC, id DESC");
  s.bindAll(userId_);
  std::vector<Template> out;
  while (s.step())
    out.push_back(readTemplate(s));
  return out;
}

std::optional<Template> DiaryRepository::findTemplate(std::int64_t id) {
  auto s = conn_.prepare(
      "SELECT id, name, content, created_at, updated_at FROM review_templates WHERE user_id = ? "
      "AND id = ?");
  s.bindAll(userId_, id);
  if (!s.step()) return std::nullopt;
  return readTemplate(s);
}

Template DiaryRepository::createTemplate(const std::string& name, const std::string& content,
                                         std::int64_t now) {
  auto s = conn_.prepare(
      "INSERT INTO review_templates (user_id, name, content, created_at, updated_at)"
      " VALUES (?, ?, ?, ?, ?) RETURNING id");
  s.bindAll(userId_, name, content, now, now);
  // The insert itself returns the new id, so the result can be built from the arguments without a
  // second query.
  auto id = s.returnedId();
  return {id, name, content, now, now};
}

bool DiaryRepository::updateTemplate(std::int64_t id, const std::string& name,
                                     const std::string& content, std::int64_t now) {
  // The account is part of the condition, so the id of someone else's template changes no row and
  // gives false, just like an id that does not exist.
  auto s = conn_.prepare(
      "UPDATE review_templates SET name = ?, content = ?, updated_at = ? WHERE user_id = ? AND id "
      "= ?");
  s.bindAll(name, content, now, userId_, id);
  s.run();
  return conn_.changes() > 0;
}

bool DiaryRepository::deleteTemplate(std::int64_t id) {
  auto s = conn_.prepare("DELETE FROM review_templates WHERE user_id = ? AND id = ?");
  s.bindAll(userId_, id);
  s.run();
  return conn_.changes() > 0;
}

std::optional<DayTheme> DiaryRepository::theme(const std::string& date) {
  auto s = conn_.prepare(
      "SELECT day, theme, is_ai_generated, level FROM day_themes WHERE user_id = ? AND day = ?");
  s.bindAll(userId_, date);
  if (!s.step()) return std::nullopt;
  return readTheme(s);
}

std::vector<DayTheme> DiaryRepository::themes(const std::string& start, const std::string& end) {
  auto s = conn_.prepare(
      "SELECT day, theme, is_ai_generated, level FROM day_themes WHERE user_id = ? AND day >= ? "
      "AND day <= ?"
      " ORDER BY day");
  s.bindAll(userId_, start, end);
  std::vector<DayTheme> out;
  while (s.step())
    out.push_back(readTheme(s));
  return out;
}

// Replaces the whole theme. Unlike the location of a review, a missing level overwrites the stored
// one with null, so a caller who wants to keep it must pass it in again.
void DiaryRepository::saveTheme(const DayTheme& theme, std::int64_t now) {
  auto s = conn_.prepare(
      "INSERT INTO day_themes (user_id, day, theme, is_ai_generated, level, updated_at) VALUES (?, "
      "?, ?, ?, ?, ?)"
      " ON CONFLICT (user_id, day) DO UPDATE SET theme = excluded.theme,"
      " is_ai_generated = excluded.is_ai_generated, level = excluded.level, updated_at = "
      "excluded.updated_at");
  s.bindAll(userId_, theme.date, theme.theme, theme.aiGenerated ? 1 : 0, theme.level, now);
  s.run();
}

bool DiaryRepository::deleteTheme(const std::string& date) {
  auto s = conn_.prepare("DELETE FROM day_themes WHERE user_id = ? AND day = ?");
  s.bindAll(userId_, date);
  s.run();
  return conn_.changes() > 0;
}

std::vector<Capture> DiaryRepository::captures(const std::string& date) {
  // Ordered by the capture time as text, then by id, so that moments noted at the same time keep a
  // steady order between reads.
  auto s = conn_.prepare(
      "SELECT id, text, images, captured_at, version, source, raw_transcript FROM imprint_captures"
      " WHERE user_id = ? AND day = ? ORDER BY captured_at, id");
  s.bindAll(userId_, date);
  std::vector<Capture> out;
  while (s.step())
    out.push_back(readCapture(s));
  return out;
}

std::optional<Capture> DiaryRepository::capture(const std::string& date, const std::string& id) {
  auto s = conn_.prepare(
      "SELECT id, text, images, captured_at, version, source, raw_transcript FROM imprint_captures"
      " WHERE user_id = ? AND day = ? AND id = ?");
  s.bindAll(userId_, date, id);
  if (!s.step()) return std::nullopt;
  return readCapture(s);
}

std::int64_t DiaryRepository::captureCount(const std::string& date) {
  auto s = conn_.prepare("SELECT COUNT(*) FROM imprint_captures WHERE user_id = ? AND day = ?");
  s.bindAll(userId_, date);
  // A COUNT query gives one row even when nothing matches, so the result of the step needs no
  // check.
  s.step();
  return s.int64(0);
}

// A new capture starts at version 0 whatever version the struct carries. False means the id was
// already there for that day; the stored capture is then left untouched.
bool DiaryRepository::addCapture(const std::string& date, const Capture& c, std::int64_t now) {
  // Two copies of one save racing each other: the key keeps one, the other is a no-op.
  auto s = conn_.prepare(
      "INSERT INTO imprint_captures (id, user_id, day, text, images, captured_at, version, source,"
      " raw_transcript, created_at) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?)"
      " ON CONFLICT (user_id, day, id) DO NOTHING");
  s.bindAll(c.id, userId_, date, c.text, c.imagesJson, c.capturedAt, c.source, c.rawTranscript,
            now);
  s.run();
  return conn_.changes() > 0;
}

void DiaryRepository::updateCapture(const std::string& date, const std::string& id,
                                    const std::string& text,
                                    const std::optional<std::string>& imagesJson) {
  // Without an image list the stored images stay, while "[]" removes them all: COALESCE only falls
  // back on null. The version goes up by 1 with each update that finds the capture, also when the
  // text is the same.
  auto s = conn_.prepare(
      "UPDATE imprint_captures SET text = ?, images = COALESCE(?, images), version = version + 1"
      " WHERE user_id = ? AND day = ? AND id = ?");
  s.bindAll(text, imagesJson, userId_, date, id);
  s.run();
}

void DiaryRepository::deleteCapture(const std::string& date, const std::string& id) {
  auto s = conn_.prepare("DELETE FROM imprint_captures WHERE user_id = ? AND day = ? AND id = ?");
  s.bindAll(userId_, date, id);
  s.run();
}

StreamDay DiaryRepository::streamDay(const std::string& date) {
  auto s = conn_.prepare(
      "SELECT revision, draft, previous_diary, auto_status FROM imprint_days"
      " WHERE user_id = ? AND day = ?");
  s.bindAll(userId_, date);
  StreamDay day;
  // A day without a row gives a default StreamDay instead of an empty optional, so callers can
  // fill it in and save it without a separate case for a new day.
  if (s.step()) {
    day.revision = s.int64(0);
    day.draftJson = s.optionalText(1);
    day.previousJson = s.optionalText(2);
    day.autoStatusJson = s.optionalText(3);
  }
  return day;
}

// Every field is overwritten, and an empty optional clears its column. Callers should therefore
// load the day with streamDay(), change what they need and save the whole struct, as the nightly
// run does to keep previous_diary. The revision in the struct is not used: the first save stores 1
// and later ones add 1 to the stored number.
void DiaryRepository::saveStreamDay(const std::string& date, const StreamDay& day) {
  auto s = conn_.prepare(
      "INSERT INTO imprint_days (user_id, day, revision, draft, previous_diary, auto_status)"
      " VALUES (?, ?, 1, ?, ?, ?)"
      " ON CONFLICT (user_id, day) DO UPDATE SET revision = imprint_days.revision + 1,"
      " draft = excluded.draft, previous_diary = excluded.previous_diary,"
      " auto_status = excluded.auto_status");
  s.bindAll(userId_, date, day.draftJson, day.previousJson, day.autoStatusJson);
  s.run();
}

// Finds records that overlap the span, not just those that start in it: one from 23:30 to 00:30 is
// returned for both days. One that ends exactly at the start of the span, or starts exactly at its
// end, is left out. Times come back whole, not cut to the span.
std::vector<DayRecordRow> DiaryRepository::recordsBetween(std::int64_t fromMs, std::int64_t toMs) {
  auto s = conn_.prepare(
      "SELECT start_time, end_time, content, tags FROM records"
      " WHERE user_id = ? AND start_time < ? AND end_time > ? ORDER BY start_time, id");
  // The end of the span is bound first, because the query compares start_time before end_time.
  s.bindAll(userId_, toMs, fromMs);
  std::vector<DayRecordRow> out;
  while (s.step())
    out.push_back({s.int64(0), s.int64(1), s.text(2), s.text(3)});
  return out;
}

std::vector<DayTodoRow> DiaryRepository::todosOn(const std::string& date) {
  auto s = conn_.prepare(
      "SELECT title, status FROM todos WHERE user_id = ? AND task_date = ?"
      " AND parent_id IS NULL AND status <> 'cancelled' ORDER BY sort_order, id");
  s.bindAll(userId_, date);
  std::vector<DayTodoRow> out;
  while (s.step())
    out.push_back({s.text(0), s.text(1) == "completed"});
  return out;
}

AutoSettings DiaryRepository::autoSettings() {
  auto s =
      conn_.prepare("SELECT enabled, at_time, timezone FROM imprint_settings WHERE user_id = ?");
  s.bindAll(userId_);
  // An account that has never saved settings gets the defaults of the struct.
  AutoSettings settings;
  if (s.step()) {
    settings.enabled = s.int64(0) != 0;
    settings.time = s.text(1);
    settings.timezone = s.text(2);
  }
  return settings;
}

void DiaryRepository::saveAutoSettings(const AutoSettings& settings) {
  // last_auto_day is not touched, so changing the time or switching the draft off and on again
  // does not bring a second run on a day already claimed.
  auto s = conn_.prepare(
      "INSERT INTO imprint_settings (user_id, enabled, at_time, timezone) VALUES (?, ?, ?, ?)"
      " ON CONFLICT (user_id) DO UPDATE SET enabled = excluded.enabled, at_time = excluded.at_time,"
      " timezone = excluded.timezone");
  s.bindAll(userId_, settings.enabled ? 1 : 0, settings.time, settings.timezone);
  s.run();
}

// The check and the write are one UPDATE, so of two runs for the same day only one changes a row
// and gets true. With last_auto_day at "2026-01-04", a claim for "2026-01-05" succeeds and a
// repeat gives false. The enabled flag is tested again because the account may have switched the
// draft off after it was listed. Rolling back the caller's transaction gives the claim up again.
bool DiaryRepository::claimNightlyDay(const std::string& day) {
  auto s = conn_.prepare(
      "UPDATE imprint_settings SET last_auto_day = ?"
      " WHERE user_id = ? AND enabled = 1 AND last_auto_day <> ?");
  s.bindAll(day, userId_, day);
  s.run();
  return conn_.changes() == 1;
}

// Static because it spans all accounts. The last claimed day is included so that runDue() can skip
// finished accounts without opening a transaction; the claim itself still decides.
std::vector<NightlyAccount> DiaryRepository::nightlyAccounts(db::Connection& conn) {
  auto s = conn.prepare(
      "SELECT user_id, at_time, timezone, last_auto_day FROM imprint_settings WHERE enabled = 1"
      " ORDER BY user_id");
  std::vector<NightlyAccount> out;
  while (s.step()) {
    NightlyAccount a;
    a.userId = s.int64(0);
    // The query returns only enabled accounts, so the flag is set directly rather than read.
    a.settings.enabled = true;
    a.settings.time = s.text(1);
    a.settings.timezone = s.text(2);
    a.lastDay = s.text(3);
    out.push_back(std::move(a));
  }
  return out;
}

}  // namespace velmoria::service::diary
