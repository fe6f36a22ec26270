// Just enough of URL parsing for the shell's own decisions: scheme, host,
// path and query of absolute http(s)-like addresses.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmoria::shell {

struct Url {
  std::string scheme;  // lower case, without ":"
  std::string host;    // lower case, without brackets for IPv6
  std::optional<int> port;
  std::string path;                  // as written; "/" when the address had none
  std::optional<std::string> query;  // text after "?", without it; absent when no "?"
  std::optional<std::string> fragment;

  // scheme://host[:port]
  std::string origin() const;
};

// Parses "scheme://[userinfo@]host[:port][/path][?query][#fragment]".
// Anything else (relative addresses, opaque schemes such as mailto:) is nullopt.
std::optional<Url> parseUrl(std::string_view address);

// Decoded names of the form-encoded pairs of a query ("a=1&b" -> {"a","b"}).
std::vector<std::string> queryParameterNames(std::string_view query);

// Decodes %XX escapes; with `plusAsSpace` also "+" (form encoding).
std::string percentDecode(std::string_view text, bool plusAsSpace);

}  // namespace velmoria::shell
