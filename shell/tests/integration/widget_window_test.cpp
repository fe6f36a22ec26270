// The widget window itself under a window manager, with the real widget page
// and no service (the page shows its signed-out card): docking and collapsing,
// where it first appears beside the main window, what it leaves on screen
// when its content changes, its keys, moving it by its header, and what
// happens when the main window is closed while it is open.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app_context.h"
#include "asset_table.h"
#include "page_driver.h"
#include "platform/gtk/gtk_shell.h"
// Real key presses and pointer moves, as the X server would get them from a
// user; Xlib's macros are undone in the next header.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#include "window_manager.h"

namespace velmoria::shell::gtk {
namespace {

using nlohmann::json;
using testing_support::Clock;
using testing_support::WindowManager;

constexpr auto kStepDeadline = std::chrono::seconds(30);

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

Display* xDisplay() {
  return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

void pressKeys(const std::vector<KeySym>& chord) {
  Display* display = xDisplay();
  for (KeySym key : chord)
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), 1, 0);
  for (auto key = chord.rbegin(); key != chord.rend(); ++key)
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, *key), 0, 0);
  XFlush(display);
}

void movePointer(int x, int y) {
  XTestFakeMotionEvent(xDisplay(), -1, x, y, 0);
  XFlush(xDisplay());
}

// Moves the pointer to (x, y) of the page's view and waits until the page has
// seen it there, so that a press lands where the page expects it.
bool pointToPage(WebKitWebView* view, int x, int y) {
  testing_support::evaluateInPage(
      view,
      "if (!window.__seenPointer) addEventListener('mousemove', (e) => { "
      "window.__seenPointer = [e.clientX, e.clientY]; }, true);",
      std::chrono::seconds(5));
  // The window manager may still be placing the window (slow on a busy machine): each round
  // reads the view's origin again and moves there, until the page reports the pointer there.
  const std::string seenThere = "const p = window.__seenPointer; return !!p && p[0] === " +
                                std::to_string(x) + " && p[1] === " + std::to_string(y);
  for (int round = 0; round < 10; ++round) {
    int originX = 0, originY = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(view)), &originX, &originY);
    // One move on the way, so that the page sees a move even when the pointer was there.
    movePointer(originX + x + 3, originY + y + 3);
    movePointer(originX + x, originY + y);
    if (testing_support::waitInPage(view, seenThere, std::chrono::seconds(2))) return true;
  }
  return false;
}

void pressButton(unsigned button, bool down) {
  XTestFakeButtonEvent(xDisplay(), button, down ? 1 : 0, 0);
  XFlush(xDisplay());
}

// The pixels of a window's area as the X server holds them, RGBA row by row.
std::vector<guchar> pixelsOf(GtkWindow* window, const GdkRectangle& area) {
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gtk_widget_get_window(GTK_WIDGET(window)), area.x,
                                               area.y, area.width, area.height);
  std::vector<guchar> pixels;
  if (!shot) return pixels;
  const int rowstride = gdk_pixbuf_get_rowstride(shot);
  const int channels = gdk_pixbuf_get_n_channels(shot);
  const guchar* data = gdk_pixbuf_get_pixels(shot);
  for (int y = 0; y < area.height; ++y)
    for (int x = 0; x < area.width; ++x)
      for (int c = 0; c < channels; ++c)
        pixels.push_back(data[y * rowstride + x * channels + c]);
  g_object_unref(shot);
  return pixels;
}

bool samePicture(const std::vector<guchar>& a, const std::vector<guchar>& b) {
  if (a.size() != b.size() || a.empty()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::abs(int(a[i]) - int(b[i])) > 2) return false;
  return true;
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
    return gtk_accel_groups_activate(
        G_OBJECT(shell_->window("main")), GDK_KEY_w,
        static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  }

  // Opens the widget from the menu's shortcut, and waits for its page.
  void openWidget() {
    ASSERT_TRUE(pressToggleInMain());
    ASSERT_NE(widget(), nullptr);
    ASSERT_TRUE(spinUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(widget())); }));
    ASSERT_TRUE(
        waitIn(widgetPage(), "return !!document.querySelector('[data-testid=widget-panel]')"));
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
      return now.width == width && now.height == height &&
             now.x + now.width == work.x + work.width && now.y >= work.y &&
             now.y + now.height <= work.y + work.height;
    });
  }

  // What the X server shows of the widget, for a look.
  void keepWindowPicture(const std::string& name) {
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(widget()));
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(surface, 0, 0, gdk_window_get_width(surface),
                                                 gdk_window_get_height(surface));
    if (!shot) return;
    std::filesystem::path file = std::filesystem::path(VELMORIA_TEST_ARTIFACT_DIR) / name;
    std::filesystem::create_directories(file.parent_path());
    gdk_pixbuf_save(shot, file.c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
    std::cout << "picture: " << file.string() << std::endl;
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

TEST_F(WidgetWindow, FirstAppearsClearOfTheMainWindowsTitleBar) {
  GtkWindow* mainWindow = shell_->window("main");
  GdkRectangle frame{};
  int originX = 0, originY = 0;
  // Once the window manager has framed the main window.
  ASSERT_TRUE(spinUntil([&] {
    if (!gtk_widget_get_mapped(GTK_WIDGET(mainWindow))) return false;
    frame = onScreen(mainWindow);
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(mainWindow)), &originX, &originY);
    return originY > frame.y;
  })) << "the main window has no title bar to test with";
  openWidget();
  ASSERT_TRUE(dockedAs(340, 560)) << describe(onScreen(widget()));
  const GdkRectangle titleBar{frame.x, frame.y, frame.width, originY - frame.y};
  const GdkRectangle placed = onScreen(widget());
  EXPECT_FALSE(gdk_rectangle_intersect(&titleBar, &placed, nullptr))
      << "the widget " << describe(placed) << " covers the main window's title bar "
      << describe(titleBar);
}

TEST_F(WidgetWindow, AChangeOfContentLeavesNothingOfTheOldContentOnScreen) {
  openWidget();
  ASSERT_TRUE(dockedAs(340, 560));
  // A strip across the card, below its header, where the page is translucent.
  const GdkRectangle strip{10, 260, 320, 70};
  auto painted = [&](const std::string& shows) {
    run(widgetPage(),
        "await new Promise((done) => requestAnimationFrame(() => "
        "requestAnimationFrame(done))); return " +
            shows);
  };
  painted("1");
  std::vector<guchar> before;
  ASSERT_TRUE(spinUntil([&] {
    std::vector<guchar> now = pixelsOf(widget(), strip);
    bool steady = samePicture(now, before);
    before = now;
    return steady;
  })) << "the widget never came to rest";
  keepWindowPicture("widget-before-change.png");

  for (int change = 1; change <= 3; ++change) {
    run(widgetPage(),
        "const probe = document.createElement('div'); probe.id = 'probe'; probe.textContent = "
        "'今天还没有安排'; Object.assign(probe.style, { position: 'fixed', left: '12px', top: "
        "'262px', font: 'bold 52px sans-serif', color: '#fff', zIndex: 9 }); "
        "document.body.append(probe)");
    EXPECT_TRUE(spinUntil([&] { return !samePicture(pixelsOf(widget(), strip), before); }))
        << "the probe text never showed";
    run(widgetPage(), "document.getElementById('probe').remove()");
    const bool gone = spinUntil([&] { return samePicture(pixelsOf(widget(), strip), before); },
                                std::chrono::seconds(3));
    if (!gone) keepWindowPicture("widget-old-pixels.png");
    EXPECT_TRUE(gone) << "change " << change << ": the removed text is still on screen";
  }
}

TEST_F(WidgetWindow, ClosingTheMainWindowLeavesTheWidgetAbleToBringItBackOrEndsTheApp) {
  openWidget();
  gtk_window_close(shell_->window("main"));
  ASSERT_TRUE(spinUntil([&] { return shell_->window("main") == nullptr; }));
  EXPECT_EQ(ended_, 0) << "the app ended although the widget still shows";

  // "打开栗舟" in the widget opens the main window again.
  run(widgetPage(), "document.querySelector('[data-testid=widget-open-app]').click()");
  ASSERT_TRUE(spinUntil([&] {
    return shell_->window("main") && gtk_widget_get_mapped(GTK_WIDGET(shell_->window("main")));
  })) << "the main window did not come back";
  EXPECT_TRUE(waitIn(main(), "return location.pathname === '/login'"));

  // Closed again, and the widget hidden: nothing shows, so the app ends.
  gtk_window_close(shell_->window("main"));
  ASSERT_TRUE(spinUntil([&] { return shell_->window("main") == nullptr; }));
  EXPECT_EQ(ended_, 0);
  run(widgetPage(), "document.querySelector('[data-testid=widget-hide]').click()");
  EXPECT_TRUE(spinUntil([&] { return ended_ == 1; })) << "an invisible app stays running";
}

TEST_F(WidgetWindow, CtrlShiftWTogglesFromEitherWindowAndEscapeHidesIt) {
  openWidget();
  GtkWindow* mainWindow = shell_->window("main");
  // Each press flips the widget, whichever of the two windows has the keyboard.
  for (int press = 2; press <= 7; ++press) {
    const bool shownBefore = gtk_widget_get_visible(GTK_WIDGET(widget()));
    pressKeys({XK_Control_L, XK_Shift_L, XK_w});
    EXPECT_TRUE(spinUntil([&] {
      return gtk_widget_get_visible(GTK_WIDGET(widget())) != shownBefore &&
             (shownBefore || gtk_widget_get_mapped(GTK_WIDGET(widget())));
    })) << "press "
        << press << " did not " << (shownBefore ? "hide" : "show") << " the widget ("
        << (gtk_window_is_active(mainWindow) ? "main" : "other") << " window focused)";
    // Give the keyboard time to settle on a window before the next press.
    spinUntil([&] { return gtk_window_is_active(mainWindow) || gtk_window_is_active(widget()); });
  }
  ASSERT_TRUE(gtk_widget_get_visible(GTK_WIDGET(widget())));
  gtk_window_present(widget());
  ASSERT_TRUE(spinUntil([&] { return gtk_window_is_active(widget()); }));
  pressKeys({XK_Escape});
  EXPECT_TRUE(spinUntil([&] { return !gtk_widget_get_visible(GTK_WIDGET(widget())); }))
      << "Escape left the widget shown";
}

TEST_F(WidgetWindow, ItsHeaderMovesItWithThePointer) {
  openWidget();
  ASSERT_TRUE(dockedAs(340, 560));
  const GdkRectangle start = onScreen(widget());
  json header = run(widgetPage(),
                    "const r = document.querySelector('[data-testid=widget-header] .wg-wordmark')"
                    ".getBoundingClientRect(); return { x: Math.round(r.x + 8), y: Math.round(r.y "
                    "+ r.height / 2) }");
  ASSERT_TRUE(header.value("ok", false)) << header.dump();
  const int pageX = static_cast<int>(header["value"]["x"].get<double>());
  const int pageY = static_cast<int>(header["value"]["y"].get<double>());
  const int x = start.x + pageX;
  const int y = start.y + pageY;
  ASSERT_TRUE(pointToPage(widgetPage(), pageX, pageY));
  // The page asks the shell to let the window manager move the widget; once
  // it has seen the press, the request has reached the shell.
  run(widgetPage(),
      "window.__pressed = false; addEventListener('mousedown', () => { "
      "window.__pressed = true; }, { once: true })");
  pressButton(1, true);
  ASSERT_TRUE(waitIn(widgetPage(), "return window.__pressed === true"));
  for (int step = 1; step <= 10; ++step) {
    // The window manager may start after a move has passed; each look moves the
    // pointer by a pixel, so that it hears of the pointer again.
    int wiggle = 0;
    EXPECT_TRUE(spinUntil([&] {
      movePointer(x - 40 * step, y + 20 * step + wiggle++ % 2);
      GdkRectangle now = onScreen(widget());
      return std::abs(now.x - (start.x - 40 * step)) <= 4 &&
             std::abs(now.y - (start.y + 20 * step)) <= 4;
    })) << "step "
        << step << ": at " << describe(onScreen(widget()));
  }
  pressButton(1, false);
  EXPECT_TRUE(spinUntil([&] {
    GdkRectangle now = onScreen(widget());
    return std::abs(now.x - (start.x - 400)) <= 4 && std::abs(now.y - (start.y + 200)) <= 4;
  })) << "from "
      << describe(start) << " to " << describe(onScreen(widget()));
}

TEST_F(WidgetWindow, RightClickOffersEditingOnlyWhereThereIsSomethingToEdit) {
  struct Menu {
    std::string target;
    std::vector<WebKitContextMenuAction> actions;
  };
  auto* menus = new std::vector<Menu>();
  std::string* pointedAt = new std::string();
  struct Seen {
    std::vector<Menu>* menus;
    std::string* pointedAt;
  };
  // Sees the menu the shell lets through, and keeps it from popping up.
  g_signal_connect_data(
      main(), "context-menu",
      G_CALLBACK((+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                      gpointer data) -> gboolean {
        auto* seen = static_cast<Seen*>(data);
        Menu shown{*seen->pointedAt, {}};
        for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next)
          shown.actions.push_back(
              webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(item->data)));
        seen->menus->push_back(shown);
        return TRUE;
      })),
      new Seen{menus, pointedAt},
      +[](gpointer data, GClosure*) { delete static_cast<Seen*>(data); }, G_CONNECT_DEFAULT);

  GtkWindow* mainWindow = shell_->window("main");
  ASSERT_TRUE(spinUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(mainWindow)); }));
  gtk_window_present(mainWindow);
  json placed =
      run(main(),
          "const box = (tag, id, text, top) => { const el = document.createElement(tag); "
          "el.id = id; if (tag === 'input') el.value = text; else el.textContent = text; "
          "Object.assign(el.style, { position: 'fixed', left: '40px', top: top + 'px', "
          "width: '300px', height: '40px', font: '20px sans-serif', zIndex: 99999, "
          "background: '#fff', color: '#000', margin: 0 }); document.body.append(el); "
          "const r = el.getBoundingClientRect(); return [Math.round(r.x + 30), Math.round(r.y + "
          "20)]; }; "
          "return { plain: box('p', 'plain', '静态文字静态文字', 100), chosen: box('p', "
          "'chosen', '选中的文字选中的文字', 160), field: box('input', 'field', '可编辑', "
          "220) }");
  ASSERT_TRUE(placed.value("ok", false)) << placed.dump();
  auto rightClick = [&](const std::string& target) {
    *pointedAt = target;
    const json& at = placed["value"][target];
    ASSERT_TRUE(pointToPage(main(), static_cast<int>(at[0].get<double>()),
                            static_cast<int>(at[1].get<double>())));
    pressButton(3, true);
    pressButton(3, false);
  };

  // Plain text first: its menu, if any, would arrive before the field's.
  rightClick("plain");
  rightClick("field");
  ASSERT_TRUE(spinUntil([&] { return !menus->empty() && menus->back().target == "field"; }))
      << "no menu in an editable field";
  run(main(),
      "document.activeElement.blur(); const range = document.createRange(); "
      "range.selectNodeContents(document.getElementById('chosen')); "
      "getSelection().removeAllRanges(); getSelection().addRange(range)");
  rightClick("chosen");
  ASSERT_TRUE(spinUntil([&] { return menus->back().target == "chosen"; }))
      << "no menu over selected text";

  const std::vector<WebKitContextMenuAction> editing = {
      WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION,  // separators
      WEBKIT_CONTEXT_MENU_ACTION_CUT,
      WEBKIT_CONTEXT_MENU_ACTION_COPY,
      WEBKIT_CONTEXT_MENU_ACTION_PASTE,
      WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT,
      WEBKIT_CONTEXT_MENU_ACTION_DELETE,
      WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
      WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS,
      WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND,
      WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING,
      WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING,
      WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI};
  std::vector<std::string> targets;
  for (const Menu& menu : *menus) {
    targets.push_back(menu.target);
    for (WebKitContextMenuAction action : menu.actions)
      EXPECT_NE(std::find(editing.begin(), editing.end(), action), editing.end())
          << "the menu over " << menu.target << " offers action " << action;
  }
  EXPECT_EQ(targets, (std::vector<std::string>{"field", "chosen"})) << "a menu over plain text";
  auto offers = [&](const std::string& target, WebKitContextMenuAction action) {
    for (const Menu& menu : *menus)
      if (menu.target == target)
        return std::find(menu.actions.begin(), menu.actions.end(), action) != menu.actions.end();
    return false;
  };
  EXPECT_TRUE(offers("field", WEBKIT_CONTEXT_MENU_ACTION_PASTE));
  EXPECT_TRUE(offers("chosen", WEBKIT_CONTEXT_MENU_ACTION_COPY));
  delete pointedAt;
  delete menus;
}

TEST_F(WidgetWindow, TheSaveDialogSpeaksThePagesLanguageAndStartsInTheDocumentsFolder) {
  namespace fs = std::filesystem;
  const fs::path home = fs::temp_directory_path() / ("velmoria-save-" + std::to_string(getpid()));
  fs::create_directories(home / "config");
  fs::create_directories(home / "文档");
  std::ofstream(home / "config" / "user-dirs.dirs")
      << "XDG_DOCUMENTS_DIR=\"" << (home / "文档").string() << "\"\n";
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  g_reload_user_special_dirs_cache();

  json started = run(main(),
                     "const a = document.createElement('a'); a.href = URL.createObjectURL(new "
                     "Blob(['x'])); a.download = '待办.csv'; document.body.append(a); a.click(); "
                     "a.remove();");
  ASSERT_TRUE(started.value("ok", false)) << started.dump();
  GtkWidget* dialog = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item; item = item->next)
      if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
        dialog = GTK_WIDGET(item->data);
    g_list_free(toplevels);
    return dialog != nullptr;
  })) << "no save dialog";
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "保存文件");
  std::string folder;
  spinUntil([&] {
    gchar* current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog));
    folder = current ? current : "";
    g_free(current);
    return !folder.empty();
  });
  EXPECT_EQ(folder, (home / "文档").string());
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  unsetenv("XDG_CONFIG_HOME");
  g_reload_user_special_dirs_cache();
  fs::remove_all(home);
}

TEST_F(WidgetWindow, ADocumentWindowOpensCentredOverTheMainWindow) {
  GtkWindow* mainWindow = shell_->window("main");
  // Once the window manager has framed the main window.
  ASSERT_TRUE(spinUntil([&] {
    if (!gtk_widget_get_mapped(GTK_WIDGET(mainWindow))) return false;
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(mainWindow)), &x, &y);
    return y > onScreen(mainWindow).y;
  }));
  ASSERT_TRUE(run(main(),
                  "const w = window.open(); w.document.write('<p>导出</p>'); "
                  "w.document.close();")
                  .value("ok", false));
  GtkWindow* document = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    for (int n = 1; n < 10 && !document; ++n)
      document = shell_->window("desktop-document-" + std::to_string(n));
    return document && gtk_widget_get_mapped(GTK_WIDGET(document));
  }));
  // Where GTK has heard the two windows are (frame positions, content sizes),
  // once the window manager has put the document where it goes.
  auto placeOf = [](GtkWindow* window) {
    GdkRectangle r{};
    gtk_window_get_position(window, &r.x, &r.y);
    gtk_window_get_size(window, &r.width, &r.height);
    return r;
  };
  const GdkRectangle over = placeOf(mainWindow);
  GdkRectangle placed{};
  // Once seen centred it counts: while the window manager is still configuring the new window
  // GTK may briefly report it at the origin again, and the wait's last look would read that.
  bool centred = false;
  EXPECT_TRUE(spinUntil([&] {
    if (centred) return true;
    placed = placeOf(document);
    centred = std::abs((placed.x + placed.width / 2) - (over.x + over.width / 2)) <= 24 &&
              std::abs((placed.y + placed.height / 2) - (over.y + over.height / 2)) <= 24;
    return centred;
  })) << "the document "
      << describe(placed) << " is not centred over " << describe(over);
}

}  // namespace
}  // namespace velmoria::shell::gtk

int main(int argc, char** argv) {
  return velmoria::shell::gtk::testing_support::runWindowTests(argc, argv, 170);
}
