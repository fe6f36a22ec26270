// `velmoria [--data-dir DIR] [--remote]`
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmoria::shell {

struct CommandLine {
  std::filesystem::path dataDir;  // empty: the service's default data folder
  bool remote = false;            // no embedded service
  bool help = false;
  std::string error;  // set when the arguments are not understood
};

CommandLine parseCommandLine(const std::vector<std::string>& args);

inline constexpr const char* kUsage =
    "usage: velmoria [--data-dir DIR] [--remote]\n"
    "  --data-dir DIR  keep the local service's data and the pages' storage in DIR\n"
    "  --remote        do not start the embedded local service\n";

}  // namespace velmoria::shell
