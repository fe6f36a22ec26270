/*
 * Reads the options, settles which SQLite file is the store and hands the work to copyStore or
 * restoreStore. Nothing is written until the options and the store address have been accepted. A
 * problem found up to that point goes to usage() and ends with status 2; a copy or restore that
 * throws ends with 1, and success with 0.
 */
#include "backup/command.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "backup/keeper.h"
#include "backup/sqlite_backup.h"
#include "db/database.h"
#include "velmoria/service.h"

namespace velmoria::service::backup {

namespace {

namespace fs = std::filesystem;

int usage(std::string_view problem) {
  std::cerr
      << "velmoria-service: " << problem << "\n"
      << "usage: velmoria-service backup --to FILE [--data-dir DIR] [--database sqlite:PATH]\n"
         "       velmoria-service restore --from FILE [--data-dir DIR] [--database sqlite:PATH]\n"
         "A PostgreSQL store is backed up with PostgreSQL's own tools (pg_dump).\n";
  return 2;
}

}  // namespace

int runCommand(int argc, char** argv) {
  const std::string_view command = argv[0];
  fs::path dataDir;
  std::string database;
  // Read before the options so that --database replaces it; an empty variable counts as unset.
  if (const char* url = std::getenv("VELMORIA_DATABASE_URL"); url && *url) database = url;
  fs::path file;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    // Options come in pairs, so a name in last place has no value. This is tested before the name
    // is looked at, so a lone unknown option is also reported as needing a value.
    if (!value) return usage(std::string(arg) + " needs a value");
    ++i;
    if (arg == "--data-dir") {
      dataDir = value;
    } else if (arg == "--database") {
      database = value;
    } else if ((arg == "--to" && command == "backup") ||
               (arg == "--from" && command == "restore")) {
      file = value;
    } else {
      return usage("unknown option " + std::string(arg));
    }
  }
  if (file.empty()) return usage(command == "backup" ? "--to is needed" : "--from is needed");
  if (db::isPostgresAddress(database)) {
    return usage("this store is PostgreSQL: back it up with pg_dump and restore with pg_restore");
  }
  if (dataDir.empty()) dataDir = defaultDataDir();
  fs::path store;
  try {
    store = db::sqliteFileOf(database, dataDir / "velmoria.db");
  } catch (const std::exception& e) {
    return usage(e.what());
  }
  try {
    if (command == "backup") {
      copyStore(store, file);
      std::cout << "backed up " << store.string() << " to " << file.string() << "\n";
    } else {
      // The name has the form parseCopyName accepts, so a Keeper on this folder lists the copy and
      // counts it towards the before-restore limit. Nothing here removes older ones.
      auto aside = dataDir / "backups" / ("before-restore-" + localStamp() + ".db");
      fs::create_directories(aside.parent_path());
      restoreStore(file, store, aside);
      std::cout << "restored " << store.string() << " from " << file.string()
                << "; the store as it was is in " << aside.string() << "\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "velmoria-service: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace velmoria::service::backup
