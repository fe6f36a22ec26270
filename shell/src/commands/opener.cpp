#include "shell_commands.h"

namespace velmoria::shell {

// The link opener facility: the access table limits it to mailto:, tel:,
// http:// and https:// addresses before this runs.
void registerOpenerFacility(CommandRegistry& registry, Desktop& desktop) {
  registry.addFacility(
      "opener", "open_url", {{"url", ArgKind::Text}},
      [&desktop](const CommandCall& call, Completion done) {
        done(desktop.openExternal(call.args.at("url").get<std::string>()));
      },
      "url");
}

}  // namespace velmoria::shell
