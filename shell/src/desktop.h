// What the commands need from the window system. The GTK backend implements
// it under platform/gtk/; tests substitute their own.
#pragma once

#include <string>
#include <string_view>

#include "command_result.h"

namespace velmoria::shell {

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Shows and focuses the window `main`; null, not an error, when it is gone.
  virtual CommandResult showMainWindow() = 0;
  // Opens an address with the system's default handler.
  virtual CommandResult openExternal(std::string_view address) = 0;
};

}  // namespace velmoria::shell
