/*
 * Turns the repository's day, path and hour sums into the figures of a period or of one tag path
 * and writes them as JSON. Both ways start with zonedDays, which turns local day numbers into the
 * instants and offset segments the queries take. computeSummary divides the rows between the
 * period and the one before it and fills a Summary, which writeSummary then only reads.
 * writeTagTrend reads, sums and writes in one call. Sums stay in milliseconds until they are
 * written, so the rounding of single rows cannot add up.
 */
#include "analytics/summary.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "http/json_writer.h"

namespace velmoria::service::analytics {

using records::civilFromDays;
using records::formatDate;

namespace {

// 960 minutes a day, the measure against which the recorded share of a period is taken.
constexpr std::int64_t kWakingMinutesPerDay = 16 * 60;
// A day with records but fewer than 480 minutes counts as `under`.
constexpr std::int64_t kFullDayMinutes = 8 * 60;

// Yields at most three levels and skips empty parts: "a//b/c/d" gives a, b, c, and "a/" gives a.
// An empty path gives an empty list, which callers must handle.
std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at <= path.size() && out.size() < 3) {
    auto slash = path.find('/', at);
    auto part = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    if (!part.empty()) out.push_back(part);
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  return out;
}

// Adds one row to the totals, the day's sums and the tag tree. Touching `dayMs` creates the day's
// entry, and computeSummary later counts these entries as active days.
void addTo(PeriodTotals& t, const DayPathSum& s) {
  t.ms += s.ms;
  t.records += s.records;
  t.dayMs[s.day] += s.ms;
  auto levels = splitPath(s.path);
  // Rows without a tag get a level of their own. This also guarantees that the loop below runs at
  // least once and `node` is set after it.
  if (levels.empty()) levels.push_back(kUntagged);
  t.dayPrimary[s.day][levels[0]] += s.ms;
  auto* nodes = &t.tree;
  TagNode* node = nullptr;
  for (const auto& name : levels) {
    // Each level on the way takes the full time, so a parent includes its children. 60 minutes
    // under "work/code" add 60 to both nodes, but only "code" gets them as direct time. Parts
    // below the third level count as direct time of the third.
    node = &(*nodes)[name];
    node->ms += s.ms;
    node->count += s.records;
    nodes = &node->children;
  }
  node->directMs += s.ms;
}

// Recurses through the children; splitPath keeps the depth at three or less.
void writeNode(http::JsonWriter& w, const TagNode& node) {
  w.beginObject()
      .field("minutes", minutesOf(node.ms))
      .field("count", node.count)
      .field("direct", minutesOf(node.directMs));
  w.key("children").beginObject();
  for (const auto& [name, child] : node.children) {
    w.key(name);
    writeNode(w, child);
  }
  w.endObject().endObject();
}

std::int64_t avgRecordMinutes(const PeriodTotals& t) {
  return t.records ? minutesOf(t.ms / t.records) : 0;
}

}  // namespace

// Cuts the days [firstDay, lastDay] into segments of one offset. The segments join without gaps
// from `fromMs` to `toMs`, and there is at least one even if the offset never changes.
ZonedRange zonedDays(const records::ZoneClock& zone, std::int64_t firstDay, std::int64_t lastDay) {
  ZonedRange range;
  range.fromMs = zone.startOfDay(civilFromDays(firstDay));
  range.toMs = zone.startOfDay(civilFromDays(lastDay + 1));
  // The clock's offset is multiplied by 1000 to get the milliseconds that ZoneSegment holds.
  auto offset = [&](std::int64_t ms) {
    return static_cast<std::int64_t>(zone.offsetAt(ms)) * 1000;
  };
  ZoneSegment current{range.fromMs, range.toMs, offset(range.fromMs)};
  auto dayStart = range.fromMs;
  for (auto day = firstDay; day <= lastDay; ++day) {
    auto next = day == lastDay ? range.toMs : zone.startOfDay(civilFromDays(day + 1));
    // Comparing the day's last millisecond with the running offset is enough to notice a change,
    // given at most one change in a day.
    if (offset(next - 1) != current.offsetMs) {
      // The offset changes during this day: find the first instant of the new one.
      auto lo = dayStart, hi = next - 1;
      // Halves the day until `lo` and `hi` are neighbours. `hi` has the new offset from the start
      // and moves only to instants that differ from the old one, so the next segment can begin
      // there. A day of 86,400,000 ms takes about 27 steps.
      while (hi - lo > 1) {
        auto mid = lo + (hi - lo) / 2;
        (offset(mid) == current.offsetMs ? lo : hi) = mid;
      }
      current.toMs = hi;
      range.segments.push_back(current);
      current = {hi, range.toMs, offset(hi)};
    }
    dayStart = next;
  }
  current.toMs = range.toMs;
  range.segments.push_back(current);
  return range;
}

Summary computeSummary(AnalyticsRepository& repo, std::int64_t userId,
                       const records::ZoneClock& zone, std::int64_t firstDay, std::int64_t lastDay,
                       bool compare) {
  Summary s;
  s.firstDay = firstDay;
  s.lastDay = lastDay;
  s.days = lastDay - firstDay + 1;
  s.hasCompare = compare;
  // The period and the one before it are next to each other: one read covers both. It starts
  // early enough to hold the records begun before the period that run on into it.
  auto range = zonedDays(zone, firstDay, lastDay);
  // For days 100 to 106 the period is 7 days long, so the one before it starts on day 93.
  auto readFirst = compare ? firstDay - s.days : firstDay;
  // Rounds the longest record up to whole days: 25 hours give 2, and no records give 0.
  auto lookBack = (repo.longestRecordMs(userId) + 86400000 - 1) / 86400000;
  auto read = zonedDays(zone, readFirst - lookBack, lastDay);
  auto sums = repo.periodSums(userId, read, firstDay);
  for (const auto& d : sums.dayPaths) {
    if (d.day < readFirst || d.day > lastDay) continue;  // a record's part outside both periods
    // Flags are summed for the period itself only; the one before it gets time, records and tags.
    if (d.day >= firstDay) {
      addTo(s.now, d);
      s.flags += d.flags;
    } else {
      addTo(s.before, d);
    }
  }
  s.now.activeDays = static_cast<std::int64_t>(s.now.dayMs.size());
  s.before.activeDays = static_cast<std::int64_t>(s.before.dayMs.size());
  for (const auto& h : sums.hours) {
    // Division in C++ rounds towards zero, so hours before 1970 are shifted first: hour -1 gives
    // day -1, hour -25 gives day -2. The hour of the day below then stays within 0 to 23, as the
    // array index needs.
    auto day = h.hour >= 0 ? h.hour / 24 : (h.hour - 23) / 24;
    if (day < firstDay || day > lastDay) continue;  // the part of a record past the period
    auto hour = static_cast<std::size_t>(h.hour - day * 24);
    s.hourMs[hour] += h.ms;
    s.heatMs[static_cast<std::size_t>(weekdayOf(day))][hour] += h.ms;
  }
  auto first = formatDate(civilFromDays(firstDay)), last = formatDate(civilFromDays(lastDay));
  s.reviewDays = static_cast<std::int64_t>(repo.reviewDays(userId, first, last).size());
  s.todos = repo.todoSums(userId, first, last, range);
  return s;
}

// The report route hashes this text to recognise unchanged figures. Adding, renaming or reordering
// fields changes the hash, after which stored reports no longer match and are written anew.
void writeSummary(http::JsonWriter& w, const Summary& s) {
  const auto& now = s.now;
  w.beginObject();
  w.key("range")
      .beginObject()
      .field("start", formatDate(civilFromDays(s.firstDay)))
      .field("end", formatDate(civilFromDays(s.lastDay)))
      .field("days", s.days)
      .endObject();

  const auto& f = s.flags;
  // Rounded to one decimal: a sum of 13 over 3 rated records gives 4.333 and is written as 4.3.
  // Without ratings it is 0, which `ratedCount` tells apart.
  double ratingAvg =
      f.rated ? std::round(static_cast<double>(f.ratingSum) / f.rated * 10) / 10 : 0.0;
  w.key("totals")
      .beginObject()
      .field("minutes", minutesOf(now.ms))
      .field("activeDays", now.activeDays)
      .field("avgRecordMinutes", avgRecordMinutes(now))
      .field("records", now.records)
      .field("ratedCount", f.rated)
      .field("ratingAvg", ratingAvg)
      .endObject();
  if (s.hasCompare) {
    w.key("compareTotals")
        .beginObject()
        .field("minutes", minutesOf(s.before.ms))
        .field("activeDays", s.before.activeDays)
        .field("avgRecordMinutes", avgRecordMinutes(s.before))
        .endObject();
  } else {
    w.key("compareTotals").null();
  }

  w.key("tree").beginObject();
  for (const auto& [name, node] : now.tree) {
    w.key(name);
    writeNode(w, node);
  }
  w.endObject();
  w.key("comparePrimary").beginObject();
  for (const auto& [name, node] : s.before.tree)
    w.field(name, minutesOf(node.ms));
  w.endObject();

  // `weekdayDays` counts all calendar days of the period, also those without records, so that the
  // reader can form an average per weekday.
  std::array<std::int64_t, 7> weekdayMs{}, weekdayDays{};
  w.key("daily").beginArray();
  for (auto day = s.firstDay; day <= s.lastDay; ++day) {
    // Each day gets an entry, with 0 minutes if nothing was recorded. The count comes first
    // because at() throws for a missing day.
    auto ms = now.dayMs.count(day) ? now.dayMs.at(day) : 0;
    weekdayMs[static_cast<std::size_t>(weekdayOf(day))] += ms;
    ++weekdayDays[static_cast<std::size_t>(weekdayOf(day))];
    w.beginObject().field("date", formatDate(civilFromDays(day))).field("minutes", minutesOf(ms));
    w.key("byPrimary").beginObject();
    if (auto it = now.dayPrimary.find(day); it != now.dayPrimary.end()) {
      for (const auto& [name, pms] : it->second)
        w.field(name, minutesOf(pms));
    }
    w.endObject().endObject();
  }
  w.endArray();

  w.key("hourTotals").beginArray();
  for (auto ms : s.hourMs)
    w.value(minutesOf(ms));
  w.endArray();
  w.key("weekday").beginArray();
  for (std::size_t i = 0; i < 7; ++i) {
    w.beginObject()
        .field("minutes", minutesOf(weekdayMs[i]))
        .field("days", weekdayDays[i])
        .endObject();
  }
  w.endArray();
  w.key("heat").beginArray();
  for (const auto& row : s.heatMs) {
    w.beginArray();
    for (auto ms : row)
      w.value(minutesOf(ms));
    w.endArray();
  }
  w.endArray();

  w.key("depth")
      .beginObject()
      .field("deep", f.deep)
      .field("focus", f.focus)
      .field("medium", f.medium)
      .field("short", f.shortish)
      .field("fragment", f.fragment)
      .endObject();
  // A share between 0 and 1; the test avoids dividing by zero in a period without records.
  w.field("linkRate",
          f.records ? static_cast<double>(f.linked) / static_cast<double>(f.records) : 0.0);

  std::int64_t under = 0;
  // Days without an entry are not visited here; they appear in `blankDays` instead.
  for (const auto& [day, ms] : now.dayMs) {
    if (minutesOf(ms) < kFullDayMinutes) ++under;
  }
  // Seven days give 6720 waking minutes, so 3360 recorded minutes are a ratio of 0.5. More time
  // than that is capped at 1 on writing.
  auto waking = static_cast<double>(s.days * kWakingMinutesPerDay);
  w.key("coverage")
      .beginObject()
      .field("recordedRatio", std::min(1.0, static_cast<double>(minutesOf(now.ms)) / waking))
      .field("blankDays", s.days - now.activeDays)
      .field("under", under)
      .field("untagged", f.untagged)
      .field("noReviewDays", s.days - s.reviewDays)
      .endObject();

  const auto& t = s.todos;
  w.key("todo")
      .beginObject()
      .field("total", t.total)
      .field("completed", t.completed)
      .field("inProgress", t.inProgress);
  // Summed while the entries are written, because the total follows the array.
  std::int64_t planTotal = 0;
  w.key("plan").beginArray();
  for (const auto& p : t.plan) {
    planTotal += p.planMinutes;
    w.beginObject()
        .field("id", p.id)
        .field("title", p.title)
        .field("planMinutes", p.planMinutes)
        .field("actualMinutes", minutesOf(p.actualMs))
        .endObject();
  }
  w.endArray().field("planTotal", planTotal);
  w.key("completedByDay").beginArray();
  for (const auto& [day, count] : t.completedByDay) {
    if (day < s.firstDay || day > s.lastDay) continue;
    w.beginObject().field("date", formatDate(civilFromDays(day))).field("count", count).endObject();
  }
  w.endArray();
  w.key("byPriority").beginObject();
  // Each quadrant is written as a pair, done first and then total, under q1 to q4.
  for (std::size_t q = 0; q < 4; ++q) {
    w.key("q" + std::to_string(q + 1))
        .beginArray()
        .value(t.quadrantDone[q])
        .value(t.quadrantTotal[q])
        .endArray();
  }
  w.endObject().endObject();
  w.endObject();
}

void writeTagTrend(http::JsonWriter& w, AnalyticsRepository& repo, std::int64_t userId,
                   const records::ZoneClock& zone, const std::string& path, int weeks,
                   std::int64_t today) {
  // weekdayOf counts from Monday as 0, so a Wednesday goes back 2 days.
  auto thisMonday = today - weekdayOf(today);
  // The current week is one of the `weeks`: 12 weeks start 77 days before this Monday. The range
  // runs to this Sunday, so the last bucket may still be filling.
  auto firstDay = thisMonday - 7 * (weeks - 1);
  auto range = zonedDays(zone, firstDay, thisMonday + 6);
  std::vector<std::int64_t> weekMs(static_cast<std::size_t>(weeks), 0);
  std::map<std::string, std::int64_t> childMs;
  auto depth = splitPath(path).size();
  for (const auto& s : repo.dayPathSums(userId, range, path)) {
    // Whole weeks from the first Monday: day `firstDay` + 8 falls into bucket 1.
    weekMs[static_cast<std::size_t>((s.day - firstDay) / 7)] += s.ms;
    auto levels = splitPath(s.path);
    // Time goes to the level just below the asked path: for "work", a row "work/code/x" counts
    // under "code". Rows at the path itself have no child and appear only in the weeks and hours.
    if (levels.size() > depth) childMs[levels[depth]] += s.ms;
  }
  std::array<std::int64_t, 24> hourMs{};
  for (const auto& h : repo.hourSums(userId, range, path)) {
    // Folds all days onto the 24 clock hours. The added 24 keeps negative hours in range: -1
    // becomes 23.
    hourMs[static_cast<std::size_t>(((h.hour % 24) + 24) % 24)] += h.ms;
  }
  std::vector<std::pair<std::string, std::int64_t>> children(childMs.begin(), childMs.end());
  // Largest child first; equal ones keep the name order of the map.
  std::stable_sort(children.begin(), children.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });

  w.beginObject().field("path", path).key("weeks").beginArray();
  for (int k = 0; k < weeks; ++k) {
    w.beginObject()
        .field("weekStart", formatDate(civilFromDays(firstDay + 7 * k)))
        .field("minutes", minutesOf(weekMs[static_cast<std::size_t>(k)]))
        .endObject();
  }
  w.endArray().key("children").beginArray();
  for (const auto& [name, ms] : children) {
    w.beginObject().field("name", name).field("minutes", minutesOf(ms)).endObject();
  }
  w.endArray().key("hours").beginArray();
  for (auto ms : hourMs)
    w.value(minutesOf(ms));
  w.endArray().endObject();
}

}  // namespace velmoria::service::analytics
