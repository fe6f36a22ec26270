/*
 * Registers the commands that open, print and close document windows, leaving the window work to
 * Desktop. Opening is for the main window, printing and closing for document windows.
 */
#include "../window_label.h"
#include "shell_commands.h"

namespace velmoria::shell {

void registerDocumentCommands(CommandRegistry& registry, Desktop& desktop) {
  // Only the main window makes documents: a document page that could open
  // further windows would let one export multiply itself.
  registry.add("open_document_window", {{"html", ArgKind::Text}, {"autoPrint", ArgKind::Boolean}},
               [&desktop](const CommandCall& call) {
                 if (call.caller.windowLabel != "main")
                   return CommandResult::failure(std::string(kMainWindowRequired));
                 return desktop.openDocumentWindow(call.args.at("html").get<std::string>(),
                                                   call.args.at("autoPrint").get<bool>());
               });
  registry.add("print_document", {}, [&desktop](const CommandCall& call) {
    // The label comes from the bridge and no argument names a window, so a document page can print
    // only itself.
    if (!isDocumentWindowLabel(call.caller.windowLabel))
      return CommandResult::failure("Invalid print window");
    return desktop.printDocument(call.caller.windowLabel);
  });
  registry.add("close_document", {}, [&desktop](const CommandCall& call) {
    // As with printing, the window that asks is the one that closes.
    if (!isDocumentWindowLabel(call.caller.windowLabel))
      return CommandResult::failure("Invalid document window");
    return desktop.closeDocument(call.caller.windowLabel);
  });
}

}  // namespace velmoria::shell
