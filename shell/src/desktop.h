// What the commands need from the window system. The GTK backend implements
// it under platform/gtk/; tests substitute their own.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "command_result.h"

namespace velmoria::shell {

// Told once how an operation that finishes later has ended.
using DesktopDone = std::function<void(CommandResult)>;

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Shows and focuses the window `main`; null, not an error, when it is gone.
  virtual CommandResult showMainWindow() = 0;
  // Opens an address with the system's default handler.
  virtual CommandResult openExternal(std::string_view address) = 0;
  // Creates the window `widget` on first use (answering once it is docked),
  // otherwise hides or shows it.
  virtual void toggleWidget(DesktopDone done) = 0;
  // Docks the widget at the right edge of its monitor's work area; answers
  // once the window has that size and place, or why it did not get them.
  virtual void resizeWidget(bool collapsed, DesktopDone done) = 0;
  // Sends an event to the page of the window `main`; nothing when it is gone.
  virtual void sendToMainWindow(std::string_view event, const nlohmann::json& payload) = 0;
  // A document window for `html` (already cleaned by the caller); answers its label.
  virtual CommandResult openDocumentWindow(std::string_view html, bool autoPrint) = 0;
  // The print dialog for the page of the document window `label`.
  virtual CommandResult printDocument(std::string_view label) = 0;
  // The same close request as the window's own close action.
  virtual CommandResult closeDocument(std::string_view label) = 0;
};

}  // namespace velmoria::shell
