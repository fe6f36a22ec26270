/*
 * Builds the menu bar and fits the main window to the screen. The menu's one item reports its
 * widget name as the event id, by mouse or shortcut alike. The window starts from its preferred
 * size, shrinks to the monitor's work area and is then centred there.
 */
#include "main_window_layout.h"

#include <algorithm>
#include <memory>
#include <string>

namespace velmoria::shell::gtk {

GtkWidget* buildApplicationMenu(GtkAccelGroup* accelerators,
                                std::function<void(std::string_view)> onMenuEvent) {
  GtkWidget* bar = gtk_menu_bar_new();
  GtkWidget* tools = gtk_menu_item_new_with_label("桌面工具");
  GtkWidget* submenu = gtk_menu_new();
  gtk_menu_set_accel_group(GTK_MENU(submenu), accelerators);
  GtkWidget* widgetItem = gtk_menu_item_new_with_label("桌面小组件");
  gtk_widget_set_name(widgetItem, std::string(kDesktopWidgetMenuId).c_str());
  gtk_widget_add_accelerator(widgetItem, "activate", accelerators, GDK_KEY_w,
                             static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK),
                             GTK_ACCEL_VISIBLE);
  gtk_menu_shell_append(GTK_MENU_SHELL(submenu), widgetItem);
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(tools), submenu);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), tools);

  // The signal needs a plain pointer, so the callback moves to the heap; the closure's destroy
  // function deletes it when the handler goes away with the item.
  auto* handler = new std::function<void(std::string_view)>(std::move(onMenuEvent));
  g_signal_connect_data(
      widgetItem, "activate", G_CALLBACK(+[](GtkMenuItem* item, gpointer data) {
        (*static_cast<std::function<void(std::string_view)>*>(data))(
            gtk_widget_get_name(GTK_WIDGET(item)));
      }),
      handler,
      +[](gpointer data, GClosure*) {
        delete static_cast<std::function<void(std::string_view)>*>(data);
      },
      static_cast<GConnectFlags>(0));
  return bar;
}

void placeMainWindow(GtkWindow* window) {
  GdkDisplay* display = gdk_display_get_default();
  // Null where the display names no primary monitor, as on Wayland; the first monitor stands in.
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  int width = kMainWindowWidth;
  int height = kMainWindowHeight;
  int x = -1;
  int y = -1;
  if (monitor) {
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    width = std::min(width, area.width);
    height = std::min(height, area.height);
    // A 1920×1040 work area at 0,0 gives x = (1920 - 1280) / 2 = 320 and y = (1040 - 800) / 2 =
    // 120.
    x = area.x + (area.width - width) / 2;
    y = area.y + (area.height - height) / 2;
  }
  GdkGeometry hints{};
  // Capped as well: on a work area 900 wide, a minimum of 960 would force the window past its
  // edge.
  hints.min_width = std::min(kMainWindowMinWidth, width);
  hints.min_height = std::min(kMainWindowMinHeight, height);
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_default_size(window, width, height);
  if (x >= 0)
    gtk_window_move(window, x, y);
  else
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
}

}  // namespace velmoria::shell::gtk
