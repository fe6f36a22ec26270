/*
 * Creates folders and files that only their owner can open, and narrows the modes of existing
 * ones. Modes are set again after creation because the mode given to open applies to new files
 * alone and is cut by the umask. The two writers differ in what a reader may see: one fills the
 * target in place, the other fills a temporary file and renames it over the target.
 */
#include "util/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmoria::service::util {

namespace fs = std::filesystem;

namespace {
constexpr auto kDirMode = fs::perms::owner_all;
constexpr auto kFileMode = fs::perms::owner_read | fs::perms::owner_write;
}  // namespace

void makePrivateDir(const fs::path& dir) {
  // Every folder made on the way is private too, not only the last one.
  std::vector<fs::path> missing;
  // Missing folders are listed before creation, since afterwards they look like those that were
  // there already. Existing parents keep their modes.
  for (auto p = dir; !p.empty() && !fs::exists(p); p = p.parent_path()) {
    missing.push_back(p);
    // A root folder is its own parent, so the walk would not end without this.
    if (p == p.parent_path()) break;
  }
  fs::create_directories(dir);
  for (const auto& p : missing)
    fs::permissions(p, kDirMode, fs::perm_options::replace);
  fs::permissions(dir, kDirMode, fs::perm_options::replace);
}

void makePrivateFile(const fs::path& file) {
  // The error is collected and ignored, so a missing file does not throw.
  std::error_code ec;
  fs::permissions(file, kFileMode, fs::perm_options::replace, ec);
}

void createPrivateFile(const fs::path& file) {
  // Without O_TRUNC an existing file keeps its content.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0)
    throw std::runtime_error("cannot create " + file.string() + ": " + std::strerror(errno));
  ::close(fd);
  makePrivateFile(file);
}

void makePrivateTree(const fs::path& root) {
  std::error_code ec;
  auto rootStatus = fs::status(root, ec);
  if (ec || !fs::is_directory(rootStatus)) return;
  // A folder this version made, or narrowed once, holds only private files:
  // the walk (every upload) is not repeated at each start.
  if ((rootStatus.permissions() & fs::perms::mask) == kDirMode) return;
  fs::permissions(root, kDirMode, fs::perm_options::replace, ec);
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Each entry has its own error code, so one that cannot be changed does not end the walk.
    std::error_code entryEc;
    auto status = it->symlink_status(entryEc);
    // Setting permissions follows links and would change a target that may lie outside the tree.
    if (entryEc || fs::is_symlink(status)) continue;
    fs::permissions(it->path(), fs::is_directory(status) ? kDirMode : kFileMode,
                    fs::perm_options::replace, entryEc);
  }
}

void writePrivateFile(const fs::path& file, std::string_view bytes) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
  // An existing file keeps its mode through O_TRUNC: narrow it before writing.
  ::fchmod(fd, 0600);
  std::size_t done = 0;
  // write may take fewer bytes than asked, or be interrupted by a signal before taking any; the
  // loop continues from what was done.
  while (done < bytes.size()) {
    auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      throw std::runtime_error("cannot write " + file.string());
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) throw std::runtime_error("cannot write " + file.string());
}

void writePrivateFileAtomically(const fs::path& file, std::string_view bytes) {
  auto dir = file.parent_path();
  // The temporary file sits in the target's folder because rename cannot cross file systems.
  // mkstemp replaces the X's in this string.
  std::string temporary = (dir / ".writing-XXXXXX").string();
  int fd = ::mkstemp(temporary.data());  // mode 0600
  if (fd < 0)
    throw std::runtime_error("cannot write in " + dir.string() + ": " + std::strerror(errno));
  auto fail = [&](const char* step) {
    // close and unlink may overwrite errno, so the cause is saved first.
    int saved = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    throw std::runtime_error(std::string("cannot ") + step + " " + file.string() + ": " +
                             std::strerror(saved));
  };
  ::fchmod(fd, 0600);
  std::size_t done = 0;
  while (done < bytes.size()) {
    auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("write");
    done += static_cast<std::size_t>(n);
  }
  // Syncing before the rename keeps a crash from leaving the new name on incomplete content.
  if (::fsync(fd) != 0) fail("sync");
  // `fail` would close the descriptor a second time, so this step cleans up by itself.
  if (::close(fd) != 0) {
    int saved = errno;
    ::unlink(temporary.c_str());
    throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(saved));
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    int saved = errno;
    ::unlink(temporary.c_str());
    throw std::runtime_error("cannot rename into " + file.string() + ": " + std::strerror(saved));
  }
  // The new name lasts a crash only once the folder itself is synced.
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The file is already in place here, so a folder that cannot be opened is not an error.
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

}  // namespace velmoria::service::util
