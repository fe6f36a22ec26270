/*
 * Splits absolute addresses into their parts and decodes query names. parseUrl() cuts the text
 * from the outside in: blanks, scheme, authority, then fragment and query, with the path as what
 * is left. Scheme and host are put in lower case, while path, query and fragment stay undecoded;
 * percentDecode() is a separate step that queryParameterNames() applies to each name.
 */
#include "url.h"

#include <algorithm>
#include <cctype>

namespace velmoria::shell {
namespace {

std::string lowerCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isSchemeChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

}  // namespace

std::string Url::origin() const {
  std::string out = scheme + "://";
  // The host is stored without brackets; a colon marks it as IPv6, so ::1 becomes [::1]. A port is
  // kept as given, also 443 for https.
  out += host.find(':') != std::string::npos ? "[" + host + "]" : host;
  if (port) out += ":" + std::to_string(*port);
  return out;
}

std::string percentDecode(std::string_view text, bool plusAsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Without two hex digits after it the sign is copied as it stands: "%2F" gives 2 * 16 + 15 =
    // 47, a slash, but "%zz" and "100%" stay unchanged.
    if (c == '%' && i + 2 < text.size()) {
      int high = hexValue(text[i + 1]);
      int low = hexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(plusAsSpace && c == '+' ? ' ' : c);
  }
  return out;
}

std::optional<Url> parseUrl(std::string_view address) {
  // Leading and trailing C0 controls and spaces are dropped by browsers too.
  while (!address.empty() && static_cast<unsigned char>(address.front()) <= 0x20)
    address.remove_prefix(1);
  while (!address.empty() && static_cast<unsigned char>(address.back()) <= 0x20)
    address.remove_suffix(1);

  size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  if (!std::isalpha(static_cast<unsigned char>(address[0]))) return std::nullopt;
  if (!std::all_of(address.begin(), address.begin() + colon, isSchemeChar)) return std::nullopt;
  if (address.substr(colon + 1, 2) != "//") return std::nullopt;

  Url url;
  url.scheme = lowerCase(address.substr(0, colon));
  std::string_view rest = address.substr(colon + 3);

  // Ended before '@' is looked for, so that one in the path is not taken for user information.
  size_t authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  rest = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);

  // The last '@' counts: in "a@b@host" the host is "host".
  if (size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  std::string_view portText;
  if (!authority.empty() && authority.front() == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    url.host = lowerCase(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      portText = after.substr(1);
    }
  } else {
    size_t portColon = authority.rfind(':');
    // Without a colon, substr(0, npos) takes the whole authority.
    url.host = lowerCase(authority.substr(0, portColon));
    if (portColon != std::string_view::npos) portText = authority.substr(portColon + 1);
  }
  if (url.host.empty()) return std::nullopt;
  // An empty port, as in "host:", leaves `port` unset. At most five digits reach stoi, so it
  // cannot overflow.
  if (!portText.empty()) {
    if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), [](char c) {
          return std::isdigit(static_cast<unsigned char>(c));
        }))
      return std::nullopt;
    int port = std::stoi(std::string(portText));
    if (port > 65535) return std::nullopt;
    url.port = port;
  }

  // The fragment goes first because it may hold a '?': "/a#b?c" has the fragment "b?c" and no
  // query.
  size_t hash = rest.find('#');
  if (hash != std::string_view::npos) {
    url.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  size_t question = rest.find('?');
  if (question != std::string_view::npos) {
    url.query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  url.path = rest.empty() ? "/" : std::string(rest);
  return url;
}

std::vector<std::string> queryParameterNames(std::string_view query) {
  std::vector<std::string> names;
  while (true) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    // Split before decoding, so an escaped "%26" stays inside its name; "a=1&&b" skips the empty
    // pair and gives a and b.
    if (!pair.empty()) names.push_back(percentDecode(pair.substr(0, pair.find('=')), true));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return names;
}

}  // namespace velmoria::shell
