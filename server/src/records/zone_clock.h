// Calendar days of a time zone: which local day an instant falls on, and the
// instants that bound a local day. Read straight from the system's zoneinfo
// files (the compiler's library has no time-zone database); instants past the
// file's last transition follow the rule string at its end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmoria::service::records {

struct CivilDate {
  int year = 1970;
  int month = 1;
  int day = 1;
  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t daysFromCivil(const CivilDate& date);
CivilDate civilFromDays(std::int64_t days);
// "2026-03-08" → date; nothing unless exactly that form and a real day.
bool parsePlainDate(std::string_view text, CivilDate* out);
std::string formatDate(const CivilDate& date);

class ZoneClock {
 public:
  // The clock of an IANA zone name; UTC+08:00 when the zone cannot be read
  // (callers pass names already checked against the zone database).
  static std::shared_ptr<const ZoneClock> of(const std::string& name);

  // Offset from UTC in seconds at the instant `utcMs`.
  int offsetAt(std::int64_t utcMs) const;
  CivilDate localDate(std::int64_t utcMs) const;
  // The first instant (ms) whose local time is at or after 00:00 of `date`;
  // a midnight that the zone skips starts the day when the clock jumps.
  std::int64_t startOfDay(const CivilDate& date) const;
  const std::string& name() const { return name_; }

 private:
  struct PosixRule;
  ZoneClock() = default;
  int ruleOffset(std::int64_t utcSeconds) const;

  std::string name_;
  std::vector<std::int64_t> transitions_;  // seconds, ascending
  std::vector<int> offsetAfter_;           // offset from each transition on
  int initialOffset_ = 8 * 3600;
  std::shared_ptr<const PosixRule> rule_;  // after the last transition, when present
};

}  // namespace velmoria::service::records
