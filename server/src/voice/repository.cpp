/*
 * Stores each account's vocabulary words in one table and a change counter for the account in
 * another. Each query is tied to the account id the repository was built with, so an id that
 * belongs to another account finds nothing. Writing a word leaves the counter alone: the caller
 * runs raiseRevision after add, update or remove, on the same connection and in one transaction,
 * so that words and counter change together.
 */
#include "voice/repository.h"

#include "db/database.h"
#include "db/migrations.h"

namespace velmoria::service::voice {

std::vector<db::Migration> migrations() {
  return {{1, R"sql(
CREATE TABLE voice_vocabulary_entries (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  term TEXT NOT NULL,
  aliases TEXT NOT NULL DEFAULT '[]',
  note TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE UNIQUE INDEX voice_vocabulary_user_term ON voice_vocabulary_entries(user_id, term);
CREATE TABLE voice_vocabulary (
  user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  revision INTEGER NOT NULL DEFAULT 0
);
)sql"}};
}

namespace {
// Reads columns by position, so a SELECT that feeds it must list id, term, aliases and note in
// this order.
VocabularyEntry readEntry(db::Statement& s) {
  return {s.int64(0), s.text(1), s.text(2), s.text(3)};
}
}  // namespace

std::int64_t VocabularyRepository::revision() {
  auto s = conn_.prepare("SELECT revision FROM voice_vocabulary WHERE user_id = ?");
  s.bindAll(userId_);
  // An account that never changed its vocabulary has no row and counts as revision 0, the number
  // its first write must name.
  return s.step() ? s.int64(0) : 0;
}

std::vector<VocabularyEntry> VocabularyRepository::entries() {
  auto s = conn_.prepare(
      "SELECT id, term, aliases, note FROM voice_vocabulary_entries WHERE user_id = ? ORDER BY id");
  s.bindAll(userId_);
  std::vector<VocabularyEntry> out;
  while (s.step())
    out.push_back(readEntry(s));
  return out;
}

std::optional<VocabularyEntry> VocabularyRepository::entry(std::int64_t id) {
  auto s = conn_.prepare(
      "SELECT id, term, aliases, note FROM voice_vocabulary_entries WHERE user_id = ? AND id = ?");
  s.bindAll(userId_, id);
  if (!s.step()) return std::nullopt;
  return readEntry(s);
}

std::optional<VocabularyEntry> VocabularyRepository::entryWithTerm(const std::string& term) {
  auto s = conn_.prepare(
      "SELECT id, term, aliases, note FROM voice_vocabulary_entries WHERE user_id = ? AND term = ?");
  s.bindAll(userId_, term);
  if (!s.step()) return std::nullopt;
  return readEntry(s);
}

void VocabularyRepository::add(const VocabularyEntry& e, std::int64_t now) {
  auto s = conn_.prepare(
      "INSERT INTO voice_vocabulary_entries (user_id, term, aliases, note, created_at, updated_at)"
      " VALUES (?, ?, ?, ?, ?, ?)");
  s.bindAll(userId_, e.term, e.aliasesJson, e.note, now, now);
  s.run();
}

// Matching no row changes nothing and is not reported, so callers look the entry up first.
// created_at keeps its value.
void VocabularyRepository::update(const VocabularyEntry& e, std::int64_t now) {
  auto s = conn_.prepare(
      "UPDATE voice_vocabulary_entries SET term = ?, aliases = ?, note = ?, updated_at = ?"
      " WHERE user_id = ? AND id = ?");
  s.bindAll(e.term, e.aliasesJson, e.note, now, userId_, e.id);
  s.run();
}

void VocabularyRepository::remove(std::int64_t id) {
  auto s = conn_.prepare("DELETE FROM voice_vocabulary_entries WHERE user_id = ? AND id = ?");
  s.bindAll(userId_, id);
  s.run();
}

void VocabularyRepository::raiseRevision() {
  // The first change inserts the row at 1 and later ones add one to it, so the caller needs no
  // read beforehand.
  auto s = conn_.prepare(
      "INSERT INTO voice_vocabulary (user_id, revision) VALUES (?, 1)"
      " ON CONFLICT (user_id) DO UPDATE SET revision = voice_vocabulary.revision + 1");
  s.bindAll(userId_);
  s.run();
}

}  // namespace velmoria::service::voice
