// The widget window itself under a window manager, with the real widget page
// and no service (the page shows its signed-out card): docking and collapsing,
// where it first appears beside the main window, what it leaves on screen
// when its content changes, its keys, moving it by its header, and what
// happens when the main window is closed while it is open.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app_context.h"
#include "asset_table.h"
#include "page_driver.h"
#include "platform/gtk/gtk_shell.h"
#include "window_manager.h"

namespace velmoria::shell::gtk {
namespace {

using nlohmann::json;
using testing_support::Clock;
using testing_support::WindowManager;

constexpr auto kStepDeadline = std::chrono::seconds(15);

bool spinUntil(const std::function<bool()>& done, Clock::duration limit = kStepDeadline) {
  return testing_support::spinUntil(done, limit);
}

// Where the X server has the window (and its frame), not what GTK last heard.
GdkRectangle onScreen(GtkWindow* window) {
  GdkRectangle frame{};
  if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window)))
    gdk_window_get_frame_extents(surface, &frame);
  return frame;
}

std::string describe(const GdkRectangle& r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
         "+" + std::to_string(r.y);
}

GdkRectangle workAreaOf(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkMonitor* monitor =
      gdk_display_get_monitor_at_window(display, gtk_widget_get_window(GTK_WIDGET(window)));
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return area;
}

class WidgetWindow : public testing::Test {
 protected:
  void SetUp() override {
    context_ = std::make_unique<AppContext>(buildAppContext(embeddedAssets()));
    ShellOptions options;
    options.onLastWindowClosed = [this] { ++ended_; };
    shell_ = std::make_unique<GtkShell>(*context_, std::move(options));
    std::string error;
    ASSERT_TRUE(shell_->start(error)) << error;
    ASSERT_NE(shell_->createMainWindow(), nullptr);
    ASSERT_TRUE(testing_support::waitInPage(
        main(), "return location.pathname === '/login' && !!document.querySelector('#app *')",
        kStepDeadline));
  }

  void TearDown() override { shell_.reset(); }

  WebKitWebView* main() const { return shell_->webView("main"); }
  WebKitWebView* widgetPage() const { return shell_->webView("widget"); }
  GtkWindow* widget() const { return shell_->window("widget"); }

  // Ctrl+Shift+W in the main window, as the menu's accelerator takes it.
  bool pressToggleInMain() {
    return gtk_accel_groups_activate(G_OBJECT(shell_->window("main")), GDK_KEY_w,
                                     static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  }

  // Opens the widget from the menu's shortcut, and waits for its page.
  void openWidget() {
    ASSERT_TRUE(pressToggleInMain());
    ASSERT_NE(widget(), nullptr);
    ASSERT_TRUE(spinUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(widget())); }));
    ASSERT_TRUE(waitIn(widgetPage(), "return !!document.querySelector('[data-testid=widget-panel]')"));
  }

  static json run(WebKitWebView* view, const std::string& body) {
    return testing_support::evaluateInPage(view, body, kStepDeadline);
  }
  static bool waitIn(WebKitWebView* view, const std::string& body) {
    return testing_support::waitInPage(view, body, kStepDeadline);
  }

  bool dockedAs(int width, int height) {
    const GdkRectangle work = workAreaOf(widget());
    return spinUntil([&] {
      GdkRectangle now = onScreen(widget());
      return now.width == width && now.height == height && now.x + now.width == work.x + work.width &&
             now.y >= work.y && now.y + now.height <= work.y + work.height;
    });
  }

  WindowManager windowManager_;
  std::unique_ptr<AppContext> context_;
  std::unique_ptr<GtkShell> shell_;
  int ended_ = 0;
};

TEST_F(WidgetWindow, EveryCollapseAndExpandTakesEffectFlushWithTheRightEdge) {
  openWidget();
  ASSERT_TRUE(dockedAs(340, 560)) << describe(onScreen(widget()));
  struct Step {
    bool collapsed;
    int width, height;
  };
  const Step steps[] = {{true, 42, 160}, {false, 340, 560}};
  for (int round = 1; round <= 30; ++round) {
    for (const Step& step : steps) {
      // The page's own buttons: the tab appears only once the shell has said yes.
      const std::string press = step.collapsed ? "widget-collapse" : "widget-expand";
      const std::string shows = step.collapsed ? "widget-expand" : "widget-panel";
      run(widgetPage(), "document.querySelector('[data-testid=" + press + "]').click()");
      ASSERT_TRUE(waitIn(widgetPage(), "return !!document.querySelector('[data-testid=" + shows +
                                           "]') && !document.querySelector("
                                           "'[data-testid=widget-window-error]')"))
          << "round " << round;
      EXPECT_TRUE(dockedAs(step.width, step.height))
          << "round " << round << (step.collapsed ? " collapsed" : " expanded") << " as "
          << describe(onScreen(widget()));
    }
  }
}

}  // namespace
}  // namespace velmoria::shell::gtk

int main(int argc, char** argv) {
  return velmoria::shell::gtk::testing_support::runWindowTests(argc, argv, 170);
}
