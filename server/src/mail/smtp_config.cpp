// Reading and checking the SMTP settings of ServiceConfig.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "util/text.h"
#include "velmoria/service.h"

namespace velmoria::service {

namespace {

// Capping the text at five digits keeps value at 99999 or below, so the int cannot overflow before
// the range check. "0" and "70000" are refused, "00025" gives 25, and port is left untouched on
// failure.
bool parsePort(std::string_view text, int& port) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return false;
  port = value;
  return true;
}

}  // namespace

// Fills config key by key, so keys absent from the file keep the caller's values and a repeated
// key takes its last value. On false, config may already hold the lines before the bad one and
// should not be used.
bool readSmtpConfigFile(const std::filesystem::path& file, SmtpConfig& config, std::string& error) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    error = "cannot read " + file.string();
    return false;
  }
  // The mask 077 covers the group and other bits: 0640 leaves 040 and is refused, while 0600 and
  // 0400 pass.
  if ((info.st_mode & 077) != 0 || info.st_uid != ::geteuid()) {
    error = file.string() + " holds a password: it must belong to this account and have mode 0600";
    return false;
  }
  std::ifstream in(file);
  if (!in) {
    error = "cannot read " + file.string();
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    auto text = util::trim(line);
    if (text.empty() || text.front() == '#') continue;
    // Splitting at the first '=' lets a value contain more of them: "password = a=b" gives "a=b".
    auto eq = text.find('=');
    if (eq == std::string_view::npos) {
      error = file.string() + ":" + std::to_string(number) + ": expected key = value";
      return false;
    }
    std::string key(util::trim(text.substr(0, eq)));
    std::string value(util::trim(text.substr(eq + 1)));
    if (key == "host") {
      config.host = value;
    } else if (key == "port") {
      if (!parsePort(value, config.port)) {
        error = file.string() + ":" + std::to_string(number) + ": port must be 1 to 65535";
        return false;
      }
    } else if (key == "security") {
      config.security = value;
    } else if (key == "user") {
      config.user = value;
    } else if (key == "password") {
      config.password = value;
    } else if (key == "from") {
      config.from = value;
    } else {
      error = file.string() + ":" + std::to_string(number) + ": unknown key " + key;
      return false;
    }
  }
  return true;
}

// Returns an empty string when the settings hold together, otherwise the message to show. It
// expects the final merged settings, since a password may come from another source than the user
// name.
std::string checkSmtpConfig(const SmtpConfig& config) {
  if (config.host.empty()) return "an SMTP host is needed";
  if (config.security != "starttls" && config.security != "tls" && config.security != "none")
    return "SMTP security must be starttls, tls or none";
  if (config.port < 0 || config.port > 65535) return "the SMTP port must be 1 to 65535";
  // SMTP is a line-based protocol, so a CR or LF inside a value could split the line it is written
  // into.
  auto bad = [](const std::string& v) { return v.find_first_of("\r\n") != std::string::npos; };
  if (bad(config.host) || bad(config.user) || bad(config.password) || bad(config.from))
    return "SMTP settings may not hold line breaks";
  if (!config.user.empty() && config.password.empty())
    return "an SMTP user needs a password (VELMORIA_SMTP_PASSWORD or the config file)";
  return "";
}

}  // namespace velmoria::service
