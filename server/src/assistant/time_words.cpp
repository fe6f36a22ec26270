/*
 * Finds days, clock times, ranges and lengths in a Chinese clause and gathers them, with the
 * stretches of text they took up, in one TimeReading. A Reader walks the clause from left to
 * right; at each position step tries its recognisers in a fixed order, and one that matches
 * returns the index after its words, while one that does not returns the index it began at. They
 * share the reading, so a part of the day found early decides how later hours are understood.
 * Minutes may run past 1440 into the next day, which dayOfMinute and wallClock turn back into a
 * date.
 */
#include "assistant/time_words.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace velmoria::service::assistant {

using records::CivilDate;

// Gives one element per character, so that positions in the text can be compared and sliced by
// character. Continuation bytes are masked but not checked, so the input should already be valid
// UTF-8.
std::u32string toU32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0;
    std::size_t n = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6) {
      cp = c & 0x1F;
      n = 2;
    } else if ((c >> 4) == 0xE) {
      cp = c & 0x0F;
      n = 3;
    } else if ((c >> 3) == 0x1E) {
      cp = c & 0x07;
      n = 4;
    } else {
      ++i;  // not a lead byte: skipped
      continue;
    }
    // A sequence cut off by the end of the text is dropped.
    if (i + n > s.size()) break;
    // Adds six bits per continuation byte: 点 is E7 82 B9, so 7 becomes 0x1C2 and then 0x70B9.
    for (std::size_t k = 1; k < n; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

std::string toUtf8(std::u32string_view text) {
  std::string out;
  // Chinese characters mostly take three bytes in UTF-8, so this usually spares regrowing the
  // string.
  out.reserve(text.size() * 3);
  for (char32_t cp : text) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

CivilDate dayOfMinute(const CivilDate& day, int minutes, int* minuteOfDay) {
  // Division rounded down, also below zero: 1500 gives shift 1 and minute 60, while -30 gives
  // shift -1 and minute 1410, 23:30 of the day before. Plain integer division would leave -30 on
  // the same day with a negative minute.
  int shift = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
  if (minuteOfDay) *minuteOfDay = minutes - shift * 1440;
  return records::civilFromDays(records::daysFromCivil(day) + shift);
}

std::string wallClock(const CivilDate& day, int minutes) {
  int rest = 0;
  auto date = dayOfMinute(day, minutes, &rest);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", rest / 60, rest % 60);
  return records::formatDate(date) + " " + buf;
}

namespace {

bool isDigit(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'０' && c <= U'９');
}
// Call it only after isDigit. Full-width digits have higher code points than ASCII ones, so one
// comparison tells the two apart.
int digitOf(char32_t c) {
  return c >= U'０' ? static_cast<int>(c - U'０') : static_cast<int>(c - U'0');
}

// Returns -1 for anything but a digit. 十 is left out because it multiplies what stands before it,
// which numberAt handles.
int chineseDigit(char32_t c) {
  switch (c) {
    case U'零':
    case U'〇':
      return 0;
    case U'一':
      return 1;
    case U'二':
    case U'两':
      return 2;
    case U'三':
      return 3;
    case U'四':
      return 4;
    case U'五':
      return 5;
    case U'六':
      return 6;
    case U'七':
      return 7;
    case U'八':
      return 8;
    case U'九':
      return 9;
    default:
      return -1;
  }
}

// length counts characters of the text, not digits of the value. whole is false once decimals were
// read, which keeps 1.5 from being taken as an hour or a day.
struct Number {
  double value = 0;
  std::size_t length = 0;
  bool chinese = false;
  bool whole = true;
};

// Digits with optional decimals, or a Chinese numeral below 100 (十五, 二十, 两).
std::optional<Number> numberAt(std::u32string_view s, std::size_t i) {
  if (i >= s.size()) return std::nullopt;
  if (isDigit(s[i])) {
    std::size_t j = i;
    double v = 0;
    // Takes four digits at most, enough for a year; further digits stay unread, and callers that
    // care look at what follows.
    while (j < s.size() && isDigit(s[j]) && j - i < 4)
      v = v * 10 + digitOf(s[j++]);
    Number n{v, j - i, false, true};
    // The dot belongs to the number only when a digit comes after it, so a 3 that ends a sentence
    // with a dot stays whole.
    if (j + 1 < s.size() && s[j] == U'.' && isDigit(s[j + 1])) {
      double scale = 0.1;
      ++j;
      while (j < s.size() && isDigit(s[j])) {
        v += digitOf(s[j++]) * scale;
        scale /= 10;
      }
      n = {v, j - i, false, false};
    }
    return n;
  }
  std::size_t j = i;
  int tens = -1, ones = -1;
  int first = chineseDigit(s[j]);
  // 二十五 sets tens to 2 and ones to 5, giving 25; 十五 has an implied ten, giving 15. Without 十 a
  // single digit is read, so 一二 yields 1 with length 1.
  if (first >= 0) {
    ++j;
    if (j < s.size() && s[j] == U'十') {
      tens = first;
      ++j;
      if (j < s.size() && chineseDigit(s[j]) > 0) ones = chineseDigit(s[j++]);
    } else {
      ones = first;
    }
  } else if (s[j] == U'十') {
    tens = 1;
    ++j;
    if (j < s.size() && chineseDigit(s[j]) > 0) ones = chineseDigit(s[j++]);
  } else {
    return std::nullopt;
  }
  int v = (tens > 0 ? tens * 10 : 0) + (ones > 0 ? ones : 0);
  return Number{static_cast<double>(v), j - i, true, true};
}

// The length of `word` when the text holds it at `i`, else 0.
std::size_t wordAt(std::u32string_view s, std::size_t i, std::u32string_view word) {
  // `i` may equal the size, where substr is empty and nothing matches, but must not exceed it, or
  // substr throws.
  return s.substr(i, word.size()) == word ? word.size() : 0;
}

std::size_t blanksFrom(std::u32string_view s, std::size_t i) {
  while (i < s.size() && (s[i] == U' ' || s[i] == U'\t' || s[i] == U'\u3000'))
    ++i;
  return i;
}

struct PeriodWord {
  std::u32string_view word;
  Period period;
};
constexpr std::array<PeriodWord, 16> kPeriods{{
    {U"凌晨", Period::EarlyMorning},
    {U"清晨", Period::Morning},
    {U"早晨", Period::Morning},
    {U"早上", Period::Morning},
    {U"上午", Period::Morning},
    {U"中午", Period::Noon},
    {U"午后", Period::Afternoon},
    {U"下午", Period::Afternoon},
    {U"傍晚", Period::Evening},
    {U"晚上", Period::Evening},
    {U"晚间", Period::Evening},
    {U"夜里", Period::Night},
    {U"夜间", Period::Night},
    {U"半夜", Period::Night},
    {U"深夜", Period::Night},
    {U"早", Period::Morning},
}};

// Gives the period with the length of its word: 1 for the lone 早, 2 for the others.
std::optional<std::pair<Period, std::size_t>> periodAt(std::u32string_view s, std::size_t i) {
  for (const auto& p : kPeriods) {
    // A lone 早 is a period only right before a clock time (早8点), not in 早饭 or 提早.
    if (p.word == U"早") {
      if (wordAt(s, i, p.word) && numberAt(s, i + 1)) return std::pair{p.period, std::size_t{1}};
      continue;
    }
    if (auto n = wordAt(s, i, p.word)) return std::pair{p.period, n};
  }
  return std::nullopt;
}

// Hour as said → hour of the day (24 and more: after midnight).
int hourInPeriod(int h, Period p) {
  switch (p) {
    case Period::None:
    case Period::Morning:
      return h;
    case Period::EarlyMorning:
      return h == 12 ? 0 : h;
    case Period::Noon:
      return h >= 11 ? h : h + 12;
    case Period::Afternoon:
      return h >= 1 && h <= 11 ? h + 12 : (h == 0 ? 12 : h);
    // Late hours stay with the day the evening belongs to: 晚上8点 is 20, 晚上12点 is 24 and 晚上1点 is 25,
    // which later becomes 1:00 of the following date.
    case Period::Evening:
      if (h >= 6 && h <= 11) return h + 12;
      if (h == 12 || h == 0) return 24;
      return h <= 5 ? 24 + h : h;
    case Period::Night:
      if (h >= 6 && h <= 11) return h + 12;
      if (h == 12 || h == 0) return 24;
      return h <= 5 ? 24 + h : h;
  }
  return h;
}

// end is the index after the last character of the time. chineseHour lets the caller tell 一点 as "a
// little" from 1点.
struct Clock {
  int hour = 0;  // as said, before the period
  int minute = 0;
  std::size_t end = 0;
  bool chineseHour = false;
};

// Tells whether the number that ends at `j` counts a length or things, and so cannot be the
// minutes of a clock: in 8点40分钟 the 40 is a length.
bool followsLength(std::u32string_view s, std::size_t j) {
  j = blanksFrom(s, j);
  return wordAt(s, j, U"个") || wordAt(s, j, U"小时") || wordAt(s, j, U"钟头") ||
         wordAt(s, j, U"分钟") || wordAt(s, j, U"半");
}

// 8点, 8点半, 九点一刻, 3点10, 3点10分, 8点钟, 20:30, 9：05.
std::optional<Clock> clockAt(std::u32string_view s, std::size_t i) {
  auto n = numberAt(s, i);
  // 24 is allowed as an hour, for midnight at the end of a day; decimals are not.
  if (!n || !n->whole || n->value > 24) return std::nullopt;
  std::size_t j = i + n->length;
  Clock c{static_cast<int>(n->value), 0, 0, n->chinese};
  // Two digits must follow the colon, and the bound keeps both reads inside the text.
  auto colonAt = [&](std::size_t k) {
    return k + 2 < s.size() && (s[k] == U':' || s[k] == U'：') && isDigit(s[k + 1]) &&
           isDigit(s[k + 2]);
  };
  if (!n->chinese && colonAt(j)) {
    c.minute = digitOf(s[j + 1]) * 10 + digitOf(s[j + 2]);
    if (c.minute > 59) return std::nullopt;
    c.end = j + 3;
    if (colonAt(c.end)) c.end += 3;  // seconds are dropped
    return c;
  }
  std::size_t mark = wordAt(s, j, U"点") ? 1 : (wordAt(s, j, U"时") ? 1 : 0);
  if (!mark) return std::nullopt;
  // 时 is a clock only as in 8时30分; 小时 never comes here (numbers stop before 小).
  bool shi = s[j] == U'时';
  j += mark;
  if (wordAt(s, j, U"钟")) ++j;
  c.end = j;
  // The fixed words are tried before plain numbers, since 一刻 and 三刻 begin with a digit that
  // numberAt would take.
  if (auto k = wordAt(s, j, U"半")) {
    c.minute = 30;
    c.end = j + k;
  } else if (auto k1 = wordAt(s, j, U"一刻")) {
    c.minute = 15;
    c.end = j + k1;
  } else if (auto k3 = wordAt(s, j, U"三刻")) {
    c.minute = 45;
    c.end = j + k3;
  } else if (auto kz = wordAt(s, j, U"整")) {
    c.end = j + kz;
  } else if (auto m = numberAt(s, j);
             m && m->whole && m->value <= 59 && !followsLength(s, j + m->length) &&
             // 九点一直…: a lone Chinese digit after 点 is no minute unless 分 follows it.
             (!m->chinese || m->value >= 10 || wordAt(s, j + m->length, U"分"))) {
    // 3点10 and 九点十分 both give 10. When the conditions above fail, as in 8点40分钟, the minute stays 0
    // and the number is left for lengthAt.
    c.minute = static_cast<int>(m->value);
    c.end = j + m->length;
    if (wordAt(s, c.end, U"分") && !wordAt(s, c.end, U"分钟")) ++c.end;
  } else if (shi) {
    // A bare 8时 is refused, while 8时半, 8时整 and 8时30分 have been accepted by now.
    return std::nullopt;
  }
  return c;
}

bool isRangeSeparator(char32_t c) {
  return c == U'-' || c == U'~' || c == U'～' || c == U'—' || c == U'–' || c == U'到' || c == U'至';
}

struct Length {
  int minutes = 0;
  std::size_t end = 0;
};

// 两小时, 一个半小时, 1.5小时, 2小时30分钟, 半小时, 半个钟头, 40分钟, 一刻钟.
std::optional<Length> lengthAt(std::u32string_view s, std::size_t i) {
  if (auto k = wordAt(s, i, U"半")) {
    std::size_t j = i + k;
    if (wordAt(s, j, U"个")) ++j;
    // At most one of the two words can match at `j`, so the sum is the length of the one that did,
    // or 0.
    if (auto h = wordAt(s, j, U"小时") + wordAt(s, j, U"钟头")) return Length{30, j + h};
    return std::nullopt;
  }
  if (wordAt(s, i, U"一刻钟")) return Length{15, i + 3};
  if (wordAt(s, i, U"三刻钟")) return Length{45, i + 3};
  auto n = numberAt(s, i);
  if (!n || n->value <= 0) return std::nullopt;
  std::size_t j = i + n->length;
  bool unit = false;
  // 个 ties the number to hours: 两个小时 is a length, 两个 before anything else is not.
  if (wordAt(s, j, U"个")) {
    ++j;
    unit = true;
  }
  double hours = n->value;
  // 一个半小时 makes 1.5 hours, which becomes 90 minutes below.
  if (wordAt(s, j, U"半")) {
    hours += 0.5;
    ++j;
  }
  if (auto h = wordAt(s, j, U"小时") + wordAt(s, j, U"钟头")) {
    j += h;
    int minutes = static_cast<int>(std::lround(hours * 60));
    // The number after the hours counts only with 分钟 or 分 behind it: 2小时30分钟 is 150 minutes, but
    // in 两小时3点 the 3 is left to be read as a clock.
    if (auto m = numberAt(s, j); m && m->whole && m->value < 60) {
      std::size_t k = j + m->length;
      if (auto u = wordAt(s, k, U"分钟")) {
        minutes += static_cast<int>(m->value);
        j = k + u;
      } else if (wordAt(s, k, U"分")) {
        minutes += static_cast<int>(m->value);
        j = k + 1;
      }
    }
    return Length{minutes, j};
  }
  // 个 or 半 without an hour word is no length, so 两个苹果 ends here.
  if (unit || hours != n->value) return std::nullopt;
  if (auto m = wordAt(s, j, U"分钟")) return Length{static_cast<int>(std::lround(n->value)), j + m};
  return std::nullopt;
}

// Words in front of a length that belong to it: 花了两小时, 大概两个小时, 一共40分钟.
constexpr std::array<std::u32string_view, 11> kLengthLeads{
    U"花了", U"用了", U"一共", U"总共", U"共", U"大概", U"大约", U"约", U"差不多", U"将近", U"了"};

std::size_t weekdayIndex(char32_t c) {
  switch (c) {
    case U'一':
      return 1;
    case U'二':
      return 2;
    case U'三':
      return 3;
    case U'四':
      return 4;
    case U'五':
      return 5;
    case U'六':
      return 6;
    case U'日':
    case U'天':
      return 7;
    default:
      return 0;
  }
}

// Adding 7 keeps the remainder positive for days before day 0. Day 0 gives 4, a Thursday, as
// 1970-01-01 was.
int weekdayOf(std::int64_t days) {
  return static_cast<int>(((days % 7) + 7 + 3) % 7) + 1;
}  // 1 = Monday

// A day the month does not have, such as 30 February, fails to come back unchanged from the round
// trip. `out` is written only on success.
bool realDay(int y, int m, int d, CivilDate* out) {
  if (m < 1 || m > 12 || d < 1 || d > 31) return false;
  CivilDate date{y, m, d};
  if (records::civilFromDays(records::daysFromCivil(date)) != date) return false;
  *out = date;
  return true;
}

// Good for one clause: the findings pile up in r_ and are not reset. It views the text without
// copying it, so the text must outlive the Reader.
class Reader {
 public:
  Reader(std::u32string_view s, const CivilDate& today) : s_(s), today_(today) {
    todayDays_ = records::daysFromCivil(today);
  }

  TimeReading read() {
    std::size_t i = 0;
    while (i < s_.size()) {
      std::size_t next = step(i);
      // Moves on by at least one character, so the loop ends whatever a recogniser returns.
      i = next > i ? next : i + 1;
    }
    // Done after the loop because the length may be said before or after the start. A start of 900
    // with 90 minutes ends at 990; an end that was said itself is kept.
    if (r_.startMinute && !r_.endMinute && r_.durationMinutes)
      r_.endMinute = *r_.startMinute + *r_.durationMinutes;
    return r_;
  }

 private:
  // A day named later in the clause replaces an earlier one, though both leave their spans. Spans
  // are half-open character ranges.
  void named(std::int64_t days, std::size_t from, std::size_t to) {
    r_.day = records::civilFromDays(days);
    r_.dayDirection = days < todayDays_ ? -1 : (days > todayDays_ ? 1 : 0);
    r_.spans.push_back({from, to});
  }

  std::size_t relativeDay(std::size_t i) {
    struct Word {
      std::u32string_view word;
      int shift;
      Period period;
    };
    static constexpr std::array<Word, 21> words{{
        {U"大前天", -3, Period::None}, {U"大后天", 3, Period::None},
        {U"前天", -2, Period::None},   {U"昨天", -1, Period::None},
        {U"昨日", -1, Period::None},   {U"昨晚", -1, Period::Evening},
        {U"昨夜", -1, Period::Night},  {U"今天", 0, Period::None},
        {U"今日", 0, Period::None},    {U"今早", 0, Period::Morning},
        {U"今晨", 0, Period::Morning}, {U"今晚", 0, Period::Evening},
        {U"今夜", 0, Period::Evening}, {U"明天", 1, Period::None},
        {U"明日", 1, Period::None},    {U"明早", 1, Period::Morning},
        {U"明晨", 1, Period::Morning}, {U"明晚", 1, Period::Evening},
        {U"后天", 2, Period::None},    {U"前晚", -2, Period::Evening},
        {U"后晚", 2, Period::Evening},
    }};
    for (const auto& w : words) {
      if (auto n = wordAt(s_, i, w.word)) {
        // 之后天气, 以前天真: the word belongs to the one before it.
        if ((w.word == U"后天" || w.word == U"前天") && i > 0 &&
            (s_[i - 1] == U'之' || s_[i - 1] == U'以' || s_[i - 1] == U'最'))
          return i;
        named(todayDays_ + w.shift, i, i + n);
        // The period stays in force for the clock that follows, so 明晚8点 becomes 20:00 tomorrow.
        if (w.period != Period::None) r_.period = w.period;
        if (w.shift == 0 && w.period == Period::Evening) r_.tonight = true;
        return i + n;
      }
    }
    return i;
  }

  // 下周一, 上周五, 这周三, 周日, 下星期二, 下个礼拜四.
  std::size_t weekday(std::size_t i) {
    std::size_t j = i;
    int weeks = 0;
    // 下下 must be tried before 下; otherwise 下下周一 would fail here and be read from its second 下 as
    // next week.
    if (wordAt(s_, j, U"下下")) {
      weeks = 2;
      j += 2;
    } else if (wordAt(s_, j, U"下")) {
      weeks = 1;
      ++j;
    } else if (wordAt(s_, j, U"上")) {
      weeks = -1;
      ++j;
    } else if (wordAt(s_, j, U"这") || wordAt(s_, j, U"本")) {
      ++j;
    }
    if (j != i && wordAt(s_, j, U"个")) ++j;
    std::size_t unit =
        wordAt(s_, j, U"周") ? 1 : (wordAt(s_, j, U"星期") ? 2 : (wordAt(s_, j, U"礼拜") ? 2 : 0));
    if (!unit || j + unit >= s_.size()) return i;
    std::size_t index = weekdayIndex(s_[j + unit]);
    if (!index) return i;
    // 一周 as "a week" (一周两次) is not a day.
    if (j == i && i > 0 && numberAt(s_, i - 1)) return i;
    // Weeks begin on Monday. Said on a Thursday, 下周一 is -3 + 7 + 0, four days ahead, and 上周五 is -3
    // - 7 + 4, six days back. A bare 周一 is this week's, even when already past.
    std::int64_t monday = todayDays_ - (weekdayOf(todayDays_) - 1);
    named(monday + weeks * 7 + static_cast<std::int64_t>(index) - 1, i, j + unit + 1);
    return j + unit + 1;
  }

  // 下个月1号, 本月15日, 3月5日, 2026年3月5日, 2026-03-05, 2026/3/5, 5号.
  std::size_t date(std::size_t i) {
    // Full dates with the year.
    if (auto y = numberAt(s_, i); y && !y->chinese && y->length == 4) {
      std::size_t j = i + 4;
      char32_t sep = j < s_.size() ? s_[j] : 0;
      if (sep == U'-' || sep == U'/' || sep == U'.' || sep == U'年') {
        auto m = numberAt(s_, j + 1);
        if (m && !m->chinese && m->length <= 2) {
          std::size_t k = j + 1 + m->length;
          char32_t sep2 = k < s_.size() ? s_[k] : 0;
          // Separators must agree, so 2026-3/5 is no full date; after 年 the month has to close
          // with 月.
          bool ok = sep == U'年' ? sep2 == U'月' : sep2 == sep;
          if (ok) {
            auto d = numberAt(s_, k + 1);
            if (d && !d->chinese && d->length <= 2) {
              std::size_t end = k + 1 + d->length;
              if (end < s_.size() && (s_[end] == U'日' || s_[end] == U'号')) ++end;
              CivilDate out;
              if (realDay(static_cast<int>(y->value), static_cast<int>(m->value),
                          static_cast<int>(d->value), &out)) {
                named(records::daysFromCivil(out), i, end);
                // Takes in the T of a timestamp such as 2026-03-05T09:00, so that the clock begins
                // right after the span. Both steps after the condition belong to the if.
                if (end < s_.size() && s_[end] == U'T') ++end, r_.spans.back().end = end;
                return end;
              }
            }
          }
        }
      }
    }
    std::size_t j = i;
    int monthShift = 0;
    bool monthWord = false;
    if (wordAt(s_, j, U"下个月")) {
      monthShift = 1;
      j += 3;
      monthWord = true;
    } else if (wordAt(s_, j, U"上个月")) {
      monthShift = -1;
      j += 3;
      monthWord = true;
    } else if (wordAt(s_, j, U"下月")) {
      monthShift = 1;
      j += 2;
      monthWord = true;
    } else if (wordAt(s_, j, U"上月")) {
      monthShift = -1;
      j += 2;
      monthWord = true;
    } else if (wordAt(s_, j, U"这个月") || wordAt(s_, j, U"本月")) {
      j += s_[j] == U'这' ? 3 : 2;
      monthWord = true;
    }
    int year = today_.year;
    int month = today_.month;
    if (monthWord) {
      // Counting in months carries over the year: December 2026 plus one is 24324, giving 2027 and
      // month 1; January minus one gives December of the year before.
      int total = year * 12 + (month - 1) + monthShift;
      year = total / 12;
      month = total % 12 + 1;
    } else if (auto m = numberAt(s_, j); m && m->whole && m->value >= 1 && m->value <= 12 &&
                                         j + m->length < s_.size() && s_[j + m->length] == U'月') {
      month = static_cast<int>(m->value);
      j += m->length + 1;
      monthWord = true;
    }
    auto d = numberAt(s_, j);
    // A month without a day is no date here. With no month said the day falls in today's month,
    // and a numbered month takes today's year, past or future.
    if (!d || !d->whole) return i;
    std::size_t end = j + d->length;
    if (end >= s_.size() || (s_[end] != U'号' && s_[end] != U'日')) return i;
    // 5号楼, 1号线: a number with 号 before these is a place.
    if (!monthWord && end + 1 < s_.size() &&
        (s_[end + 1] == U'楼' || s_[end + 1] == U'线' || s_[end + 1] == U'门' ||
         s_[end + 1] == U'机'))
      return i;
    CivilDate out;
    // A 31号 in a month of 30 days names nothing and is not moved to another day.
    if (!realDay(year, month, static_cast<int>(d->value), &out)) return i;
    named(records::daysFromCivil(out), i, end + 1);
    return end + 1;
  }

  // A clock time, maybe the start of a range; `from` where its words began (从, a period).
  std::size_t clock(std::size_t from, std::size_t i, bool fromWord) {
    // Failure returns `from`, not `i`, because the callers compare the result with the place where
    // their words began.
    auto start = clockAt(s_, i);
    if (!start) return from;
    // 一点 alone is "a little" (吃了一点东西) unless a day, a part of the day or 从 leads it.
    if (start->chineseHour && start->hour == 1 && start->minute == 0 && !fromWord &&
        r_.period == Period::None && !r_.day && start->end - i == 2) {
      // A range sign after it makes 一点 a time after all, as in 一点到两点.
      std::size_t k = blanksFrom(s_, start->end);
      if (k >= s_.size() || !isRangeSeparator(s_[k])) return from;
    }
    std::size_t end = start->end;
    Period firstPeriod = r_.period;
    // 3点开会, 一点到两点午休: without a part of the day, an hour from 1 to 5 is said of the
    // afternoon; the small hours are called 凌晨.
    if (firstPeriod == Period::None && start->hour >= 1 && start->hour <= 5)
      firstPeriod = Period::Afternoon;
    int startHour = hourInPeriod(start->hour, firstPeriod);
    int startMinute = startHour * 60 + start->minute;
    // A range: 3点到5点, 9:00 - 10:30, 晚上11点到凌晨1点.
    std::size_t j = blanksFrom(s_, end);
    std::size_t sepLength = 0;
    if (wordAt(s_, j, U"一直到"))
      sepLength = 3;
    else if (j < s_.size() && isRangeSeparator(s_[j]))
      sepLength = 1;
    if (sepLength) {
      std::size_t k = blanksFrom(s_, j + sepLength);
      int nextDay = 0;
      // A day word before the end puts it on the next day: 晚上11点到第二天1点 adds 1440 to the end.
      for (auto word : {std::u32string_view{U"第二天"}, std::u32string_view{U"明天"},
                        std::u32string_view{U"次日"}}) {
        if (auto n = wordAt(s_, k, word)) {
          nextDay = 1440;
          k = blanksFrom(s_, k + n);
          break;
        }
      }
      // The end takes over the period of the start unless it has its own, so 下午3点到5点 ends at
      // 17:00.
      Period second = firstPeriod;
      bool ownPeriod = false;
      if (auto p = periodAt(s_, k)) {
        second = p->first;
        ownPeriod = true;
        k += p->second;
      }
      if (auto stop = clockAt(s_, k)) {
        int endMinute = nextDay + hourInPeriod(stop->hour, second) * 60 + stop->minute;
        // In 11点到1点 the end is 60 against a start of 660; twelve hours more make it 780, 13:00. If
        // that does not help, the loop below adds whole days: 晚上11点到凌晨1点 ends at 1500.
        if (endMinute <= startMinute && !ownPeriod && firstPeriod == Period::None &&
            stop->hour < 12 && endMinute + 720 > startMinute)
          endMinute += 720;  // 11点到1点
        while (endMinute <= startMinute)
          endMinute += 1440;
        // The first start found wins; a later range still leaves its span but changes no time.
        if (!r_.startMinute) {
          r_.startMinute = startMinute;
          r_.endMinute = endMinute;
          if (ownPeriod && r_.period == Period::None) r_.period = second;
        }
        r_.spans.push_back({from, stop->end});
        return stop->end;
      }
    }
    bool first = !r_.startMinute;
    // 加班到10点, 8点开始背单词背到9点: an end said on its own.
    if (!fromWord && !r_.endMinute && from > 0 &&
        (s_[from - 1] == U'到' || s_[from - 1] == U'至')) {
      // After 11点开始, an end of 到7点 is 420, not past 660, so it becomes 1140, 19:00. With no start
      // known, as in 加班到10点, the end stands alone.
      int until = startMinute;
      if (r_.startMinute) {
        if (until <= *r_.startMinute && firstPeriod == Period::None && until < 720 &&
            until + 720 > *r_.startMinute)
          until += 720;
        while (until <= *r_.startMinute)
          until += 1440;
      }
      r_.endMinute = until;
      r_.spans.push_back({from - 1, end});
      return end;
    }
    if (first) r_.startMinute = startMinute;
    if (wordAt(s_, blanksFrom(s_, end), U"开始")) end = blanksFrom(s_, end) + 2;
    r_.spans.push_back({from, end});
    // 从9点一直工作到下午6点: the end comes after the activity.
    if (fromWord && first) {
      // Looks at most 12 characters ahead for the end. The first 到 or 至 not followed by a clock
      // stops the search, and the scan goes on after the start. 从9点一直工作到下午6点 gives 540 to 1080.
      for (std::size_t k = end; k < s_.size() && k < end + 12; ++k) {
        if (s_[k] != U'到' && s_[k] != U'至') continue;
        std::size_t m = blanksFrom(s_, k + 1);
        Period second = firstPeriod;
        if (auto p = periodAt(s_, m)) {
          second = p->first;
          m += p->second;
        }
        auto stop = clockAt(s_, m);
        if (!stop) break;
        int endMinute = hourInPeriod(stop->hour, second) * 60 + stop->minute;
        while (endMinute <= startMinute)
          endMinute += 1440;
        r_.endMinute = endMinute;
        r_.spans.push_back({k, stop->end});
        return stop->end;
      }
    }
    return end;
  }

  std::size_t length(std::size_t i) {
    std::size_t from = i;
    std::size_t j = i;
    for (auto lead : kLengthLeads) {
      if (auto n = wordAt(s_, j, lead)) {
        // A lead word counts only right before a length, so 大概 or 了 elsewhere stays outside the
        // spans.
        if (lengthAt(s_, j + n)) {
          j += n;
          break;
        }
      }
    }
    auto l = lengthAt(s_, j);
    if (!l) return i;
    std::size_t end = l->end;
    if (wordAt(s_, end, U"左右")) end += 2;
    if (wordAt(s_, end, U"的")) end += 1;
    // The first length wins; later ones only add their spans.
    if (!r_.durationMinutes) r_.durationMinutes = l->minutes;
    r_.spans.push_back({from, end});
    return end;
  }

  // 0900-1030: four digits on both sides, as typed on a keyboard.
  std::size_t digitRange(std::size_t i) {
    // Gives minutes of the day, or -1 unless exactly four digits form a real time: 0930 is 570,
    // while 2460 and 09301 are refused.
    auto fourDigits = [&](std::size_t k) {
      if (k + 4 > s_.size()) return -1;
      for (std::size_t d = 0; d < 4; ++d)
        if (!isDigit(s_[k + d])) return -1;
      if (k + 4 < s_.size() && isDigit(s_[k + 4])) return -1;
      int h = digitOf(s_[k]) * 10 + digitOf(s_[k + 1]);
      int m = digitOf(s_[k + 2]) * 10 + digitOf(s_[k + 3]);
      return h < 24 && m < 60 ? h * 60 + m : -1;
    };
    if (i > 0 && isDigit(s_[i - 1])) return i;
    int a = fourDigits(i);
    if (a < 0) return i;
    std::size_t j = blanksFrom(s_, i + 4);
    if (j >= s_.size() || !(s_[j] == U'-' || s_[j] == U'–' || s_[j] == U'~' || s_[j] == U'至'))
      return i;
    std::size_t k = blanksFrom(s_, j + 1);
    int b = fourDigits(k);
    // This also lets 2026-03-05 go on to date: 2026 could pass as 20:26, but 03-0 is not four
    // digits.
    if (b < 0) return i;
    if (!r_.startMinute) {
      r_.startMinute = a;
      // 2300-0100 crosses midnight: 1380 to 60 + 1440 = 1500. Equal times make a full day.
      r_.endMinute = b > a ? b : b + 1440;
    }
    r_.spans.push_back({i, k + 4});
    return k + 4;
  }

  // 一上午, 一下午, 一晚上: a whole part of the day, said of how long.
  std::size_t wholePeriod(std::size_t i) {
    if (!wordAt(s_, i, U"一")) return i;
    if (wordAt(s_, i + 1, U"整天")) {
      // 一整天 leaves a span but sets no period or times.
      r_.spans.push_back({i, i + 3});
      return i + 3;
    }
    auto p = periodAt(s_, i + 1);
    // Rules out the lone 早, whose length is 1, so 一早8点 is left to the other recognisers.
    if (!p || p->second != 2) return i;
    r_.period = p->first;
    r_.spans.push_back({i, i + 1 + p->second});
    return i + 1 + p->second;
  }

  // 周末, 这周末, 下周末: the Saturday of that week.
  std::size_t weekend(std::size_t i) {
    std::size_t j = i;
    int weeks = 0;
    if (wordAt(s_, j, U"下")) {
      weeks = 1;
      ++j;
    } else if (wordAt(s_, j, U"上")) {
      weeks = -1;
      ++j;
    } else if (wordAt(s_, j, U"这") || wordAt(s_, j, U"本")) {
      ++j;
    }
    if (!wordAt(s_, j, U"周末")) return i;
    std::int64_t monday = todayDays_ - (weekdayOf(todayDays_) - 1);
    // Saturday is Monday plus 5; said on a Thursday, 周末 is two days ahead.
    named(monday + weeks * 7 + 5, i, j + 2);
    return j + 2;
  }

  std::size_t anyDay(std::size_t i) {
    if (auto n = weekend(i); n != i) return n;
    if (auto n = relativeDay(i); n != i) return n;
    if (auto n = weekday(i); n != i) return n;
    return date(i);
  }

  // 下周一到周三, 3月5日至3月8日: things start on the first day; 下周五之前: by that day.
  std::size_t dayWords(std::size_t i) {
    std::size_t n = anyDay(i);
    if (n == i) return i;
    if (wordAt(s_, n, U"之前") || wordAt(s_, n, U"以前")) {
      r_.spans.back().end = n + 2;
      return n + 2;
    }
    if (n < s_.size() && (s_[n] == U'到' || s_[n] == U'至')) {
      // anyDay writes into r_, so the reading is put back after the second day is measured. 下周一到周三
      // keeps Monday, with one span over both. If no day follows, 到 is left in place, and in 今天到3点
      // it makes 3点 the end.
      auto kept = r_;
      std::size_t m = anyDay(n + 1);
      r_ = kept;
      if (m != n + 1) {
        r_.spans.back().end = m;
        return m;
      }
    }
    return n;
  }

  // The order matters: digit ranges go before dates and clocks that could take part of them, and a
  // period goes before its clock, so that the hour is read with it.
  std::size_t step(std::size_t i) {
    if (auto n = digitRange(i); n != i) return n;
    if (auto n = wholePeriod(i); n != i) return n;
    if (auto n = dayWords(i); n != i) return n;
    if (auto p = periodAt(s_, i)) {
      r_.period = p->first;
      std::size_t after = blanksFrom(s_, i + p->second);
      // Passing `i` as `from` makes the span begin at the period word, so 下午3点 is one stretch. A
      // period with no clock after it is kept by itself.
      if (auto n = clock(i, after, false); n != i) return n;
      r_.spans.push_back({i, i + p->second});
      return i + p->second;
    }
    if (wordAt(s_, i, U"从")) {
      std::size_t j = blanksFrom(s_, i + 1);
      // The period is set before clock runs, because clock reads it from r_.
      if (auto p = periodAt(s_, j)) {
        r_.period = p->first;
        j = blanksFrom(s_, j + p->second);
      }
      if (auto n = clock(i, j, true); n != i) return n;
    }
    if (auto n = length(i); n != i) return n;
    // Only where a number starts: not inside 10 of 2010.
    if (i == 0 || !(isDigit(s_[i - 1]) || chineseDigit(s_[i - 1]) >= 0)) {
      if (auto n = clock(i, i, false); n != i) return n;
    }
    return i + 1;
  }

  std::u32string_view s_;
  CivilDate today_;
  std::int64_t todayDays_ = 0;
  TimeReading r_;
};

}  // namespace

// A new Reader for each call, so no day or period carries over from one clause to the next.
TimeReading readTimeWords(std::u32string_view clause, const CivilDate& today) {
  return Reader(clause, today).read();
}

}  // namespace velmoria::service::assistant
