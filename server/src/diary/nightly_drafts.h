// The nightly diary draft: once an account's local clock (the zone it chose
// for the draft, else its own) reaches the time it chose, the day's draft is
// composed from that day's moments, records and todos by the same local writer
// as a draft asked for by hand, and the stream reports how that went. A day
// gets at most one nightly run, also when several instances share a store.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace velmoria::service::db {
class Database;
}
namespace velmoria::service::util {
class Log;
}

namespace velmoria::service::diary {

class NightlyDrafts {
 public:
  // `now` gives the wall clock in milliseconds since the epoch.
  NightlyDrafts(db::Database& db, util::Log& log, std::function<std::int64_t()> now);
  ~NightlyDrafts();  // ends the thread; a run under way is finished first
  NightlyDrafts(const NightlyDrafts&) = delete;
  NightlyDrafts& operator=(const NightlyDrafts&) = delete;

  // Composes every draft that is due at the clock's present time; answers how many.
  int runDue();
  // runDue() now on a thread of its own, then every `every` until the job ends.
  void startThread(std::chrono::milliseconds every);

 private:
  db::Database& db_;
  util::Log& log_;
  std::function<std::int64_t()> now_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace velmoria::service::diary
