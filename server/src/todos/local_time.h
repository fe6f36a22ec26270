// Calendar days of the account time zone, read from the system's zone files,
// and the instant texts todos carry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "todos/calendar.h"

namespace velmoria::service::todos {

// Offset from UTC in seconds of `zone` at the instant (the records area reads
// the zone files; these wrappers speak day numbers).
std::int64_t zoneOffsetSeconds(const std::string& zone, std::int64_t utcMs);
DayNumber localDayOf(const std::string& zone, std::int64_t utcMs);
// The first instant of `day` in `zone` (ms since the epoch).
std::int64_t startOfLocalDay(const std::string& zone, DayNumber day);

// An instant text: "YYYY-MM-DDTHH:mm[:ss[.fff]]" (or a blank instead of "T")
// followed by "Z", a numeric offset, or nothing — which is wall-clock time of
// UTC+08:00. Nothing for any other text.
std::optional<std::int64_t> parseInstant(std::string_view text);
bool carriesZone(std::string_view text);
// The calendar day a planned time falls on: its day in `zone` when the text
// carries a zone, else its first ten characters.
std::optional<DayNumber> dayOfPlannedTime(std::string_view text, const std::string& zone);
// A planned time moved by whole days of `zone`, keeping its wall-clock time
// there and its form: a zoned text comes back as a UTC instant, a zone-less
// one as wall-clock time of UTC+08:00. Nothing when the text is unreadable.
std::optional<std::string> shiftPlannedTime(std::string_view text, int days,
                                            const std::string& zone);
// The day of a planned time's wall clock in `zone`.
std::optional<DayNumber> localDayOfPlannedTime(std::string_view text, const std::string& zone);

}  // namespace velmoria::service::todos
