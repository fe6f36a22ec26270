// The voice vocabulary of an account: its words with their misheard forms and
// a note, under one revision that every change raises (writers name the
// revision they saw, so two windows cannot overwrite each other).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmoria::service::db {
class Connection;
struct Migration;
}  // namespace velmoria::service::db

namespace velmoria::service::voice {

std::vector<db::Migration> migrations();

struct VocabularyEntry {
  std::int64_t id = 0;
  std::string term;
  std::string aliasesJson = "[]";
  std::string note;
};

class VocabularyRepository {
 public:
  VocabularyRepository(db::Connection& conn, std::int64_t userId) : conn_(conn), userId_(userId) {}

  std::int64_t revision();
  std::vector<VocabularyEntry> entries();
  std::optional<VocabularyEntry> entry(std::int64_t id);
  std::optional<VocabularyEntry> entryWithTerm(const std::string& term);
  void add(const VocabularyEntry& entry, std::int64_t now);
  void update(const VocabularyEntry& entry, std::int64_t now);
  void remove(std::int64_t id);
  void raiseRevision();

 private:
  db::Connection& conn_;
  std::int64_t userId_;
};

}  // namespace velmoria::service::voice
