// iCalendar text (RFC 5545) for the calendar feed: content lines with TEXT
// values escaped and long lines folded at 75 octets without splitting a
// UTF-8 character. Times are written in UTC ("…Z"), so every reader places
// them the same whatever its zone; all-day items are DATE values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmoria::service::calendar_feed {

struct CalendarEvent {
  std::string uid;
  std::string summary;
  std::string description;
  // Either both instants (ms since the epoch) or an all-day day (YYYY-MM-DD).
  std::optional<std::int64_t> startMs, endMs;
  std::optional<std::string> day;
  std::string status;  // "CONFIRMED", "CANCELLED" or "" (none written)
  bool completed = false;
  std::vector<std::string> categories;
};

// A TEXT value with backslash, semicolon, comma and line breaks escaped.
std::string escapeText(std::string_view text);
// One content line, folded, ending in CRLF.
std::string contentLine(std::string_view line);

class CalendarWriter {
 public:
  CalendarWriter(std::string_view name, std::int64_t stampMs);
  void add(const CalendarEvent& event);
  // The whole calendar; the writer is finished afterwards.
  std::string finish();

 private:
  std::string out_;
  std::string stamp_;
};

}  // namespace velmoria::service::calendar_feed
