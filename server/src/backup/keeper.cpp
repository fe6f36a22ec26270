/*
 * Keeps the backups folder in step with the plan from planFor: each round lists the folder, takes
 * the copies that are due and then deletes what the plan names. A background thread runs the
 * rounds, and mutex_ makes rounds and restores take turns, while listing goes without the lock.
 * File names are the only record, so the folder is read afresh each time. takeBeforeUpdate works
 * without a Keeper, its mutex or its thread.
 */
#include "backup/keeper.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "backup/retention.h"
#include "backup/sqlite_backup.h"
#include "util/log.h"
#include "util/private_files.h"

namespace velmoria::service::backup {
namespace {

namespace fs = std::filesystem;

std::string localFormat(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

// A folder that is missing or cannot be opened gives an empty list, since the error code form of
// the iterator does not throw on opening.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  return names;
}

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Daily:
      return "daily";
    case Kind::Weekly:
      return "weekly";
    case Kind::BeforeUpdate:
      return "beforeUpdate";
    case Kind::BeforeRestore:
      return "beforeRestore";
  }
  return "daily";
}

// Partial copies left by a process that was killed while writing one.
void removeLeftovers(const fs::path& folder) {
  for (const auto& name : namesIn(folder)) {
    if (name.starts_with(".") && name.find(".partial") != std::string::npos) {
      std::error_code ignored;
      fs::remove(folder / name, ignored);
    }
  }
}

}  // namespace

std::string localDay() {
  return localFormat("%Y-%m-%d");
}
std::string localStamp() {
  return localFormat("%Y-%m-%dT%H%M%S");
}

Keeper::Keeper(fs::path store, fs::path folder, util::Log& log, std::function<std::string()> today)
    : store_(std::move(store)), folder_(std::move(folder)), log_(log), today_(std::move(today)) {
  util::makePrivateDir(folder_);
  // Runs before startThread() can be called, so it cannot delete a partial file that this keeper
  // is writing.
  removeLeftovers(folder_);
}

Keeper::~Keeper() {
  {
    // keepUp() holds the same mutex, so this waits for a running round. Setting the flag under the
    // lock also keeps the thread from missing the wake-up between testing stopping_ and going to
    // sleep.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Keeper::keepUp() {
  std::lock_guard lock(mutex_);
  auto today = today_();
  auto plan = planFor(today, namesIn(folder_));
  try {
    if (plan.takeDaily) copyStore(store_, folder_ / dailyName(today));
    if (plan.takeWeekly) {
      // The week's copy is the day's copy again, taken the same way (never a file copy).
      copyStore(store_, folder_ / weeklyName(today));
    }
  } catch (const std::exception& e) {
    log_.line(std::string("backup not taken: ") + e.what());
    // Leaves before the removals: the plan counts the new copies as present, so deleting now could
    // leave fewer than the kept number.
    return;
  }
  for (const auto& name : plan.remove) {
    std::error_code ignored;
    fs::remove(folder_ / name, ignored);
  }
}

void Keeper::startThread() {
  thread_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      // keepUp() locks mutex_ itself and std::mutex is not recursive, so the lock must be given up
      // around the call.
      lock.unlock();
      keepUp();
      lock.lock();
      wake_.wait_for(lock, std::chrono::hours(1), [this] { return stopping_; });
    }
  });
}

std::vector<StoredCopy> Keeper::list() const {
  std::vector<StoredCopy> copies;
  for (const auto& name : namesIn(folder_)) {
    auto copy = parseCopyName(name);
    if (!copy) continue;
    std::error_code error;
    auto bytes = fs::file_size(folder_ / name, error);
    copies.push_back({copy->name, kindName(copy->kind), copy->day, error ? 0 : bytes});
  }
  // Within one day the names decide, in descending order: weekly, daily, before-update,
  // before-restore.
  std::sort(copies.begin(), copies.end(), [](const StoredCopy& a, const StoredCopy& b) {
    return a.day != b.day ? a.day > b.day : a.name > b.name;
  });
  return copies;
}

fs::path Keeper::pathOf(std::string_view name) const {
  for (const auto& copy : list()) {
    if (copy.name == name) return folder_ / copy.name;
  }
  return {};
}

void Keeper::restore(std::string_view name) {
  auto copy = pathOf(name);
  if (copy.empty()) throw std::runtime_error("no such copy");
  std::lock_guard lock(mutex_);
  restoreStore(copy, store_, folder_ / beforeRestoreName(localStamp()));
  auto plan = planFor(today_(), namesIn(folder_));
  for (const auto& old : plan.remove) {
    // Only this kind is trimmed here. The plan may also name a daily or weekly copy whose
    // replacement has not been taken yet.
    if (parseCopyName(old)->kind != Kind::BeforeRestore) continue;
    std::error_code ignored;
    fs::remove(folder_ / old, ignored);
  }
}

fs::path takeBeforeUpdate(const fs::path& store, const fs::path& folder) {
  util::makePrivateDir(folder);
  auto target = folder / beforeUpdateName(localStamp());
  copyStore(store, target);
  // Old copies of this kind past their count go, as the keeper's plan says.
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  // The new copy is already among the names and counts towards the limit: with 4 older ones there
  // are 5, and the oldest goes.
  auto plan = planFor(localDay(), names);
  for (const auto& name : plan.remove) {
    if (parseCopyName(name)->kind != Kind::BeforeUpdate) continue;
    fs::remove(folder / name, error);
  }
  return target;
}

}  // namespace velmoria::service::backup
