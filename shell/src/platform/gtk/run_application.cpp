#include "run_application.h"

#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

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

  EmbeddedService::Outcome outcome = service.waitForStart();
  ShellOptions options;
  options.webDataDir = dataDir / "webview";
  options.localService = EmbeddedService::verified(outcome);
  options.localServiceProblem = EmbeddedService::problemOf(outcome);
  if (outcome.state == EmbeddedService::State::Failed) {
    // Not swallowed: the pages say, in their own language, that the app runs
    // without its local service and why; they call no unverified port.
    std::fprintf(stderr, "velmoria: the local service did not start: %s\n", outcome.error.c_str());
    options.localServiceDetail = outcome.error;
  }
  options.onLastWindowClosed = [] { gtk_main_quit(); };

  GtkShell shell(context, std::move(options));
  std::string error;
  if (!shell.start(error)) {
    std::fprintf(stderr, "velmoria: building the application failed: %s\n", error.c_str());
    std::abort();
  }
  if (!shell.createMainWindow()) {
    std::fputs("velmoria: failed to create main window\n", stderr);
    std::abort();
  }

  auto quit = +[](gpointer) -> gboolean {
    gtk_main_quit();
    return G_SOURCE_CONTINUE;
  };
  g_unix_signal_add(SIGTERM, quit, nullptr);
  g_unix_signal_add(SIGINT, quit, nullptr);
  gtk_main();
  return 0;
}

}  // namespace velmoria::shell::gtk
