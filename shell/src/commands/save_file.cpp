/*
 * Lets the main window save bytes to a path that the save permits accept. The command checks the
 * caller and the path, uses up the permit, then hands the bytes to writeFileReplacing, which fills
 * a temporary file and renames it over the target. pathForPage serves the step before that,
 * refusing native names that would not survive being passed to the page and back as text.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shell_commands.h"

namespace velmoria::shell {
namespace {

std::string systemError(int error) {
  return std::strerror(error);
}

// mkstemp creates files readable by their owner only, so the mode has to be set explicitly. An
// existing target passes on its own permission bits; a new file gets the usual default, for
// example 0666 with mask 022 gives 0644.
mode_t modeForNewFile(const std::filesystem::path& target) {
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) return existing.st_mode & 07777;
  // The mask can only be read by setting it, so the second call puts it back.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string writeFileReplacing(const std::filesystem::path& path,
                               std::span<const unsigned char> bytes) {
  // Write through a symbolic link rather than replacing the link itself.
  std::filesystem::path target = path;
  std::error_code ignored;
  if (std::filesystem::is_symlink(path, ignored)) {
    auto resolved = std::filesystem::weakly_canonical(path, ignored);
    if (!ignored) target = resolved;
  }

  // Rename works only within one file system, hence the target's own folder. mkstemp fills in the
  // X characters in place, so this string then names the real file.
  std::string temporary = target.string() + ".velmoria-XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) return systemError(errno);

  // The error number is passed in by value because close and unlink may change errno.
  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return systemError(error);
  };
  if (::fchmod(fd, modeForNewFile(target)) != 0) return fail(errno);
  size_t written = 0;
  // One write may take only part of the bytes, and a signal may interrupt it before it takes any.
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    written += static_cast<size_t>(n);
  }
  // Flushed before the rename, or a crash could leave the target's name on data that never reached
  // the disk.
  if (::fsync(fd) != 0) return fail(errno);
  // The descriptor must not be closed a second time after a failure here, so this path does not go
  // through fail.
  if (::close(fd) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    return systemError(error);
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    return systemError(error);
  }
  return {};
}

std::optional<std::string> pathForPage(std::string_view nativePath) {
  std::size_t i = 0;
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(nativePath[at]); };
  auto continuation = [&](std::size_t at) {
    return at < nativePath.size() && (byte(at) & 0xC0) == 0x80;
  };
  while (i < nativePath.size()) {
    unsigned char c = byte(i);
    // The lead byte's top bits give the sequence length: 0xC3 is 110 00011, so 2. A stray
    // continuation byte such as 0x80 matches nothing and gives 0.
    std::size_t length = c < 0x80           ? 1
                         : (c >> 5) == 0x6  ? 2
                         : (c >> 4) == 0xE  ? 3
                         : (c >> 3) == 0x1E ? 4
                                            : 0;
    if (length == 0 || (c == 0)) return std::nullopt;
    // This also checks the bounds, so byte(i + 1) below is within the text.
    for (std::size_t k = 1; k < length; ++k) {
      if (!continuation(i + k)) return std::nullopt;
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (length == 2 && c < 0xC2) return std::nullopt;
    // E0 9F BF would be U+07FF, which fits in two bytes, and ED A0 80 would be the surrogate
    // U+D800.
    if (length == 3) {
      unsigned char next = byte(i + 1);
      if ((c == 0xE0 && next < 0xA0) || (c == 0xED && next >= 0xA0)) return std::nullopt;
    }
    // F0 8F BF BF would be U+FFFF, which fits in three bytes, and F4 90 80 80 would be U+110000.
    if (length == 4) {
      unsigned char next = byte(i + 1);
      if ((c == 0xF0 && next < 0x90) || c > 0xF4 || (c == 0xF4 && next >= 0x90))
        return std::nullopt;
    }
    i += length;
  }
  return std::string(nativePath);
}

void registerSaveFileCommand(CommandRegistry& registry, SavePermits& permits) {
  registry.add("save_file", {{"path", ArgKind::Text}, {"bytes", ArgKind::Bytes}},
               [&permits](const CommandCall& call) {
                 // Only the main window may write files; the widget and document
                 // windows never need to, so a fault in them cannot either.
                 if (call.caller.windowLabel != "main")
                   return CommandResult::failure(std::string(kMainWindowRequired));
                 auto path = call.args.at("path").get<std::string>();
                 if (path.empty()) return CommandResult::failure(std::strerror(ENOENT));
                 if (!permits.consume(path))
                   return CommandResult::failure(std::string(kPathNotChosen));
                 auto bytes = bytesArgument(call.args.at("bytes"));
                 std::string error = writeFileReplacing(path, bytes);
                 if (!error.empty()) return CommandResult::failure(std::move(error));
                 return CommandResult::success();
               });
}

}  // namespace velmoria::shell
