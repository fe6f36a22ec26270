// Two instances of the service on one PostgreSQL database, as a team runs it
// behind a reverse proxy: whatever one instance hands out, the other accepts,
// and writers spread over both cannot double-book a stretch of time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

#include "support/service_fixture.h"

namespace velmoria::testing {
namespace {

class SharedStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    first = std::make_unique<RunningService>();
    if (!first->onPostgres()) GTEST_SKIP() << "instances share a store only on PostgreSQL";
    service::ServiceConfig config;
    config.databaseUrl = first->databaseUrl();
    second = std::make_unique<RunningService>(config);
  }
  void TearDown() override {
    second.reset();
    first.reset();
  }
  std::unique_ptr<RunningService> first;
  std::unique_ptr<RunningService> second;
};

TEST_F(SharedStoreTest, SessionsCaptchasAndCodesFromOneInstanceWorkOnTheOther) {
  auto account = first->signUp("team@example.com", "team-pass");
  EXPECT_EQ(second->get("/api/auth/me", account.token).status, 200);

  auto [captchaId, answer] = first->solvedCaptcha();
  auto signedIn = second->post("/api/auth/login", {{"email", account.email},
                                                   {"password", "team-pass"},
                                                   {"captchaId", captchaId},
                                                   {"captchaAnswer", answer}});
  ASSERT_EQ(signedIn.status, 200) << signedIn.raw;
  auto token = signedIn.body["data"]["token"].get<std::string>();
  EXPECT_EQ(first->get("/api/auth/me", token).status, 200);

  // Each instance writes mail to its own outbox; the code is checked elsewhere.
  ASSERT_EQ(first->post("/api/auth/send-login-code", {{"email", account.email}}).status, 200);
  auto code = mailedCode(first->lastMailTo(account.email)->text);
  auto byCode = second->post("/api/auth/login-with-code", {{"email", account.email}, {"code", code}});
  EXPECT_EQ(byCode.status, 200) << byCode.raw;

  ASSERT_EQ(second->post("/api/auth/logout", Json::object(), token).status, 200);
  EXPECT_EQ(first->get("/api/auth/me", token).status, 401);
}

TEST_F(SharedStoreTest, WritersOnBothInstancesNeverDoubleBookAStretchOfTime) {
  auto account = first->signUp("writers@example.com");
  // Six hours, and the same hours shifted by half an hour: every shifted
  // record overlaps two plain ones, so which of them win is a race, but no
  // two stored records may overlap.
  std::vector<std::pair<std::string, std::string>> slots;
  for (int h = 1; h <= 6; ++h) {
    char a[40], b[40], c[40], d[40];
    std::snprintf(a, sizeof a, "2026-03-02T%02d:00:00.000Z", h);
    std::snprintf(b, sizeof b, "2026-03-02T%02d:00:00.000Z", h + 1);
    std::snprintf(c, sizeof c, "2026-03-02T%02d:30:00.000Z", h);
    std::snprintf(d, sizeof d, "2026-03-02T%02d:30:00.000Z", h + 1);
    slots.emplace_back(a, b);
    slots.emplace_back(c, d);
  }
  std::atomic<int> stored{0};
  std::atomic<int> refused{0};
  std::atomic<int> other{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < 8; ++w) {
    writers.emplace_back([&, w] {
      auto mine = slots;
      std::shuffle(mine.begin(), mine.end(), std::mt19937(static_cast<unsigned>(w)));
      RunningService& target = w % 2 == 0 ? *first : *second;
      for (const auto& [start, end] : mine) {
        auto r = target.post("/api/records",
                             {{"startTime", start}, {"endTime", end}, {"content", "w" + std::to_string(w)}},
                             account.token);
        if (r.status == 200 || r.status == 201) {
          ++stored;
        } else if (r.status == 409) {
          ++refused;
        } else {
          ++other;
        }
      }
    });
  }
  for (auto& t : writers) t.join();
  EXPECT_EQ(other.load(), 0);
  EXPECT_EQ(stored.load() + refused.load(), 8 * static_cast<int>(slots.size()));
  // Four records can already leave no free hour (01:30, 03:00, 04:30, 06:00), so that is the
  // fewest a correct race ends with. What must hold is that a refusal only ever met a real
  // overlap: every offered hour overlaps a stored record.
  EXPECT_GE(stored.load(), 4);
  constexpr long long kDayStartMs = 1772409600000LL;  // 2026-03-02T00:00:00Z
  for (int h = 1; h <= 6; ++h) {
    for (int halfHours : {0, 1}) {
      long long start = kDayStartMs + (h * 60LL + halfHours * 30LL) * 60'000LL;
      long long end = start + 3'600'000LL;
      EXPECT_NE(first->sqlText("SELECT COUNT(*) FROM records WHERE start_time < " + std::to_string(end) +
                               " AND end_time > " + std::to_string(start)),
                "0")
          << "the hour from " << start << " ms was refused without an overlapping record";
    }
  }
  EXPECT_EQ(first->sqlText("SELECT COUNT(*) FROM records"), std::to_string(stored.load()));
  EXPECT_EQ(first->sqlText("SELECT COUNT(*) FROM records a JOIN records b ON a.id < b.id"
                           " AND a.start_time < b.end_time AND b.start_time < a.end_time"),
            "0");
}

TEST_F(SharedStoreTest, AListReadOnOneInstanceShowsChangesMadeThroughTheOther) {
  auto account = first->signUp("lists@example.com");
  const std::string day = "/api/records?startDate=2026-12-01&endDate=2026-12-01";
  auto add = [&](RunningService& via, const std::string& start, const std::string& end) {
    auto r = via.post("/api/records", {{"startTime", start}, {"endTime", end}, {"content", "记录"}},
                      account.token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["record"]["id"].get<std::int64_t>();
  };
  auto countOn = [&](RunningService& via) {
    auto r = via.get(day, account.token);
    EXPECT_EQ(r.status, 200) << r.raw;
    return r.body["data"]["records"].size();
  };
  add(*first, "2026-12-01T09:00:00+08:00", "2026-12-01T10:00:00+08:00");
  EXPECT_EQ(countOn(*first), 1u);
  EXPECT_EQ(countOn(*first), 1u);  // the same read again, answered from what the first kept

  auto id = add(*second, "2026-12-01T11:00:00+08:00", "2026-12-01T12:00:00+08:00");
  EXPECT_EQ(countOn(*first), 2u);
  ASSERT_EQ(second->put("/api/records/" + std::to_string(id), {{"content", "改过"}}, account.token).status, 200);
  auto changed = first->get(day, account.token);
  EXPECT_EQ(changed.body["data"]["records"][0]["content"], "改过") << changed.raw;
  ASSERT_EQ(second->del("/api/records/" + std::to_string(id), Json::object(), account.token).status, 200);
  EXPECT_EQ(countOn(*first), 1u);
}

TEST_F(SharedStoreTest, ALostConnectionIsReopenedAndHealthSaysTheStoreIsReachable) {
  auto account = first->signUp("reconnect@example.com");
  auto health = first->get("/api/health");
  ASSERT_EQ(health.status, 200);
  EXPECT_EQ(health.body["data"]["database"], "ok");
  // The server ends every connection of the service (a restart, a proxy's idle cut).
  second->execSql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                  " WHERE datname = current_database() AND pid <> pg_backend_pid()");
  EXPECT_EQ(first->get("/api/auth/me", account.token).status, 200);
  EXPECT_EQ(first->get("/api/health").status, 200);
}

}  // namespace
}  // namespace velmoria::testing
