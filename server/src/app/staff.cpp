// Staff commands: what the service's staff do without a staff page, run on
// the same data folder or database as the service (which may be running).
//
//   velmoria-service staff announce --title T --content C [--publisher NAME]
//   velmoria-service staff announcements
//   velmoria-service staff withdraw --id N
//   and the community's commands (community/staff_commands.h)
//
// each also taking --data-dir DIR and --database URL like the service.
#include <iostream>
#include <map>

#include "community/staff_commands.h"
#include "db/database.h"
#include "notifications/repository.h"
#include "util/clock.h"
#include "util/text.h"
#include "velmoria/service.h"

namespace velmoria::service {

namespace app {
// Defined in app/service.cpp; this declaration must keep the same signature as that definition, or
// the link fails. The folder passed as the second argument replaces cfg.dataDir, so callers
// resolve an empty one to the default first.
std::unique_ptr<db::Database> openMigratedStore(const ServiceConfig& cfg,
                                                std::filesystem::path dataDir);
}

namespace {

constexpr const char* kUsageTemplate =
    "usage: velmoria-service staff announce --title TEXT --content TEXT [--publisher NAME]\n"
    "       velmoria-service staff announcements\n"
    "       velmoria-service staff withdraw --id N\n"
    "%COMMUNITY%"
    "       (each with [--data-dir DIR] [--database URL])\n";

// Puts the community's own usage lines where the marker stands. The 11 is the length of
// "%COMMUNITY%", so renaming the marker means changing the template, the search and this count
// together.
std::string usage() {
  std::string text = kUsageTemplate;
  auto at = text.find("%COMMUNITY%");
  return text.replace(at, 11, community::kStaffUsage);
}

const char* const kDefaultPublisher = "栗舟团队";

// A text staff typed: valid UTF-8, trimmed, not blank and not longer than `max` characters.
bool checkText(const std::string& name, std::string& value, std::size_t max, std::ostream& err) {
  if (!util::isValidUtf8(value)) {
    err << "velmoria-service staff: --" << name << " is not valid UTF-8\n";
    return false;
  }
  // Written back through the reference, so the caller goes on with the trimmed text and the limit
  // below ignores surrounding blanks.
  value = std::string(util::trim(value));
  // The limit counts characters, not bytes: a Chinese character of three bytes counts once.
  // Counting relies on the UTF-8 check above.
  if (value.empty() || util::utf8Length(value) > max) {
    err << "velmoria-service staff: --" << name << " needs 1 to " << max << " characters\n";
    return false;
  }
  return true;
}

}  // namespace

// Returns 2 when the arguments are refused here, 1 when the store work fails or the announcement
// to withdraw does not exist, and 0 on success; community commands return their own code.
int runStaffCommand(const ServiceConfig& config, const std::vector<std::string>& args,
                    std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << usage();
    return 2;
  }
  const std::string& command = args[0];
  // A copy, so that --data-dir and --database override the service's configuration for this
  // command only.
  ServiceConfig cfg = config;
  std::map<std::string, std::string> options;
  std::vector<std::string> positional;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const auto& arg = args[i];
    if (!arg.starts_with("--")) {
      positional.push_back(arg);
      continue;
    }
    if (i + 1 >= args.size()) {
      err << "velmoria-service staff: " << arg << " needs a value\n" << usage();
      return 2;
    }
    // The next argument is taken as the value whatever it looks like: "--title --content" makes
    // the title "--content". A repeated option keeps its last value.
    const auto& value = args[++i];
    if (arg == "--data-dir") {
      cfg.dataDir = value;
    } else if (arg == "--database") {
      cfg.databaseUrl = value;
    } else if (arg == "--title" || arg == "--content" || arg == "--publisher" || arg == "--id" ||
               community::isStaffOption(arg.substr(2))) {
      options[arg.substr(2)] = value;
    } else {
      err << "velmoria-service staff: unknown argument " << arg << "\n" << usage();
      return 2;
    }
  }
  // Handled before the check for positional arguments, because these commands receive theirs along
  // with the options.
  if (community::isStaffCommand(command)) {
    try {
      auto database =
          app::openMigratedStore(cfg, cfg.dataDir.empty() ? defaultDataDir() : cfg.dataDir);
      auto conn = database->connection();
      return community::runStaffCommand(*conn, command, options, positional, out, err);
    } catch (const std::exception& e) {
      err << "velmoria-service staff: " << e.what() << "\n";
      return 1;
    }
  }
  if (!positional.empty()) {
    err << "velmoria-service staff: unexpected argument " << positional[0] << "\n" << usage();
    return 2;
  }
  if (command != "announce" && command != "announcements" && command != "withdraw") {
    err << "velmoria-service staff: unknown command " << command << "\n" << usage();
    return 2;
  }
  // A missing option reads as an empty string here, which checkText then refuses as too short.
  std::string title = options["title"], content = options["content"];
  // The default applies only when the option is absent; an explicitly empty --publisher reaches
  // checkText and is refused.
  std::string publisher = options.count("publisher") ? options["publisher"] : kDefaultPublisher;
  std::int64_t id = 0;
  if (command == "announce") {
    if (!checkText("title", title, notifications::kTitleMaxChars, err) ||
        !checkText("content", content, notifications::kContentMaxChars, err) ||
        !checkText("publisher", publisher, notifications::kPublisherMaxChars, err))
      return 2;
  } else if (command == "withdraw") {
    try {
      std::size_t used = 0;
      // stoll stops at the first character that is not part of the number: "12x" gives 12 with
      // used = 2 against a size of 3, and is refused. An absent, non-numeric or overflowing id
      // throws and ends in the same message.
      id = std::stoll(options["id"], &used);
      if (used != options["id"].size() || id <= 0) throw std::invalid_argument("id");
    } catch (const std::exception&) {
      err << "velmoria-service staff: --id needs an announcement number\n";
      return 2;
    }
  }

  try {
    // Opening also applies outstanding schema steps, so the tables exist even in a new data
    // folder. The connection is declared after the database and is therefore released before it.
    auto database = app::openMigratedStore(cfg, cfg.dataDir.empty() ? defaultDataDir() : cfg.dataDir);
    auto conn = database->connection();
    notifications::AnnouncementRepository repo(*conn);
    if (command == "announce") {
      db::Transaction tx(*conn);
      auto newId = repo.publish(title, content, publisher, util::nowMs());
      tx.commit();
      // Printed only after the commit, so a reported number belongs to a stored announcement.
      out << "published announcement " << newId << "\n";
    } else if (command == "withdraw") {
      db::Transaction tx(*conn);
      bool found = repo.withdraw(id);
      tx.commit();
      if (!found) {
        err << "velmoria-service staff: no announcement " << id << "\n";
        return 1;
      }
      out << "withdrew announcement " << id << "\n";
    } else {
      for (const auto& a : repo.all()) {
        out << a.id << "\t" << util::isoUtc(a.publishedAtMs) << "\t"
            << (a.withdrawn ? "withdrawn" : "published") << "\t" << a.publisherName << "\t"
            << a.title << "\n";
      }
    }
  } catch (const std::exception& e) {
    err << "velmoria-service staff: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace velmoria::service
