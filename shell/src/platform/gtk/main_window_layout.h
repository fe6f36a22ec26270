// The main window's size, placement and application menu.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string_view>

namespace velmoria::shell::gtk {

inline constexpr int kMainWindowWidth = 1280;
inline constexpr int kMainWindowHeight = 800;
inline constexpr int kMainWindowMinWidth = 960;
inline constexpr int kMainWindowMinHeight = 540;
inline constexpr std::string_view kDesktopWidgetMenuId = "desktop-widget";

// "桌面工具" → "桌面小组件" (id desktop-widget, Ctrl+Shift+W). The accelerator
// lives in `accelerators`, which belongs on the window carrying the menu.
GtkWidget* buildApplicationMenu(GtkAccelGroup* accelerators,
                                std::function<void(std::string_view)> onMenuEvent);

// Centres the window on its monitor, its size reduced to fit the work area.
void placeMainWindow(GtkWindow* window);

}  // namespace velmoria::shell::gtk
