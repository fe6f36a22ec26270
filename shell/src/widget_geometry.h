// Where the desktop widget sits: flush against the right edge of its
// monitor's work area, expanded or collapsed into a narrow tab. Plain
// arithmetic in physical pixels, so that it is tested without a display.
#pragma once

#include <cstdint>

namespace velmoria::shell {

struct LogicalSize {
  int width;
  int height;
};

inline constexpr LogicalSize kWidgetExpanded{340, 560};
inline constexpr LogicalSize kWidgetCollapsed{42, 160};

// The screen without the taskbar, in physical pixels.
struct WorkArea {
  int64_t x = 0;
  int64_t y = 0;
  int64_t width = 0;
  int64_t height = 0;
};

struct WidgetPlacement {
  int64_t x = 0;
  int64_t y = 0;
  int64_t width = 0;
  int64_t height = 0;
  bool operator==(const WidgetPlacement&) const = default;
};

// A rectangle on the screen, in physical pixels.
struct ScreenRect {
  int64_t x = 0;
  int64_t y = 0;
  int64_t width = 0;
  int64_t height = 0;
};

// One side: round(logical × scale), clamped to an unsigned 32-bit size, and
// never more than the work area offers.
int64_t physicalSide(int logical, double scale, int64_t available);

// Size and outer position of the widget. `currentY` is the widget's present
// outer y: it is kept while the widget fits below it, raised just enough when
// it does not, and moved into the work area when it sits above it.
WidgetPlacement dockWidget(const WorkArea& work, double scale, bool collapsed, int64_t currentY);

}  // namespace velmoria::shell

namespace velmoria::shell {

// The y of a widget appearing for the first time at `placed`: kept, unless the
// widget would cover `titleBar` (the main window's title bar with its close
// button); then just below it, or just above it when below does not fit.
int64_t firstWidgetY(const WorkArea& work, const WidgetPlacement& placed,
                     const ScreenRect& titleBar);

}  // namespace velmoria::shell
