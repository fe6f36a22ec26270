// The shell's native commands, registered in one place.
#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "../command_registry.h"
#include "../desktop.h"
#include "../todo_links.h"

namespace velmoria::shell {

inline constexpr std::string_view kMainWindowRequired = "main window required";

void registerTodoRouteCommands(CommandRegistry& registry, TodoLinks& links);
void registerSaveFileCommand(CommandRegistry& registry);
void registerWindowCommands(CommandRegistry& registry, Desktop& desktop);
void registerOpenerFacility(CommandRegistry& registry, Desktop& desktop);

inline void registerShellCommands(CommandRegistry& registry, TodoLinks& links, Desktop& desktop) {
  registerTodoRouteCommands(registry, links);
  registerSaveFileCommand(registry);
  registerWindowCommands(registry, desktop);
  registerOpenerFacility(registry, desktop);
}

// Replaces the whole content of `path` with `bytes`, through a temporary file
// in the same folder so that a failed write never leaves a half-written file.
// Returns the system's error text, or empty on success.
std::string writeFileReplacing(const std::filesystem::path& path,
                               std::span<const unsigned char> bytes);

}  // namespace velmoria::shell
