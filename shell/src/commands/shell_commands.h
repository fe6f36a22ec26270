// The shell's native commands, registered in one place.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "../command_registry.h"
#include "../desktop.h"
#include "../save_permits.h"
#include "../todo_links.h"

namespace velmoria::shell {

inline constexpr std::string_view kMainWindowRequired = "main window required";

void registerTodoRouteCommands(CommandRegistry& registry, TodoLinks& links);
void registerSaveFileCommand(CommandRegistry& registry, SavePermits& permits);
void registerWindowCommands(CommandRegistry& registry, Desktop& desktop, TodoLinks& links);
void registerWidgetCommands(CommandRegistry& registry, Desktop& desktop);
void registerOpenerFacility(CommandRegistry& registry, Desktop& desktop);
void registerDocumentCommands(CommandRegistry& registry, Desktop& desktop);

inline void registerShellCommands(CommandRegistry& registry, TodoLinks& links, Desktop& desktop,
                                  SavePermits& permits) {
  registerTodoRouteCommands(registry, links);
  registerSaveFileCommand(registry, permits);
  registerWindowCommands(registry, desktop, links);
  registerWidgetCommands(registry, desktop);
  registerOpenerFacility(registry, desktop);
  registerDocumentCommands(registry, desktop);
}

// The route of a todo handed to the main window by `show_main_window`, from
// its optional `todoId` and `date`: "/todo?date=D&highlight=ID", or nothing
// when neither is given. A malformed argument sets `error` instead.
std::optional<std::string> todoRoutePath(const nlohmann::json& args, std::string& error);

// Replaces the whole content of `path` with `bytes`, through a temporary file
// in the same folder so that a failed write never leaves a half-written file.
// Returns the system's error text, or empty on success.
std::string writeFileReplacing(const std::filesystem::path& path,
                               std::span<const unsigned char> bytes);

// A path chosen in a native dialog as the page receives it. The page hands it
// back to save_file as text, so a name that is not valid UTF-8 (possible on
// Linux file systems) cannot make the round trip: nothing is returned then.
std::optional<std::string> pathForPage(std::string_view nativePath);

}  // namespace velmoria::shell
