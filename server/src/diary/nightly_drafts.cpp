#include "diary/nightly_drafts.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "accounts/time_zone.h"
#include "db/database.h"
#include "diary/diary_advisor.h"
#include "diary/repository.h"
#include "diary/routes_internal.h"
#include "http/json.h"
#include "records/time_text.h"
#include "records/zone_clock.h"
#include "util/log.h"

namespace velmoria::service::diary {

namespace {

std::string statusJson(const std::string& status, const std::string& message) {
  return http::dump(
      http::Json{{"status", status}, {"message", message}, {"retryAutomatically", false}});
}

// One account's run for its local `day`, in one write transaction with the claim of the day. A
// day with nothing to write from is not claimed, so a moment noted later that evening still gets
// its draft on a later run.
bool composeFor(db::Connection& conn, std::int64_t userId, const std::string& day,
                const records::ZoneClock& clock, std::int64_t nowMs) {
  db::Transaction tx(conn);
  DiaryRepository repo(conn, userId);
  if (!repo.claimNightlyDay(day)) return false;
  auto stream = repo.streamDay(day);
  auto materials = materialsOf(repo, day, clock);
  if (materials.moments.empty() && materials.activities.empty() && materials.todos.empty()) {
    return false;  // the claim is rolled back with the transaction
  }
  try {
    stream.draftJson = composedDraft(advisor(), day, materials, "auto", nowMs);
    stream.autoStatusJson = statusJson("completed", "已按时整理好这一天的日记草稿。");
  } catch (const std::exception&) {
    stream.autoStatusJson = statusJson("failed", "定时整理没有完成。");
  }
  repo.saveStreamDay(day, stream);
  tx.commit();
  return true;
}

}  // namespace

NightlyDrafts::NightlyDrafts(db::Database& db, util::Log& log, std::function<std::int64_t()> now)
    : db_(db), log_(log), now_(std::move(now)) {}

NightlyDrafts::~NightlyDrafts() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

int NightlyDrafts::runDue() {
  auto nowMs = now_();
  int composed = 0;
  auto conn = db_.connection();
  for (const auto& account : DiaryRepository::nightlyAccounts(*conn)) {
    try {
      auto zone = account.settings.timezone;
      if (zone.empty() || !accounts::isKnownTimeZone(zone))
        zone = accounts::accountTimeZone(*conn, account.userId);
      auto clock = records::ZoneClock::of(zone);
      auto local = records::formatLocalMinute(nowMs, *clock);  // "YYYY-MM-DD HH:MM"
      auto day = local.substr(0, 10);
      if (local.substr(11) < account.settings.time || account.lastDay == day) continue;
      composed += composeFor(*conn, account.userId, day, *clock, nowMs) ? 1 : 0;
    } catch (const std::exception& e) {
      log_.line("nightly draft of account " + std::to_string(account.userId) +
                " not composed: " + e.what());
    }
  }
  return composed;
}

void NightlyDrafts::startThread(std::chrono::milliseconds every) {
  thread_ = std::thread([this, every] {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      lock.unlock();
      try {
        runDue();
      } catch (const std::exception& e) {
        log_.line(std::string("nightly drafts not run: ") + e.what());
      }
      lock.lock();
      // Waits in short sleeps rather than one timed wait: a timed wait sets its deadline on a
      // clock that a faked wall clock (tests run at chosen instants) can move, a sleep does not.
      for (auto waited = std::chrono::milliseconds(0); waited < every && !stopping_;) {
        auto slice = std::min(every - waited, std::chrono::milliseconds(20));
        lock.unlock();
        std::this_thread::sleep_for(slice);
        waited += slice;
        lock.lock();
      }
    }
  });
}

}  // namespace velmoria::service::diary
