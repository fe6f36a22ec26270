/*
 * Delays repeated sign-in attempts using counters in sign_in_failures. signInSubjects builds the
 * keys, beginSignInAttempt refuses or adds one to each count, and signInAttemptSucceeded undoes
 * that for the same subjects. The last two open their own transactions, so callers run them
 * outside theirs.
 */
#include "accounts/sign_in_limits.h"

#include <algorithm>

#include "db/database.h"
#include "http/message.h"

namespace velmoria::service::accounts {

namespace {

constexpr std::int64_t kMaxDelaySeconds = 15 * 60;
// A count nobody added to for this long starts again from zero.
constexpr std::int64_t kForgetAfterMs = 60LL * 60 * 1000;
// One address may stand for many people (a shared network, the desktop's loopback).
constexpr int kAddressFreeFailures = 30;
constexpr int kAccountFreeFailures = 5;

}  // namespace

std::vector<LimitSubject> signInSubjects(const std::string& kind, const std::string& email,
                                         const std::string& address) {
  // Wrong codes do not delay password sign-ins, since the kind is in the account key. The address
  // count is shared by both kinds.
  return {{kind + ":" + email, kAccountFreeFailures, true},
          {"address:" + address, kAddressFreeFailures, false}};
}

std::int64_t delayAfter(int failures, int freeFailures) {
  if (failures <= freeFailures) return 0;
  // With 5 free failures, the 6th gives 1 second, the 7th 2, the 8th 4 and the 15th 512; the 16th
  // would give 1024 and is capped at 900. The limit of 20 keeps the shift in range.
  int doublings = std::min(failures - freeFailures - 1, 20);
  return std::min<std::int64_t>(std::int64_t{1} << doublings, kMaxDelaySeconds);
}

void beginSignInAttempt(db::Connection& conn, const std::vector<LimitSubject>& subjects,
                        std::int64_t now) {
  db::Transaction tx(conn);
  std::int64_t wait = 0;
  std::vector<int> counts;
  for (const auto& subject : subjects) {
    int failures = 0;
    std::int64_t last = 0;
    auto s =
        conn.prepare("SELECT failures, last_failure_at FROM sign_in_failures WHERE subject = ?");
    s.bindAll(subject.key);
    if (s.step()) {
      failures = static_cast<int>(s.int64(0));
      last = s.int64(1);
    }
    if (now - last > kForgetAfterMs) failures = 0;
    // The subject with the longest remaining delay decides.
    wait = std::max(wait, last + delayAfter(failures, subject.freeFailures) * 1000 - now);
    counts.push_back(failures);
  }
  if (wait > 0) {
    tx.commit();
    // Rounded up: 1500 ms left is reported as 2 seconds. A refused attempt is not counted, so
    // retrying early does not lengthen the delay.
    http::refuse(429, "登录尝试过于频繁，请" + std::to_string((wait + 999) / 1000) + "秒后再试",
                 "TOO_MANY_ATTEMPTS");
  }
  for (std::size_t i = 0; i < subjects.size(); ++i) {
    // Stores the count computed above instead of adding in SQL, so a forgotten count restarts at
    // 1.
    conn.prepare(
            "INSERT INTO sign_in_failures (subject, failures, last_failure_at) VALUES (?, ?, ?)"
            " ON CONFLICT(subject) DO UPDATE SET failures = excluded.failures,"
            " last_failure_at = excluded.last_failure_at")
        .bindAll(subjects[i].key, counts[i] + 1, now)
        .run();
  }
  // Rows nobody added to for a day no longer matter.
  conn.prepare("DELETE FROM sign_in_failures WHERE last_failure_at < ?")
      .bindAll(now - 24 * kForgetAfterMs)
      .run();
  tx.commit();
}

void signInAttemptSucceeded(db::Connection& conn, const std::vector<LimitSubject>& subjects) {
  db::Transaction tx(conn);
  for (const auto& subject : subjects) {
    if (subject.forgetOnSuccess) {
      conn.prepare("DELETE FROM sign_in_failures WHERE subject = ?").bindAll(subject.key).run();
    } else {
      // Takes back only this attempt, so one person's success does not clear the failures of
      // others at the same address.
      conn.prepare(
              "UPDATE sign_in_failures SET failures = CASE WHEN failures > 0 THEN failures - 1 "
              "ELSE 0 END WHERE subject = ?")
          .bindAll(subject.key)
          .run();
    }
  }
  tx.commit();
}

}  // namespace velmoria::service::accounts
