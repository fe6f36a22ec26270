// Instants as clients write them, and the bounds of a listed range.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmoria::service::records {

class ZoneClock;

// "2026-11-05T01:00:00.000Z", "…+01:00", "…+0100"; a text without an offset
// is a wall clock of UTC+08:00 (the older clients' convention), and a blank
// may stand for "T". Seconds and fractions are optional.
std::optional<std::int64_t> parseInstant(std::string_view text);

// A range bound: an instant, or a plain date taken as a whole day of `zone`
// (its first millisecond for a start, its last for an end).
std::optional<std::int64_t> parseRangeBound(std::string_view text, const ZoneClock& zone, bool isEnd);

// "2026-03-08 09:30" in `zone`.
std::string formatLocalMinute(std::int64_t utcMs, const ZoneClock& zone);

}  // namespace velmoria::service::records
