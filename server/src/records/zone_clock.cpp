/*
 * Translates between UTC instants and the calendar days of a named time zone. `ZoneClock::of`
 * reads a zoneinfo file into a list of offset changes plus a closing rule, and keeps the clock in
 * a cache shared by threads. `offsetAt` looks up the list and, from its last entry on, follows the
 * rule; `localDate` and `startOfDay` combine that offset with day numbers counted from 1970-01-01.
 * The free date functions know no zone and can be used without a clock.
 */
#include "records/zone_clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>

#include "accounts/time_zone.h"

namespace velmoria::service::records {

namespace {

constexpr std::int64_t kDay = 86400;
// The offset a clock keeps when its zone is unknown or its file can't be used.
constexpr int kShanghai = 8 * 3600;

// C++ division rounds toward zero, which would put the second before 1970 on day 0; rounding down
// gives day -1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  auto q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int monthLength(int y, int m) {
  static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : lengths[m - 1];
}

// Four-byte values pass through a signed 32-bit type to keep their sign: FF FF FF FF is -1, not
// 4294967295. Offsets west of Greenwich depend on this.
std::int64_t bigEndian(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  if (bytes == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  return static_cast<std::int64_t>(v);
}

}  // namespace

std::int64_t daysFromCivil(const CivilDate& date) {
  // Days before the date counted in 400-year eras that start on 1 March.
  int y = date.year - (date.month <= 2 ? 1 : 0);
  // With years starting in March, the leap day comes last and doesn't shift the months before it.
  std::int64_t era = floorDiv(y, 400);
  auto yoe = static_cast<std::int64_t>(y - era * 400);
  int m = date.month;
  // Five months from March hold 153 days, which this formula spreads correctly: 1 March gives 0, 1
  // January gives (153 * 10 + 2) / 5 = 306.
  std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 is the count from 1 March of year 0 to 1970-01-01, which
  // therefore becomes day 0.
  return era * 146097 + doe - 719468;
}

CivilDate civilFromDays(std::int64_t days) {
  days += 719468;
  std::int64_t era = floorDiv(days, 146097);
  std::int64_t doe = days - era * 146097;
  // Takes the leap days out before dividing by 365. The last term matters on an era's final day:
  // 146096 becomes 145999 and year 399, where 146000 would give year 400.
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months since March: 0 to 9 are March to December, while 10 and 11 are January and February,
  // which belong to the next calendar year.
  std::int64_t mp = (5 * doy + 2) / 153;
  int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  auto y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  return {y, m, d};
}

bool parsePlainDate(std::string_view t, CivilDate* out) {
  // The exact length lets `parseRangeBound` tell a plain date from an instant. On failure `out` is
  // left as it was.
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
  int parts[3] = {0, 0, 0};
  const std::size_t starts[] = {0, 5, 8}, lengths[] = {4, 2, 2};
  for (int i = 0; i < 3; ++i) {
    for (std::size_t k = 0; k < lengths[i]; ++k) {
      char c = t[starts[i] + k];
      if (c < '0' || c > '9') return false;
      parts[i] = parts[i] * 10 + (c - '0');
    }
  }
  // The month is tested first because `monthLength` uses it as an array index.
  if (parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > monthLength(parts[0], parts[1])) {
    return false;
  }
  *out = {parts[0], parts[1], parts[2]};
  return true;
}

std::string formatDate(const CivilDate& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

// The rule string that ends a zoneinfo file, e.g. "CET-1CEST,M3.5.0,M10.5.0/3".
struct ZoneClock::PosixRule {
  struct When {
    char kind = 'M';  // 'M' month/week/day, 'J' 1..365 without 29 Feb, 'N' 0..365
    int month = 0, week = 0, weekday = 0, day = 0;
    // 02:00, the POSIX default for a change without a "/time" part.
    int seconds = 7200;
  };
  int stdOffset = 0;
  bool hasDst = false;
  int dstOffset = 0;
  When start, end;

  // The helpers share the cursor `i`, and each moves it past what it has read. The example above
  // gives a standard offset of 3600, a summer offset of 7200, a start at 02:00 and an end at
  // 03:00. Malformed text yields no rule at all.
  static std::optional<PosixRule> parse(std::string_view s) {
    PosixRule rule;
    std::size_t i = 0;
    auto name = [&] {
      // Bracketed names such as "<+03>" may hold digits and signs, so they are skipped up to the
      // bracket. Names are never stored.
      if (i < s.size() && s[i] == '<') {
        auto close = s.find('>', i);
        if (close == std::string_view::npos) return false;
        i = close + 1;
        return true;
      }
      auto from = i;
      while (i < s.size() && ((s[i] >= 'A' && s[i] <= 'Z') || (s[i] >= 'a' && s[i] <= 'z'))) ++i;
      return i - from >= 3;
    };
    auto number = [&](int* out) {
      if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
      int v = 0;
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
      *out = v;
      return true;
    };
    // [+-]hh[:mm[:ss]] in seconds, sign as written.
    auto clock = [&](int* out) {
      int sign = 1;
      if (i < s.size() && (s[i] == '+' || s[i] == '-')) sign = s[i++] == '-' ? -1 : 1;
      int h = 0, m = 0, sec = 0;
      if (!number(&h)) return false;
      if (i < s.size() && s[i] == ':') {
        ++i;
        if (!number(&m)) return false;
        if (i < s.size() && s[i] == ':') {
          ++i;
          if (!number(&sec)) return false;
        }
      }
      *out = sign * (h * 3600 + m * 60 + sec);
      return true;
    };
    auto when = [&](When* w) {
      if (i < s.size() && s[i] == 'M') {
        ++i;
        w->kind = 'M';
        if (!number(&w->month) || i >= s.size() || s[i++] != '.') return false;
        if (!number(&w->week) || i >= s.size() || s[i++] != '.') return false;
        if (!number(&w->weekday)) return false;
        // Week 5 stands for the last such weekday of the month, and weekday 0 is Sunday.
        if (w->month < 1 || w->month > 12 || w->week < 1 || w->week > 5 || w->weekday > 6) return false;
      } else if (i < s.size() && s[i] == 'J') {
        ++i;
        w->kind = 'J';
        if (!number(&w->day) || w->day < 1 || w->day > 365) return false;
      } else {
        w->kind = 'N';
        if (!number(&w->day) || w->day > 365) return false;
      }
      if (i < s.size() && s[i] == '/') {
        ++i;
        if (!clock(&w->seconds)) return false;
      }
      return true;
    };
    int posixStd = 0;
    if (!name() || !clock(&posixStd)) return std::nullopt;
    rule.stdOffset = -posixStd;  // POSIX counts hours west of Greenwich
    if (i == s.size()) return rule;
    if (!name()) return std::nullopt;
    rule.hasDst = true;
    // Without an offset of its own, summer time is one hour ahead of standard time.
    rule.dstOffset = rule.stdOffset + 3600;
    if (i < s.size() && s[i] != ',') {
      int posixDst = 0;
      if (!clock(&posixDst)) return std::nullopt;
      rule.dstOffset = -posixDst;
    }
    if (i >= s.size() || s[i++] != ',' || !when(&rule.start)) return std::nullopt;
    if (i >= s.size() || s[i++] != ',' || !when(&rule.end)) return std::nullopt;
    // Leftover text voids the rule rather than being ignored.
    return i == s.size() ? std::optional<PosixRule>(rule) : std::nullopt;
  }

  // Local seconds since the epoch at which `w` happens in `year`.
  static std::int64_t localInstant(const When& w, int year) {
    std::int64_t days = 0;
    if (w.kind == 'M') {
      auto first = daysFromCivil({year, w.month, 1});
      // The second modulo keeps the weekday in 0 to 6 for days before 1970, where % gives negative
      // results.
      int firstWeekday = static_cast<int>(((first + 4) % 7 + 7) % 7);  // 1970-01-01: Thursday
      // M10.5.0 in 2026: 1 October is a Thursday (4), so day = 1 + 3 + 28 = 32, and the loop steps
      // back to Sunday the 25th.
      int day = 1 + (w.weekday - firstWeekday + 7) % 7 + (w.week - 1) * 7;
      while (day > monthLength(year, w.month)) day -= 7;
      days = first + day - 1;
    } else if (w.kind == 'J') {
      int n = w.day - 1;
      // This form never counts 29 February, so day 60 is 1 March in leap years too.
      if (isLeap(year) && w.day >= 60) ++n;
      days = daysFromCivil({year, 1, 1}) + n;
    } else {
      days = daysFromCivil({year, 1, 1}) + w.day;
    }
    return days * kDay + w.seconds;
  }

  int offsetAt(std::int64_t utc) const {
    if (!hasDst) return stdOffset;
    int year = civilFromDays(floorDiv(utc + stdOffset, kDay)).year;
    // The start is written in standard time and the end in summer time, hence the different
    // offsets. In the example, 02:00 less one hour and 03:00 less two hours are both 01:00 UTC.
    auto begins = localInstant(start, year) - stdOffset;
    auto ends = localInstant(end, year) - dstOffset;
    // In the southern hemisphere summer time runs across New Year, so `begins` is the later one
    // and the test is turned round: summer is whatever lies outside the stretch from `ends` to
    // `begins`.
    bool dst = begins < ends ? (utc >= begins && utc < ends) : !(utc >= ends && utc < begins);
    return dst ? dstOffset : stdOffset;
  }
};

std::shared_ptr<const ZoneClock> ZoneClock::of(const std::string& name) {
  static std::mutex mutex;  // guards the cache shared by request threads
  static std::map<std::string, std::shared_ptr<const ZoneClock>> cache;
  {
    // The lock is released before the file is read, so a slow read doesn't hold up threads asking
    // for other zones.
    std::lock_guard lock(mutex);
    if (auto it = cache.find(name); it != cache.end()) return it->second;
  }
  auto clock = std::shared_ptr<ZoneClock>(new ZoneClock());
  clock->name_ = name;
  clock->initialOffset_ = kShanghai;
  std::string data;
  if (accounts::isKnownTimeZone(name)) {
    const char* dir = std::getenv("TZDIR");
    std::string base = dir && *dir ? dir : "/usr/share/zoneinfo";
    std::ifstream in(base + "/" + name, std::ios::binary);
    // A file that can't be opened leaves `data` empty; the size test below then fails and the
    // fallback offset stands.
    data.assign(std::istreambuf_iterator<char>(in), {});
  }
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  auto counts = [&](std::size_t at, std::int64_t c[6]) {
    for (int k = 0; k < 6; ++k) c[k] = bigEndian(p + at + 20 + 4 * k, 4);
  };
  // Version 1 files lack the 64-bit block and the footer that the rest of this function reads.
  if (data.size() >= 44 && data.compare(0, 4, "TZif") == 0 && data[4] >= '2') {
    std::int64_t c[6];
    counts(0, c);  // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
    // Steps over the old 32-bit block: 5 bytes per change (time and type index), 6 per type, 8 per
    // leap second. In the second block times take 8 bytes, hence 9 and 12 there.
    std::size_t v1 = 44 + c[3] * 5 + c[4] * 6 + c[5] + c[2] * 8 + c[1] + c[0];
    if (data.size() >= v1 + 44) {
      counts(v1, c);
      std::size_t at = v1 + 44;
      auto timecnt = static_cast<std::size_t>(c[3]), typecnt = static_cast<std::size_t>(c[4]);
      std::size_t typesAt = at + timecnt * 9;
      std::size_t end = typesAt + typecnt * 6 + c[5] + c[2] * 12 + c[1] + c[0];
      // The whole block must fit before its entries are read, so a truncated file keeps the
      // fallback.
      if (typecnt > 0 && data.size() >= end) {
        std::vector<int> offsets(typecnt);
        for (std::size_t k = 0; k < typecnt; ++k) {
          offsets[k] = static_cast<int>(bigEndian(p + typesAt + 6 * k, 4));
        }
        clock->initialOffset_ = offsets[0];
        for (std::size_t k = 0; k < timecnt; ++k) {
          // `transitions_` and `offsetAfter_` grow together: entry k of one is the moment from
          // which entry k of the other applies.
          clock->transitions_.push_back(bigEndian(p + at + 8 * k, 8));
          auto type = p[at + timecnt * 8 + k];
          clock->offsetAfter_.push_back(type < typecnt ? offsets[type] : offsets[0]);
        }
        // Footer: "\n<rule>\n".
        if (end < data.size() && data[end] == '\n') {
          auto close = data.find('\n', end + 1);
          if (close != std::string::npos) {
            if (auto rule = PosixRule::parse(std::string_view(data).substr(end + 1, close - end - 1))) {
              clock->rule_ = std::make_shared<PosixRule>(*rule);
            }
          }
        }
      }
    }
  }
  std::lock_guard lock(mutex);
  // Two threads may have built the same clock meanwhile; `emplace` keeps the first, and both get
  // that one.
  return cache.emplace(name, std::move(clock)).first->second;
}

int ZoneClock::ruleOffset(std::int64_t utc) const { return rule_->offsetAt(utc); }

int ZoneClock::offsetAt(std::int64_t utcMs) const {
  auto utc = floorDiv(utcMs, 1000);
  if (transitions_.empty() || utc < transitions_.front()) {
    // Before the first change the initial offset applies. A zone with no changes follows its rule,
    // if it has one.
    return transitions_.empty() && rule_ ? ruleOffset(utc) : initialOffset_;
  }
  if (utc >= transitions_.back() && rule_) return ruleOffset(utc);
  // Finds the first change after `utc`; the entry before it is in force, so an instant equal to a
  // change already has the new offset. There is such an entry because `utc` is not before the
  // first.
  auto it = std::upper_bound(transitions_.begin(), transitions_.end(), utc);
  return offsetAfter_[static_cast<std::size_t>(it - transitions_.begin()) - 1];
}

CivilDate ZoneClock::localDate(std::int64_t utcMs) const {
  auto local = floorDiv(utcMs, 1000) + offsetAt(utcMs);
  return civilFromDays(floorDiv(local, kDay));
}

std::int64_t ZoneClock::startOfDay(const CivilDate& date) const {
  // Midnight as if the zone were UTC; subtracting the right offset turns it into the real instant.
  std::int64_t local = daysFromCivil(date) * kDay;
  auto localAt = [&](std::int64_t utc) { return utc + offsetAt(utc * 1000); };
  // The offsets a day either side; a zone changes its offset at most once between.
  int before = offsetAt((local - kDay) * 1000), after = offsetAt((local + kDay) * 1000);
  std::optional<std::int64_t> best;
  for (int offset : {before, after}) {
    auto candidate = local - offset;
    // A candidate counts only if the zone really shows midnight then. When clocks go back over
    // midnight both qualify, and the earlier one starts the day.
    if (localAt(candidate) == local && (!best || candidate < *best)) best = candidate;
  }
  if (best) return *best * 1000;
  // Midnight was skipped: the day starts at the first instant past the gap.
  auto lo = local - std::max(before, after), hi = local - std::min(before, after);
  // Narrows down to the first second whose local time reaches midnight. If clocks jump from 00:00
  // to 01:00, the second before shows 23:59:59, so the search ends on the jump and the day starts
  // at 01:00 local time.
  while (lo < hi) {
    auto mid = lo + (hi - lo) / 2;
    if (localAt(mid) >= local) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo * 1000;
}

}  // namespace velmoria::service::records
