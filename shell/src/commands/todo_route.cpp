#include <iostream>

#include "shell_commands.h"

namespace velmoria::shell {

void registerTodoRouteCommands(CommandRegistry& registry, TodoLinks& links) {
  registry.add("pending_todo_route", {}, [&links](const CommandCall& call) {
    if (call.caller.windowLabel != "main")
      return CommandResult::failure(std::string(kMainWindowRequired));
    auto pending = links.pending();
    if (std::holds_alternative<TodoLinks::Unavailable>(pending))
      return CommandResult::failure(std::string(kRouteUnavailable));
    // The link's JSON goes through text to become the nlohmann::json value that CommandResult
    // carries.
    return CommandResult::success(nlohmann::json::parse(todoLinkJson(std::get<0>(pending)).dump()));
  });

  registry.add("acknowledge_todo_route", {{"requestId", ArgKind::UnsignedInteger}},
               [&links](const CommandCall& call) {
                 if (call.caller.windowLabel != "main")
                   return CommandResult::failure(std::string(kMainWindowRequired));
                 auto cleared = links.acknowledge(call.args.at("requestId").get<uint64_t>());
                 if (std::holds_alternative<TodoLinks::Unavailable>(cleared))
                   return CommandResult::failure(std::string(kRouteUnavailable));
                 // False is not an error: the page still gets success, and only the log line is
                 // left out.
                 if (std::get<bool>(cleared))
                   std::cerr << "[desktop-todo-link] confirmed /todo" << std::endl;
                 return CommandResult::success();
               });
}

}  // namespace velmoria::shell
