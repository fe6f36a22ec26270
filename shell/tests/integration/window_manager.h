// A window manager for window tests: hints such as keep-above, no taskbar
// entry and no frame, and moves and resizes asked of the window manager, only
// take effect under one. One is started when the display has none, and stopped
// with the test.
#pragma once

#include <gdk/gdk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "page_driver.h"

// Last: Xlib's macros clash with names of other headers.
#include <gdk/gdkx.h>
#undef None
#undef Bool
#undef Success
#undef Status

namespace velmoria::shell::gtk::testing_support {

class WindowManager {
 public:
  WindowManager() {
    if (running()) return;
    pid_ = fork();
    if (pid_ == 0) {
      execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      _exit(127);
    }
    spinUntil([this] { return running(); }, std::chrono::seconds(10));
  }
  ~WindowManager() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  static bool running() {
    GdkScreen* screen = gdk_screen_get_default();
    return screen && GDK_IS_X11_SCREEN(screen) &&
           gdk_x11_screen_supports_net_wm_hint(
               screen, gdk_atom_intern_static_string("_NET_WM_STATE_ABOVE"));
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace velmoria::shell::gtk::testing_support
