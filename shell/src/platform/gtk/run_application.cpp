#include "run_application.h"

#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "../../app_identity.h"
#include "gtk_shell.h"
#include "main_window_layout.h"

namespace velmoria::shell::gtk {

int runApplication(int& argc, char**& argv, AppContext& context, EmbeddedService& service,
                   const std::filesystem::path& dataDir) {
  g_set_prgname("velmoria");
  if (!gtk_init_check(&argc, &argv)) {
    std::fputs(
        "velmoria: cannot open a display; run it in a graphical session or under "
        "xvfb-run\n",
        stderr);
    return 1;
  }

  ShellOptions options;
  options.webDataDir = dataDir / "webview";
  options.onLastWindowClosed = [] { gtk_main_quit(); };
  GtkShell shell(context, std::move(options));
  std::string error;
  if (!shell.start(error, /*proxyAfterFirstView=*/true)) {
    std::fprintf(stderr, "velmoria: building the application failed: %s\n", error.c_str());
    std::abort();
  }
  // The window and its web process start while the service is still starting;
  // the entry page loads once the service is known (verified or not), so a
  // page never calls an unverified port.
  if (!shell.createMainWindowBeforeService()) {
    std::fputs("velmoria: failed to create main window\n", stderr);
    std::abort();
  }
  struct Settling {
    GtkShell* shell;
    EmbeddedService::Outcome outcome;
    guint source = 0;
    bool done = false;  // read and written on the UI thread only
  } settling{&shell, {}};
  std::thread waiter([&settling, &service] {
    settling.outcome = service.waitForStart();
    settling.source = g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        +[](gpointer data) -> gboolean {
          auto* s = static_cast<Settling*>(data);
          s->done = true;
          const EmbeddedService::Outcome& outcome = s->outcome;
          std::string detail;
          if (outcome.state == EmbeddedService::State::Failed) {
            // Not swallowed: the pages say, in their own language, that the app
            // runs without its local service and why; they call no unverified port.
            std::fprintf(stderr, "velmoria: the local service did not start: %s\n",
                         outcome.error.c_str());
            detail = outcome.error;
          }
          s->shell->settleLocalService(EmbeddedService::verified(outcome),
                                       EmbeddedService::problemOf(outcome), std::move(detail));
          return G_SOURCE_REMOVE;
        },
        &settling, nullptr);
  });

  auto quit = +[](gpointer) -> gboolean {
    gtk_main_quit();
    return G_SOURCE_CONTINUE;
  };
  g_unix_signal_add(SIGTERM, quit, nullptr);
  g_unix_signal_add(SIGINT, quit, nullptr);
  gtk_main();
  waiter.join();
  if (!settling.done) g_source_remove(settling.source);
  return 0;
}

}  // namespace velmoria::shell::gtk
