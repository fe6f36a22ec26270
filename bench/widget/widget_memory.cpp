// Memory of the desktop app with the main window alone, then with the widget
// open beside it: PSS of the UI process and of its helpers (web and network
// processes), and how many web processes there are. One line per state:
//
//   main   ui_pss_kib helpers_pss_kib web_processes
//   widget ui_pss_kib helpers_pss_kib web_processes
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "app_context.h"
#include "platform/gtk/gtk_shell.h"

using namespace velmoria::shell;

namespace {

using Clock = std::chrono::steady_clock;

// Runs the GTK main loop until `done` holds or the span has passed. The default `done` is never
// true, which makes the call a fixed wait.
void spinFor(
    Clock::duration span, const std::function<bool()>& done = [] { return false; }) {
  auto deadline = Clock::now() + span;
  // The iteration below blocks until some event arrives. This 20 ms timer wakes it, so the
  // deadline and `done` are checked even when the app is idle.
  guint tick = g_timeout_add(
      20, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && Clock::now() < deadline)
    g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
}

// PSS divides shared pages among the processes using them, so the values can be added up. Gives 0
// when the file cannot be read, for instance because the process has ended.
long pssKib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string key;
  long value = 0;
  while (in >> key) {
    if (key == "Pss:") {
      in >> value;
      return value;
    }
    // Drops the rest of the line, so that the next word read is again the first of its line.
    in.ignore(4096, '\n');
  }
  return 0;
}

pid_t parentOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  // The process name stands in parentheses and may itself hold spaces or ')', so parsing starts
  // after the last one: "12 (a) b) S 7" gives parent 7.
  auto close = line.rfind(')');
  if (close == std::string::npos) return 0;
  char state = 0;
  int parent = 0;
  std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent);
  return parent;
}

std::string nameOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

void report(const char* label) {
  std::set<pid_t> family{getpid()};
  // /proc may list a child before its parent, so passes repeat until one adds no process. This
  // also finds children of children.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      // Names that are not numbers, such as "self", give 0 and are skipped.
      pid_t pid = std::atoi(entry.path().filename().c_str());
      if (pid > 0 && !family.contains(pid) && family.contains(parentOf(pid))) {
        family.insert(pid);
        grew = true;
      }
    }
  }
  long helpers = 0;
  int webProcesses = 0;
  for (pid_t pid : family) {
    if (pid == getpid()) continue;
    helpers += pssKib(pid);
    // The kernel cuts process names to 15 characters, hence the missing last "s".
    if (nameOf(pid).starts_with("WebKitWebProces")) ++webProcesses;
  }
  std::printf("%s %ld %ld %d\n", label, pssKib(getpid()), helpers, webProcesses);
  // Puts the first line out at once, even if the widget then fails to open.
  std::fflush(stdout);
}

bool loaded(WebKitWebView* view) {
  // A view that has not begun to load also reports "not loading"; requiring a URI rules that out.
  return view && webkit_web_view_get_uri(view) && !webkit_web_view_is_loading(view);
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fputs("no display\n", stderr);
    return 1;
  }
  AppContext context = buildAppContext(embeddedAssets());
  gtk::GtkShell shell(context, {});
  std::string error;
  if (!shell.start(error) || !shell.createMainWindow()) {
    std::fprintf(stderr, "the app did not start: %s\n", error.c_str());
    return 1;
  }
  spinFor(std::chrono::seconds(20), [&] { return loaded(shell.webView("main")); });
  // Scripts, fonts and the first paint settle before memory is read.
  spinFor(std::chrono::seconds(3));
  report("main");

  // The toggle answers once the window manager has placed the widget.
  std::optional<CommandResult> opened;
  shell.toggleWidget([&](CommandResult result) { opened = std::move(result); });
  spinFor(std::chrono::seconds(20), [&] { return opened.has_value(); });
  if (!opened || !opened->ok) {
    std::fprintf(stderr, "the widget did not open: %s\n",
                 opened ? opened->error.c_str() : "no answer");
    return 1;
  }
  spinFor(std::chrono::seconds(20), [&] { return loaded(shell.webView("widget")); });
  spinFor(std::chrono::seconds(3));
  report("widget");
  return 0;
}
