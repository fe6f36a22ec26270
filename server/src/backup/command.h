// `velmoria-service backup --to FILE` and `velmoria-service restore --from FILE`
// for an SQLite store (the data folder's velmoria.db, or --database sqlite:PATH):
// the same online copy and checked put-back as the desktop's own backups.
#pragma once

namespace velmoria::service::backup {

// argv[0] is "backup" or "restore". Returns the exit status.
int runCommand(int argc, char** argv);

}  // namespace velmoria::service::backup
