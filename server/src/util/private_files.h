// The data folder holds passwords' hashes, live sign-in codes and reset links
// (outbox) and people's pictures: only the account that runs the service may
// read it. Modes are set explicitly, so they hold whatever the umask is (the
// desktop shell keeps the user's umask for the files it saves on request).
#pragma once

#include <filesystem>
#include <string_view>

namespace velmoria::service::util {

// Creates the folder (and missing parents) and gives it mode 0700.
void makePrivateDir(const std::filesystem::path& dir);
// Gives an existing file mode 0600; a missing file is left missing.
void makePrivateFile(const std::filesystem::path& file);
// Creates the file empty with mode 0600 when it does not exist yet.
void createPrivateFile(const std::filesystem::path& file);
// Folders 0700 and files 0600 below `root` (data folders made by older versions);
// a root that is 0700 already is taken as done.
void makePrivateTree(const std::filesystem::path& root);
// Writes `bytes` to a new file with mode 0600 (replacing an existing one);
// throws when the write fails.
void writePrivateFile(const std::filesystem::path& file, std::string_view bytes);
// Like writePrivateFile, but readers of the folder see the file whole or not
// at all: it is written under a hidden temporary name that shares nothing with
// `file`'s, synced, renamed into place, and the rename synced.
void writePrivateFileAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace velmoria::service::util
