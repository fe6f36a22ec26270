/*
 * Passes widget toggling and resizing on to Desktop and returns its result unchanged. Neither
 * handler looks at the calling window, so both serve whatever caller dispatch accepts.
 */
#include "shell_commands.h"

namespace velmoria::shell {

void registerWidgetCommands(CommandRegistry& registry, Desktop& desktop) {
  registry.add("toggle_widget", {},
               [&desktop](const CommandCall&) { return desktop.toggleWidget(); });
  registry.add("resize_widget", {{"collapsed", ArgKind::Boolean}},
               [&desktop](const CommandCall& call) {
                 return desktop.resizeWidget(call.args.at("collapsed").get<bool>());
               });
}

}  // namespace velmoria::shell
