/*
 * Passes the widget commands on to the desktop, along with their completion, so the answer comes
 * when the desktop reports it.
 */
#include "shell_commands.h"

namespace velmoria::shell {

void registerWidgetCommands(CommandRegistry& registry, Desktop& desktop) {
  registry.addAsync("toggle_widget", {}, [&desktop](const CommandCall&, Completion done) {
    desktop.toggleWidget(std::move(done));
  });
  // The registry has checked the declared Boolean, so the handler reads it directly.
  registry.addAsync("resize_widget", {{"collapsed", ArgKind::Boolean}},
                    [&desktop](const CommandCall& call, Completion done) {
                      desktop.resizeWidget(call.args.at("collapsed").get<bool>(), std::move(done));
                    });
}

}  // namespace velmoria::shell
