// A whole account as one file: a ZIP with a versioned manifest, the account's
// settings and tag colours, one JSON file per table of the person's data and
// their uploaded files. Importing it into an account (the same store or
// another, SQLite or PostgreSQL) gives every row a new id, keeps the links
// between rows, and remembers where each row came from, so importing the same
// archive again, or an archive of an account that was itself imported, adds
// nothing twice. A record that overlaps one already there is reported and not
// written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmoria::service::db {
class Connection;
}

namespace velmoria::service::archive {

constexpr int kArchiveVersion = 1;

// Everything of `userId`, as the bytes of a ZIP file.
std::string exportAccount(db::Connection& conn, std::int64_t userId,
                          const std::filesystem::path& uploadsDir, std::string_view storeId,
                          std::int64_t nowMs);

struct Conflict {
  std::string table;
  std::string what;  // the record's content
  std::int64_t startMs = 0, endMs = 0;
};

struct ImportReport {
  std::map<std::string, int> added, skipped;
  std::vector<Conflict> conflicts;
  std::vector<std::string> unknownTables;
  int uploads = 0;
  // Uploaded files written by this import (removed again when it fails).
  std::vector<std::string> writtenUploads;
};

struct ImportError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Imports inside the caller's transaction; with `preview`, nothing is written
// (the caller rolls back) and no file is stored. Throws ImportError for a file
// that is not an archive of ours.
ImportReport importAccount(db::Connection& conn, std::int64_t userId,
                           const std::filesystem::path& uploadsDir, std::string_view archive,
                           std::string_view storeId, bool preview);

}  // namespace velmoria::service::archive
