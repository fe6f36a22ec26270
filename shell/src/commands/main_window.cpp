#include <regex>

#include "shell_commands.h"

namespace velmoria::shell {
namespace {

// The largest number a page reads back exactly (2^53 - 1).
constexpr uint64_t kLargestSafeInteger = 9007199254740991ULL;

bool isCalendarDay(const std::string& text) {
  static const std::regex day(R"(^\d{4}-(0[1-9]|1[0-2])-(0[1-9]|[12]\d|3[01])$)");
  return std::regex_match(text, day);
}

}  // namespace

std::optional<std::string> todoRoutePath(const nlohmann::json& args, std::string& error) {
  auto id = args.find("todoId");
  auto date = args.find("date");
  if (id == args.end() && date == args.end()) return std::nullopt;
  constexpr std::string_view command = "show_main_window";
  if (id == args.end()) {
    error = argumentError(command, "todoId", "missing required key");
    return std::nullopt;
  }
  if (!id->is_number_integer() || id->get<int64_t>() <= 0 ||
      id->get<uint64_t>() > kLargestSafeInteger) {
    error = argumentError(command, "todoId", "expected a positive safe integer");
    return std::nullopt;
  }
  // Only checked parts make up the route, so a page cannot steer the main
  // window anywhere but to one todo of one day.
  std::string path = "/todo?";
  if (date != args.end()) {
    if (!date->is_string() || !isCalendarDay(date->get<std::string>())) {
      error = argumentError(command, "date", "expected a day as YYYY-MM-DD");
      return std::nullopt;
    }
    path += "date=" + date->get<std::string>() + "&";
  }
  return path + "highlight=" + std::to_string(id->get<uint64_t>());
}

void registerWindowCommands(CommandRegistry& registry, Desktop& desktop, TodoLinks& links) {
  // With `todoId` (and the todo's `date`) the main window also opens that todo:
  // the link waits in the slot and the main window's page is told at once.
  registry.add("show_main_window", {}, [&desktop, &links](const CommandCall& call) {
    std::string error;
    std::optional<std::string> route = todoRoutePath(call.args, error);
    if (!error.empty()) return CommandResult::failure(std::move(error));
    CommandResult shown = desktop.showMainWindow();
    if (!shown.ok || !route) return shown;
    auto offered = links.offer(std::move(*route));
    if (std::holds_alternative<TodoLinks::Unavailable>(offered))
      return CommandResult::failure(std::string(kRouteUnavailable));
    desktop.sendToMainWindow(
        "desktop-todo-route",
        nlohmann::json::parse(todoLinkJson(std::get<TodoLink>(offered)).dump()));
    return CommandResult::success();
  });
}

}  // namespace velmoria::shell
