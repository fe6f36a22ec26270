// Copies of an SQLite store taken while it is in use. A plain copy of a live
// database file (and its -wal beside it) can catch a half-written state; the
// copies here go through SQLite's online backup, which reads one consistent
// snapshot while writers go on, and the copy becomes visible under its final
// name only once it is whole and synced.
#pragma once

#include <filesystem>
#include <string>

namespace velmoria::service::backup {

// Writes a consistent copy of the store `source` to `target` (replacing it):
// a temporary file beside the target, filled by the online backup, checked,
// synced and renamed into place, mode 0600. Throws std::runtime_error.
void copyStore(const std::filesystem::path& source, const std::filesystem::path& target);

// Empty when `file` is a readable SQLite store that passes its integrity
// check, else what is wrong with it.
std::string integrityProblem(const std::filesystem::path& file);

// Replaces the contents of the store `live` with the copy `backup`, through
// SQLite (in one write transaction, so readers and writers of `live` see the
// old store or the restored one, never a mix). The copy is checked first; the
// store as it was is kept as `keptAside` (a consistent copy) before anything
// changes. Throws std::runtime_error, leaving `live` as it was.
void restoreStore(const std::filesystem::path& backup, const std::filesystem::path& live,
                  const std::filesystem::path& keptAside);

}  // namespace velmoria::service::backup
