// The backups folder of an SQLite store (<data>/backups): a copy a day and one
// a week, kept by backup/retention.h, taken on a thread of their own so that
// neither start-up nor requests wait for them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmoria::service::util {
class Log;
}

namespace velmoria::service::backup {

struct StoredCopy {
  std::string name;
  std::string kind;  // "daily", "weekly", "beforeUpdate" or "beforeRestore"
  std::string day;   // YYYY-MM-DD, local
  std::uintmax_t bytes = 0;
};

// Today on the machine's clock, in its zone (YYYY-MM-DD), and the same with the
// time as YYYY-MM-DDTHHMMSS.
std::string localDay();
std::string localStamp();

class Keeper {
 public:
  Keeper(std::filesystem::path store, std::filesystem::path folder, util::Log& log,
         std::function<std::string()> today = localDay);
  ~Keeper();  // stops the thread; a copy being written is finished first
  Keeper(const Keeper&) = delete;
  Keeper& operator=(const Keeper&) = delete;

  // Takes today's copies if missing and removes the ones past their count.
  // Failures are logged (never with the store's contents) and tried again later.
  void keepUp();
  // keepUp() now on a thread, then every hour until the keeper ends.
  void startThread();
  // The copies in the folder, newest first.
  std::vector<StoredCopy> list() const;
  // The path of a listed copy, or empty when `name` is none of them (a name
  // from a request never reaches the file system unless it is one).
  std::filesystem::path pathOf(std::string_view name) const;
  // Puts the listed copy `name` back as the store, keeping the store as it was
  // as a before-restore copy first. Throws std::runtime_error.
  void restore(std::string_view name);
  const std::filesystem::path& folder() const { return folder_; }
  const std::filesystem::path& store() const { return store_; }

 private:
  std::filesystem::path store_;
  std::filesystem::path folder_;
  util::Log& log_;
  std::function<std::string()> today_;
  mutable std::mutex mutex_;  // one copy at a time: the thread's and a restore's keep-aside
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

// A copy before the schema changes, named after the local time.
std::filesystem::path takeBeforeUpdate(const std::filesystem::path& store,
                                       const std::filesystem::path& folder);

}  // namespace velmoria::service::backup
