#include "shell_commands.h"

namespace velmoria::shell {

void registerWindowCommands(CommandRegistry& registry, Desktop& desktop) {
  registry.add("show_main_window", {},
               [&desktop](const CommandCall&) { return desktop.showMainWindow(); });
}

}  // namespace velmoria::shell
