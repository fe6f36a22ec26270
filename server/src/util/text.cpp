/*
 * Trims, lower-cases, measures and checks text byte by byte, without the C locale, so results do
 * not depend on the machine's settings. The functions hold no state. trim returns a view into the
 * caller's text, which must outlive it, while toLower and normalizeEmail return their own strings.
 */
#include "util/text.h"

namespace velmoria::service::util {

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
}  // namespace

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Only A to Z change; the bytes of multi-byte characters stay as they are, so "É" is not lowered.
std::string toLower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool isValidEmail(std::string_view email) {
  if (email.empty() || email.size() > 254) return false;
  auto at = email.find('@');
  if (at == 0 || at == std::string_view::npos) return false;
  if (email.find('@', at + 1) != std::string_view::npos) return false;
  for (std::size_t i = 0; i < email.size(); ++i) {
    const auto c = static_cast<unsigned char>(email[i]);
    if (isBlank(email[i]) || c < 0x20 || c == 0x7F) return false;
    // The C1 controls U+0080..U+009F, which a terminal or a mail header may act on.
    if (c == 0xC2 && i + 1 < email.size() && static_cast<unsigned char>(email[i + 1]) <= 0x9F)
      return false;
  }
  auto domain = email.substr(at + 1);
  auto dot = domain.find('.');
  return dot != std::string_view::npos && dot > 0 && dot + 1 < domain.size() &&
         isValidUtf8(email);
}

std::string normalizeEmail(std::string_view email) { return toLower(trim(email)); }

std::size_t utf8Length(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) {
    // Continuation bytes have the form 10xxxxxx and are not counted, so the two bytes of "é" count
    // as one.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra;
    if (c < 0x80) extra = 0;
    else if ((c >> 5) == 0x6) extra = 1;
    else if ((c >> 4) == 0xE) extra = 2;
    else if ((c >> 3) == 0x1E) extra = 3;
    else return false;
    // A sequence cut off by the end of the text is invalid; this also keeps the loop below within
    // bounds.
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

bool isHexColor(std::string_view text) {
  // The lengths include the "#": six digits or three.
  if (text.size() != 7 && text.size() != 4) return false;
  if (text[0] != '#') return false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (!isHex(text[i])) return false;
  }
  return true;
}

bool isLowerHex(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace velmoria::service::util
