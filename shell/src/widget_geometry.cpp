/*
 * Computes the widget's size and position in physical pixels. dockWidget sizes both sides through
 * physicalSide, so neither exceeds the work area, and only then derives x from the final width to
 * touch the right edge. firstWidgetY takes such a placement and answers a new y only when the
 * title bar would be covered.
 */
#include "widget_geometry.h"

#include <algorithm>
#include <cmath>

namespace velmoria::shell {

int64_t physicalSide(int logical, double scale, int64_t available) {
  double scaled = std::round(static_cast<double>(logical) * scale);
  // NaN and negative scales give 0; huge ones stop at the largest window size.
  int64_t side = 0;
  if (scaled > 0) side = scaled >= 4294967295.0 ? 4294967295LL : static_cast<int64_t>(scaled);
  return std::min(std::max<int64_t>(available, 0), side);
}

WidgetPlacement dockWidget(const WorkArea& work, double scale, bool collapsed, int64_t currentY) {
  const LogicalSize target = collapsed ? kWidgetCollapsed : kWidgetExpanded;
  WidgetPlacement placed;
  placed.width = physicalSide(target.width, scale, work.width);
  placed.height = physicalSide(target.height, scale, work.height);
  placed.x = work.x + work.width - placed.width;
  // The height is already clamped, so for a non-negative work height this is never above work.y.
  // With work.y 0, a work height of 1080 and a placed height of 560 it is 520, and a currentY of
  // 900 becomes 520.
  const int64_t lowest = work.y + work.height - placed.height;
  placed.y = currentY < work.y ? work.y : std::min(currentY, lowest);
  return placed;
}

namespace {

// Strict comparisons: spans that merely touch do not overlap, so a widget placed directly below
// the title bar does not cover it.
bool overlaps(int64_t a, int64_t aLength, int64_t b, int64_t bLength) {
  return a < b + bLength && b < a + aLength;
}

}  // namespace

int64_t firstWidgetY(const WorkArea& work, const WidgetPlacement& placed,
                     const ScreenRect& titleBar) {
  auto covers = [&](int64_t y) {
    return titleBar.width > 0 && titleBar.height > 0 &&
           overlaps(placed.x, placed.width, titleBar.x, titleBar.width) &&
           overlaps(y, placed.height, titleBar.y, titleBar.height);
  };
  if (!covers(placed.y)) return placed.y;
  const int64_t below = titleBar.y + titleBar.height;
  if (below + placed.height <= work.y + work.height) return std::max(below, work.y);
  const int64_t above = titleBar.y - placed.height;
  if (above >= work.y) return above;
  return placed.y;
}

}  // namespace velmoria::shell
