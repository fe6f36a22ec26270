// The desktop widget in the desktop app: a signed-in user opens it with
// Ctrl+Shift+W, sees today's todos and records at the right edge of the
// screen, completes a todo in the main window and sees it done in the widget,
// collapses and expands it, presses a todo to open it in the main window and
// hides it again; then signs out, and comes back with a refused token.
// Pictures of both states, light and dark, are kept for a look.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "page_driver.h"
#include "signed_in_desktop.h"
#include "window_manager.h"

namespace velmoria::shell::gtk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::Clock;
using testing_support::SignedInDesktop;
using testing_support::WindowManager;

constexpr auto kStepDeadline = std::chrono::seconds(20);

std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// Today at `hour`:`minute` on the device's clock, as a UTC instant.
std::string todayAt(int hour, int minute) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = 0;
  std::time_t at = std::mktime(&local);
  std::tm utc{};
  gmtime_r(&at, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &utc);
  return text;
}

json post(httplib::Client& client, const std::string& path, const json& body) {
  auto response = client.Post(path, body.dump(), "application/json");
  if (!response) throw std::runtime_error("POST " + path + ": no answer");
  auto envelope = json::parse(response->body, nullptr, false);
  if (response->status / 100 != 2 || !envelope.value("success", false))
    throw std::runtime_error("POST " + path + ": " + response->body);
  return envelope.at("data");
}

struct Geometry {
  int x, y, width, height;
};

Geometry geometryOf(GtkWindow* window) {
  Geometry g{};
  gtk_window_get_position(window, &g.x, &g.y);
  gtk_window_get_size(window, &g.width, &g.height);
  return g;
}

// The position once the window manager has stopped moving the window: two
// reads a tenth of a second apart agree (a read while it still places the
// window can give a passing value).
Geometry settledGeometryOf(GtkWindow* window) {
  Geometry last = geometryOf(window);
  for (int attempt = 0; attempt < 50; ++attempt) {
    testing_support::spinUntil([] { return false; }, std::chrono::milliseconds(100));
    Geometry now = geometryOf(window);
    if (now.x == last.x && now.y == last.y && now.width == last.width && now.height == last.height)
      return now;
    last = now;
  }
  return last;
}

GdkRectangle workAreaOf(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkMonitor* monitor =
      gdk_display_get_monitor_at_window(display, gtk_widget_get_window(GTK_WIDGET(window)));
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return area;
}

fs::path artifact(const std::string& name) {
  return fs::path(VELMORIA_TEST_ARTIFACT_DIR) / name;
}

// What the widget page shows, for failure messages.
std::string widgetState(WebKitWebView* widget) {
  return testing_support::evaluateInPage(
             widget,
             "const text = (id) => [...document.querySelectorAll(`[data-testid=${id}]`)]"
             ".map((el) => el.textContent.trim()); return { rows: text('widget-row'), "
             "progress: text('widget-progress'), records: text('widget-records-summary'), "
             "status: text('widget-status'), signedOut: text('widget-signed-out'), "
             "error: text('widget-error'), windowError: text('widget-window-error') }",
             kStepDeadline)
      .dump();
}

class WidgetEndToEnd : public testing::Test {
 protected:
  void keepPicture(WebKitWebView* view, const std::string& name) {
    // Let the last change paint before the picture is taken.
    testing_support::spinUntil([] { return false; }, std::chrono::milliseconds(400));
    fs::path file = artifact(name);
    EXPECT_TRUE(testing_support::saveSnapshot(view, file, kStepDeadline)) << name;
    std::cout << "picture: " << file.string() << std::endl;
  }

  // The whole screen, to see where the widget sits beside the main window.
  void keepScreen(const std::string& name) {
    testing_support::spinUntil([] { return false; }, std::chrono::milliseconds(400));
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                                 gdk_window_get_height(root));
    ASSERT_NE(shot, nullptr);
    fs::create_directories(artifact(name).parent_path());
    EXPECT_TRUE(gdk_pixbuf_save(shot, artifact(name).c_str(), "png", nullptr, nullptr));
    g_object_unref(shot);
    std::cout << "picture: " << artifact(name).string() << std::endl;
  }

  static bool inWidget(WebKitWebView* widget, const std::string& body) {
    return testing_support::waitInPage(widget, body, kStepDeadline);
  }
  static json runIn(WebKitWebView* view, const std::string& body) {
    return testing_support::evaluateInPage(view, body, kStepDeadline);
  }
};

TEST_F(WidgetEndToEnd, TodaysTodosAndRecordsFloatAtTheScreenEdgeAndFollowTheMainWindow) {
  WindowManager windowManager;
  SignedInDesktop desktop("widget", kStepDeadline);
  ASSERT_NO_THROW(desktop.start());
  GtkShell& shell = desktop.shell();

  // Today's plan: two todos, one of them important, and one record of 90 minutes.
  httplib::Client service("127.0.0.1", kLocalServicePort);
  service.set_read_timeout(10);
  service.set_bearer_token_auth(desktop.sessionToken());
  const std::string day = today();
  json report;
  ASSERT_NO_THROW(report = post(service, "/api/todos",
                                {{"title", "写周报"}, {"taskDate", day}, {"isImportant", true}}));
  ASSERT_NO_THROW(post(service, "/api/todos", {{"title", "取快递"}, {"taskDate", day}}));
  ASSERT_NO_THROW(post(service, "/api/records",
                       {{"startTime", todayAt(9, 0)},
                        {"endTime", todayAt(10, 30)},
                        {"content", "读书"},
                        {"tags", {"学习"}}}));
  const std::string reportId = std::to_string(report.at("id").get<long long>());

  // The main window shows today's list, where the user completes todos.
  ASSERT_TRUE(runIn(desktop.view(), "location.assign('/todo')").value("ok", false));
  ASSERT_TRUE(
      desktop.waitFor("return location.pathname === '/todo' && "
                      "document.body.textContent.includes('取快递')"));

  // Ctrl+Shift+W in the main window opens the widget.
  GtkWindow* main = shell.window("main");
  ASSERT_EQ(shell.window("widget"), nullptr) << "the widget exists before the first toggle";
  ASSERT_TRUE(gtk_accel_groups_activate(
      G_OBJECT(main), GDK_KEY_w, static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK)));
  GtkWindow* widgetWindow = shell.window("widget");
  ASSERT_NE(widgetWindow, nullptr);
  WebKitWebView* widget = shell.webView("widget");
  ASSERT_TRUE(testing_support::spinUntil(
      [&] { return gtk_widget_get_mapped(GTK_WIDGET(widgetWindow)); }, kStepDeadline));
  EXPECT_STREQ(gtk_window_get_title(widgetWindow), "栗舟 · 桌面小组件");
  EXPECT_FALSE(gtk_window_get_decorated(widgetWindow));
  EXPECT_FALSE(gtk_window_get_resizable(widgetWindow));
  EXPECT_TRUE(gtk_window_get_skip_taskbar_hint(widgetWindow));
  EXPECT_TRUE(testing_support::spinUntil(
      [&] {
        return (gdk_window_get_state(gtk_widget_get_window(GTK_WIDGET(widgetWindow))) &
                GDK_WINDOW_STATE_ABOVE) != 0;
      },
      kStepDeadline))
      << "the window manager does not keep the widget above other windows";

  const GdkRectangle work = workAreaOf(widgetWindow);
  auto docked = [&](int width, int height) {
    return testing_support::spinUntil(
        [&] {
          Geometry g = geometryOf(widgetWindow);
          return g.width == width && g.height == height && g.x + g.width == work.x + work.width;
        },
        kStepDeadline);
  };
  EXPECT_TRUE(docked(340, 560)) << "expanded at " << geometryOf(widgetWindow).x << ","
                                << geometryOf(widgetWindow).width;

  // The signed-in user's open todos and today's record summary.
  ASSERT_TRUE(inWidget(
      widget,
      "const rows = [...document.querySelectorAll('[data-testid=widget-row]')]; "
      "return rows.length === 2 && rows.some((r) => r.textContent.includes('写周报')) && "
      "rows.some((r) => r.textContent.includes('取快递')) && document.querySelector("
      "'[data-testid=widget-records-summary]')?.textContent.trim() === '1 小时 30 分 · 1 条'"))
      << widgetState(widget);
  EXPECT_TRUE(inWidget(widget,
                       "return document.querySelector('[data-testid=widget-progress]')"
                       ".textContent.includes('已完成 0 / 2 项')"))
      << widgetState(widget);
  runIn(widget, "document.querySelector('[data-testid=widget-records] summary').click()");
  runIn(widget,
        "document.documentElement.getAttribute('data-theme') === 'liquid-night' && "
        "document.querySelector('[data-testid=widget-theme]').click()");
  ASSERT_TRUE(inWidget(widget, "return document.documentElement.dataset.theme === 'liquid'"));
  keepPicture(widget, "widget-expanded-light.png");
  keepScreen("widget-screen.png");

  // Completed in the main window, done in the widget within two seconds.
  json completed = runIn(
      desktop.view(),
      "const box = [...document.querySelectorAll('input[type=checkbox], [role=checkbox]')]"
      ".find((el) => (el.getAttribute('aria-label') ?? '').includes('取快递')); "
      "if (!box) throw new Error('no check box for the todo in the main window'); box.click();");
  ASSERT_TRUE(completed.value("ok", false)) << completed.dump();
  const auto clickedAt = Clock::now();
  ASSERT_TRUE(testing_support::waitInPage(
      widget,
      "const rows = [...document.querySelectorAll('[data-testid=widget-row]')]; "
      "return rows.length === 1 && !rows[0].textContent.includes('取快递') && document"
      ".querySelector('[data-testid=widget-progress]').textContent.includes('已完成 1 / 2 项')",
      std::chrono::seconds(2)))
      << "not done in the widget within two seconds: " << widgetState(widget);
  std::cout
      << "done in the widget after "
      << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - clickedAt).count()
      << " ms" << std::endl;

  // Collapsed into a tab at the edge, and expanded again.
  runIn(widget, "document.querySelector('[data-testid=widget-collapse]').click()");
  ASSERT_TRUE(inWidget(widget, "return !!document.querySelector('[data-testid=widget-expand]')"));
  EXPECT_TRUE(docked(42, 160)) << "collapsed as " << geometryOf(widgetWindow).width << "x"
                               << geometryOf(widgetWindow).height;
  EXPECT_TRUE(inWidget(widget,
                       "return document.querySelector('[data-testid=widget-tab-count]')"
                       ".textContent.trim() === '1'"));
  keepPicture(widget, "widget-collapsed-light.png");
  runIn(widget, "document.querySelector('[data-testid=widget-expand]').click()");
  ASSERT_TRUE(inWidget(widget, "return !!document.querySelector('[data-testid=widget-panel]')"));
  EXPECT_TRUE(docked(340, 560));

  // The night glass, both states.
  runIn(widget, "document.querySelector('[data-testid=widget-theme]').click()");
  ASSERT_TRUE(inWidget(widget,
                       "return document.documentElement.dataset.theme === "
                       "'liquid-night' && localStorage.getItem('widget_glass_theme') "
                       "=== 'dark'"));
  runIn(widget, "document.querySelector('[data-testid=widget-records] summary').click()");
  keepPicture(widget, "widget-expanded-dark.png");
  runIn(widget, "document.querySelector('[data-testid=widget-collapse]').click()");
  ASSERT_TRUE(inWidget(widget, "return !!document.querySelector('[data-testid=widget-expand]')"));
  keepPicture(widget, "widget-collapsed-dark.png");
  runIn(widget, "document.querySelector('[data-testid=widget-expand]').click()");
  ASSERT_TRUE(inWidget(widget, "return !!document.querySelector('[data-testid=widget-panel]')"));

  // Pressing a todo raises the main window on that todo.
  gtk_window_present(widgetWindow);
  runIn(widget, "document.querySelector('[data-testid=widget-row][data-todo-id=\"" + reportId +
                    "\"]').click()");
  EXPECT_TRUE(desktop.waitFor(
      "return location.pathname === '/todo' && new URLSearchParams("
      "location.search).get('highlight') === '" +
      reportId + "' && new URLSearchParams(location.search).get('date') === '" + day + "'"))
      << desktop.evaluate("return location.href").dump();
  EXPECT_TRUE(testing_support::spinUntil([&] { return gtk_window_is_active(main); }, kStepDeadline))
      << "the main window was not brought forward";

  // Toggling again hides it; once more shows it where it was.
  const Geometry before = settledGeometryOf(widgetWindow);
  ASSERT_TRUE(gtk_accel_groups_activate(
      G_OBJECT(main), GDK_KEY_w, static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK)));
  EXPECT_TRUE(testing_support::spinUntil(
      [&] { return !gtk_widget_get_visible(GTK_WIDGET(widgetWindow)); }, kStepDeadline));
  ASSERT_TRUE(gtk_accel_groups_activate(
      G_OBJECT(main), GDK_KEY_w, static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK)));
  EXPECT_TRUE(testing_support::spinUntil(
      [&] { return gtk_widget_get_mapped(GTK_WIDGET(widgetWindow)); }, kStepDeadline));
  const Geometry after = settledGeometryOf(widgetWindow);
  EXPECT_EQ(std::pair(after.x, after.y), std::pair(before.x, before.y))
      << "shown again somewhere else";
  EXPECT_EQ(shell.webView("widget"), widget) << "showing again made a new page";

  // Signed out in the main window (the session leaves the shared storage):
  // the widget empties and invites signing in.
  json signedOut =
      runIn(desktop.view(),
            "localStorage.removeItem('auth_token'); localStorage.removeItem('user_info')");
  ASSERT_TRUE(signedOut.value("ok", false)) << signedOut.dump();
  EXPECT_TRUE(inWidget(widget,
                       "const card = document.querySelector('[data-testid=widget-"
                       "signed-out]'); return !!card && card.textContent.includes("
                       "'让今天的事，留在眼前') && !document.querySelector("
                       "'[data-testid=widget-row]')"))
      << widgetState(widget);
  keepPicture(widget, "widget-signed-out-dark.png");

  // A token the service refuses: the expired state.
  runIn(desktop.view(), "localStorage.setItem('auth_token', 'refused-token')");
  EXPECT_TRUE(inWidget(widget,
                       "const card = document.querySelector('[data-testid=widget-"
                       "signed-out]'); return !!card && card.textContent.includes("
                       "'重新连接你的清单') && card.textContent.includes('登录已过期，请在"
                       "主窗口重新登录') && document.querySelector('[data-testid=widget-"
                       "status]').textContent.trim() === '需要重新登录'"))
      << widgetState(widget);
}

}  // namespace
}  // namespace velmoria::shell::gtk

int main(int argc, char** argv) {
  return velmoria::shell::gtk::testing_support::runWindowTests(argc, argv, 150);
}
