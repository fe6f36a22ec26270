/*
 * Writes timestamped lines to an append-only file, to standard error, or to both, after moving an
 * overgrown file aside at construction.
 */
#include "util/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "util/private_files.h"

namespace velmoria::service::util {

namespace {
constexpr std::uintmax_t kRotateAt = 4 * 1024 * 1024;

std::string timestamp() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}
}  // namespace

Log::Log(std::filesystem::path file, bool toStderr) : path_(std::move(file)), toStderr_(toStderr) {
  if (!path_.empty()) {
    std::error_code ec;
    // For a missing file file_size sets ec and returns the largest value, so ec must be read after
    // the call; && keeps that order.
    if (std::filesystem::file_size(path_, ec) > kRotateAt && !ec) {
      // The rename replaces an earlier ".1" file, so one old log is kept at most.
      std::filesystem::rename(path_, path_.string() + ".1", ec);
    }
    out_.open(path_, std::ios::app);
    makePrivateFile(path_);
  }
}

void Log::line(std::string_view text) {
  std::string entry = timestamp();
  entry += ' ';
  entry += text;
  entry += '\n';
  std::lock_guard lock(mutex_);
  if (out_.is_open()) {
    out_ << entry;
    out_.flush();
  }
  if (toStderr_) std::fputs(entry.c_str(), stderr);
}

}  // namespace velmoria::service::util
