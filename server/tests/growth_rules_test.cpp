// The growth rules the achievements page states, as pure functions: the
// daily pool of each source, the weekly score with its caps, the tiers and
// the levels with their two gates.
#include <gtest/gtest.h>

#include "growth/rules.h"

namespace velmoria::service::growth {
namespace {

// Runs the growth functions over tables of inputs with literal expected results, so a moved
// threshold or cap shows up as a named row. Each day goes through dayPool and is read back by key
// with this helper, then as a total; weeks go through weekScore and pairs of days and exp through
// levelFor. Tiers are compared by address, so tierFor has to return a reference into kTiers, not a
// copy. The tests share no state.
int got(const DayPool& pool, std::string_view key) {
  for (const auto& item : pool.items)
    if (item.key == key) return item.got;
  // Fails the test without ending it. No row expects -1, so the caller's comparison fails as well
  // and prints the row's name.
  ADD_FAILURE() << "no pool item " << key;
  return -1;
}

struct PoolCase {
  const char* what;
  DayUse use;
  int checkin, duration, todo, review, tag, total;
};

TEST(GrowthRulesTest, EachPoolSourceGivesWhatItsHintSays) {
  const PoolCase cases[] = {
      {"nothing", {}, 0, 0, 0, 0, 0, 0},
      {"59 minutes", {.hours = 0.99, .records = 1}, 5, 0, 0, 0, 0, 5},
      {"one hour", {.hours = 1, .records = 1}, 5, 10, 0, 0, 0, 15},
      {"three hours", {.hours = 3, .records = 1}, 5, 20, 0, 0, 0, 25},
      {"six hours", {.hours = 6, .records = 1}, 5, 30, 0, 0, 0, 35},
      {"a day and a night", {.hours = 20, .records = 1}, 5, 30, 0, 0, 0, 35},
      {"one todo", {.todosDone = 1}, 5, 0, 5, 0, 0, 10},
      {"four todos", {.todosDone = 4}, 5, 0, 20, 0, 0, 25},
      {"nine todos", {.todosDone = 9}, 5, 0, 20, 0, 0, 25},
      {"a diary entry", {.review = true}, 5, 0, 0, 10, 0, 15},
      {"a tagged record", {.records = 2, .taggedRecord = true}, 5, 0, 0, 0, 5, 10},
      {"everything", {6, 3, 0, true, 6, true}, 5, 30, 20, 10, 5, kDailyCap},
  };
  for (const auto& c : cases) {
    auto pool = dayPool(c.use);
    EXPECT_EQ(got(pool, "checkin"), c.checkin) << c.what;
    EXPECT_EQ(got(pool, "duration"), c.duration) << c.what;
    EXPECT_EQ(got(pool, "todo"), c.todo) << c.what;
    EXPECT_EQ(got(pool, "review"), c.review) << c.what;
    EXPECT_EQ(got(pool, "tag"), c.tag) << c.what;
    EXPECT_EQ(pool.total, c.total) << c.what;
  }
}

TEST(GrowthRulesTest, TheWeeklyScoreKeepsEachCapAndEightAtMost) {
  struct Case {
    const char* what;
    WeekUse week;
    int score;
  };
  const Case cases[] = {
      {"an empty week", {}, 0},
      {"one active day", {.activeDays = 1}, 0},
      {"five active days", {.activeDays = 5}, 2},
      {"seven out of seven", {.activeDays = 7}, 4},
      {"9.9 hours", {.hours = 9.9}, 0},
      {"ten hours", {.hours = 10}, 1},
      {"forty hours, capped", {.hours = 40}, 2},
      {"three entries", {.reviews = 3}, 1},
      {"seven entries, capped", {.reviews = 7}, 2},
      {"ten todos", {.todosDone = 10}, 1},
      {"fifty todos, capped", {.todosDone = 50}, 2},
      {"a full week: 3 + 1 + 2 + 2 + 2 = 10, capped", {7, 60, 7, 50}, kWeekScoreMax},
      {"six active days and every cap", {6, 60, 6, 50}, 8},
  };
  for (const auto& c : cases)
    EXPECT_EQ(weekScore(c.week), c.score) << c.what;
  // The full week is compared with the constant and would follow a change of it; this pins its
  // value.
  EXPECT_EQ(kWeekScoreMax, 8);
}

TEST(GrowthRulesTest, TiersAndLevelsFollowTheirTables) {
  const char* keys[] = {"start", "advance", "excellent", "superb", "top"};
  // A tier's min belongs to that tier and one point less to the tier before it. A tier added to
  // kTiers needs its key in the list above, because the loop runs to the table's size.
  for (std::size_t i = 0; i < kTiers.size(); ++i) {
    EXPECT_EQ(kTiers[i].key, keys[i]);
    EXPECT_EQ(&tierFor(kTiers[i].min), &kTiers[i]);
    if (i > 0) {
      EXPECT_EQ(&tierFor(kTiers[i].min - 1), &kTiers[i - 1]);
    }
  }
  EXPECT_EQ(tierAfter(kTiers.back()), nullptr);

  struct Case {
    int days;
    std::int64_t exp;
    int level;
  };
  // Both gates must be passed: 1 day with 9 exp stays at level 1, 6 days with 5000 exp at level 2,
  // and 799 days with 99999 exp at level 7.
  const Case cases[] = {{0, 0, 1},       {1, 10, 2},      {1, 9, 1},        {6, 5000, 2},
                        {7, 120, 3},     {30, 600, 4},    {100, 2200, 5},   {200, 5000, 6},
                        {400, 12000, 7}, {800, 30000, 8}, {5000, 29999, 7}, {799, 99999, 7}};
  for (const auto& c : cases)
    EXPECT_EQ(levelFor(c.days, c.exp), c.level) << c.days << " days, " << c.exp << " exp";
}

TEST(GrowthRulesTest, AWeekStartsOnMonday) {
  // 2026-03-02 is a Monday: day 20514 since 1970-01-01.
  constexpr DayNumber monday = 20514;
  // Day 0 was a Thursday, so rounding down to a multiple of 7 would begin weeks on Thursday. 20514
  // = 7 * 2930 + 4, and day 4 was a Monday.
  for (DayNumber d = monday; d < monday + 7; ++d)
    EXPECT_EQ(weekStart(d), monday) << d;
  EXPECT_EQ(weekStart(monday - 1), monday - 7);
}

}  // namespace
}  // namespace velmoria::service::growth
