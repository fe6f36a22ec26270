// The service's log: one line per request and per fault. Callers pass only
// method, path, status and timing — never headers, queries or bodies, which
// may carry tokens, passwords or codes.
#pragma once

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>

namespace velmoria::service::util {

class Log {
 public:
  // Lines go to `file` (rotated once past a few megabytes) and, when asked,
  // to standard error.
  Log(std::filesystem::path file, bool toStderr);
  void line(std::string_view text);

 private:
  std::mutex mutex_;  // lines from worker threads must not interleave
  std::filesystem::path path_;
  std::ofstream out_;
  bool toStderr_;
};

}  // namespace velmoria::service::util
