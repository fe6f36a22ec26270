/*
 * Appends JSON piece by piece to a single string, with no tree behind it. Keys, values and opening
 * brackets first call separate(), which decides on a comma from two pieces of state: one flag per
 * open container, and whether a key was just written. Structure is not checked, so the caller must
 * pair each begin with its matching end and follow each key with one value.
 */
#include "http/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace velmoria::service::http {

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t start = 0;
  std::size_t i = 0;
  for (;;) {
    // Eight bytes at a time while none needs escaping: no control byte, no
    // quote and no backslash (bytes of 0x80 and above pass through as UTF-8).
    while (i + 8 <= text.size()) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
      auto zeroIn = [&](std::uint64_t v) { return (v - ones) & ~v & highs; };
      // Each expression leaves a high bit set if some byte matches. For 0x0a, subtracting 0x20
      // gives 0xea, a hit; 'A' gives 0x21, none; ~word drops bytes of 0x80 and above. Borrows may
      // mark extra bytes above a real match, which does no harm since only zero or nonzero is
      // tested.
      std::uint64_t control = (word - ones * 0x20) & ~word & highs;
      if (control | zeroIn(word ^ (ones * '"')) | zeroIn(word ^ (ones * '\\'))) break;
      i += 8;
    }
    if (i >= text.size()) break;
    auto c = static_cast<unsigned char>(text[i++]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // `i` is already past the special byte, so the clean run ends at i - 1. For ab"c, i is 3 and
    // two bytes are copied; the next run starts at 3.
    out.append(text.substr(start, i - 1 - start));
    start = i;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        out += "\\u00";
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 0xf]);
    }
  }
  out.append(text.substr(start));
  out.push_back('"');
}

JsonWriter JsonWriter::forEnvelope() {
  JsonWriter w;
  // `filled_` stays empty, so the data that follows gets no comma. The text is incomplete until
  // okEnvelope() adds the closing brace.
  w.out_ = "{\"success\":true,\"data\":";
  w.enveloped_ = true;
  return w;
}

void JsonWriter::separate() {
  // key() has already placed any comma, so the value after it takes none.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!filled_.empty()) {
    // For [1,2] the flag is false at 1, then set, so only 2 gets a comma before it.
    if (filled_.back()) out_.push_back(',');
    filled_.back() = true;
  }
}

JsonWriter& JsonWriter::beginObject() {
  separate();
  out_.push_back('{');
  // Pushed after separate(), which must still see the parent's flag.
  filled_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::endObject() {
  out_.push_back('}');
  filled_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  separate();
  out_.push_back('[');
  filled_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  out_.push_back(']');
  filled_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  separate();
  appendJsonString(out_, name);
  out_.push_back(':');
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
  separate();
  appendJsonString(out_, text);
  return *this;
}

JsonWriter& JsonWriter::value(std::int64_t number) {
  separate();
  // The longest 64-bit value has 20 characters with its sign, so to_chars cannot run out of room.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, number);
  out_.append(buf, res.ptr);
  return *this;
}

JsonWriter& JsonWriter::value(double number) {
  separate();
  // JSON has no notation for NaN or infinity.
  if (!std::isfinite(number)) {
    out_ += "null";
    return *this;
  }
  char buf[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same double, at
  // most 24 characters.
  auto res = std::to_chars(buf, buf + sizeof buf, number);
  out_.append(buf, res.ptr);
  return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
  separate();
  out_ += flag ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::null() {
  separate();
  out_ += "null";
  return *this;
}

JsonWriter& JsonWriter::raw(std::string_view json) {
  separate();
  out_.append(json);
  return *this;
}

}  // namespace velmoria::service::http
