/*
 * Builds iCalendar text in memory, one property line at a time. Each line goes through
 * contentLine, which folds it and adds the line ending; free text goes through escapeText first,
 * so folding counts the escaped bytes. The constructor writes the calendar's head, add() appends
 * one event per call, and finish() writes the closing line and gives the text away, so it comes
 * last and once.
 */
#include "calendar_feed/ical.h"

#include <ctime>

namespace velmoria::service::calendar_feed {

namespace {

std::string utcStamp(std::int64_t ms) {
  // Division rounds toward zero, so a negative time with a remainder needs one second less: -1500
  // ms gives -1, then -2.
  std::time_t seconds = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[24];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

std::string compactDay(std::string_view day) {
  std::string out;
  for (char c : day)
    if (c != '-') out += c;
  return out;
}

// The next day of YYYY-MM-DD, for an all-day item's exclusive end.
std::string nextDay(std::string_view day) {
  std::tm t{};
  t.tm_year = std::stoi(std::string(day.substr(0, 4))) - 1900;
  t.tm_mon = std::stoi(std::string(day.substr(5, 2))) - 1;
  t.tm_mday = std::stoi(std::string(day.substr(8, 2))) + 1;
  t.tm_hour = 12;
  // timegm carries an overflowing day into the next month or year: 2026-12-31 becomes day 32 of
  // December and comes out as 20270101.
  std::time_t at = timegm(&t);
  std::tm next{};
  gmtime_r(&at, &next);
  char text[12];
  std::strftime(text, sizeof text, "%Y%m%d", &next);
  return text;
}

bool isContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

}  // namespace

std::string escapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case ';':
        out += "\\;";
        break;
      case ',':
        out += "\\,";
        break;
      case '\r':
        // A CR LF pair is one line break, so the LF is skipped and a single escape is written.
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += "\\n";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        // Other control characters are not allowed in a TEXT value.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') break;
        out += c;
    }
  }
  return out;
}

std::string contentLine(std::string_view line) {
  std::string out;
  std::size_t limit = 75;  // octets on the first line; 74 after the leading space
  std::size_t start = 0;
  // 200 ASCII bytes come out as pieces of 75, 74 and 51.
  while (line.size() - start > limit) {
    std::size_t cut = start + limit;
    // Moves back to the first byte of a UTF-8 character so that none is split: one at offsets 74
    // to 76 goes whole to the next line.
    while (cut > start && isContinuation(static_cast<unsigned char>(line[cut])))
      --cut;
    out.append(line.substr(start, cut - start));
    out += "\r\n ";
    start = cut;
    limit = 74;
  }
  out.append(line.substr(start));
  out += "\r\n";
  return out;
}

CalendarWriter::CalendarWriter(std::string_view name, std::int64_t stampMs)
    : stamp_(utcStamp(stampMs)) {
  out_ += contentLine("BEGIN:VCALENDAR");
  out_ += contentLine("VERSION:2.0");
  out_ += contentLine("PRODID:-//Velmoria//Calendar feed//ZH");
  out_ += contentLine("CALSCALE:GREGORIAN");
  out_ += contentLine("METHOD:PUBLISH");
  out_ += contentLine("X-WR-CALNAME:" + escapeText(name));
}

void CalendarWriter::add(const CalendarEvent& e) {
  out_ += contentLine("BEGIN:VEVENT");
  out_ += contentLine("UID:" + escapeText(e.uid));
  out_ += contentLine("DTSTAMP:" + stamp_);
  // A timed event needs both ends; with either missing, the day is used if there is one.
  if (e.startMs && e.endMs) {
    out_ += contentLine("DTSTART:" + utcStamp(*e.startMs));
    out_ += contentLine("DTEND:" + utcStamp(*e.endMs));
  } else if (e.day) {
    out_ += contentLine("DTSTART;VALUE=DATE:" + compactDay(*e.day));
    out_ += contentLine("DTEND;VALUE=DATE:" + nextDay(*e.day));
  }
  out_ += contentLine("SUMMARY:" + escapeText(e.summary));
  if (!e.description.empty()) out_ += contentLine("DESCRIPTION:" + escapeText(e.description));
  if (!e.categories.empty()) {
    std::string list;
    // Each category is escaped before joining, so only the separating commas stay bare: "a,b" and
    // "c" give a\,b,c.
    for (const auto& category : e.categories)
      list += (list.empty() ? "" : ",") + escapeText(category);
    out_ += contentLine("CATEGORIES:" + list);
  }
  if (!e.status.empty()) out_ += contentLine("STATUS:" + e.status);
  if (e.completed) out_ += contentLine("X-VELMORIA-COMPLETED:TRUE");
  out_ += contentLine("TRANSP:" + std::string(e.startMs ? "OPAQUE" : "TRANSPARENT"));
  out_ += contentLine("END:VEVENT");
}

std::string CalendarWriter::finish() {
  out_ += contentLine("END:VCALENDAR");
  return std::move(out_);
}

}  // namespace velmoria::service::calendar_feed
