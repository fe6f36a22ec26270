/*
 * Turns the arguments into a CommandLine, reading left to right so that a repeated --data-dir
 * keeps its last folder. The program name must be left out beforehand, or it would be reported as
 * an unknown argument.
 */
#include "command_line.h"

namespace velmoria::shell {

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--remote") {
      line.remote = true;
    } else if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg == "--data-dir") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        line.error = "--data-dir needs a folder";
        return line;
      }
      line.dataDir = args[++i];
    } else if (arg.starts_with("--data-dir=")) {
      // The prefix "--data-dir=" is 11 characters long.
      line.dataDir = arg.substr(11);
      if (line.dataDir.empty()) line.error = "--data-dir needs a folder";
    } else {
      line.error = "unknown argument: " + arg;
      return line;
    }
  }
  return line;
}

}  // namespace velmoria::shell
