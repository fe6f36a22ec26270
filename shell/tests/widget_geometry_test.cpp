/*
 * Checks the widget's rectangle for given work areas, scales and states, then the scaling of a
 * single side at its numeric limits.
 */
#include "widget_geometry.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace velmoria::shell {
namespace {

TEST(WidgetGeometry, DocksFlushWithTheRightEdgeOfTheWorkArea) {
  struct Case {
    std::string name;
    WorkArea work;
    double scale;
    bool collapsed;
    int64_t currentY;
    WidgetPlacement expected;
  };
  const WorkArea screen{0, 0, 1920, 1040};  // 40 pixels of taskbar below
  // Expected x is the work area's right edge less the scaled width: 2880 - 340 * 1.5 = 2370, or
  // 1920 + 1280 - 42 = 3158 on the second monitor. A y of 900 becomes 1040 - 560 = 480, the lowest
  // that fits. On the short screen 560 * 1.5 = 840 is cut to 800, which leaves only y = 0.
  const std::vector<Case> cases = {
      {"expanded at the top", screen, 1.0, false, 0, {1580, 0, 340, 560}},
      {"collapsed keeps a low y that still fits", screen, 1.0, true, 700, {1878, 700, 42, 160}},
      {"expanding near the bottom moves up to fit", screen, 1.0, false, 900, {1580, 480, 340, 560}},
      {"above the work area moves into it",
       WorkArea{0, 48, 1920, 1032},
       1.0,
       false,
       10,
       {1580, 48, 340, 560}},
      {"150 % scale", WorkArea{0, 0, 2880, 1620}, 1.5, false, 100, {2370, 100, 510, 840}},
      {"150 % on a short screen takes the work-area height",
       WorkArea{0, 0, 2880, 800},
       1.5,
       false,
       100,
       {2370, 0, 510, 800}},
      {"second monitor to the right",
       WorkArea{1920, 0, 1280, 1024},
       1.0,
       true,
       50,
       {3158, 50, 42, 160}},
      {"narrower than the widget", WorkArea{0, 0, 300, 1000}, 1.0, false, 0, {0, 0, 300, 560}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dockWidget(c.work, c.scale, c.collapsed, c.currentY), c.expected) << c.name;
}

TEST(WidgetGeometry, SidesAreClampedToAnUnsignedWindowSize) {
  // As the available length this never limits the result, so the clamps seen below are the
  // function's own.
  const int64_t huge = std::numeric_limits<int64_t>::max();
  EXPECT_EQ(physicalSide(340, 1e12, huge), 4294967295LL);
  EXPECT_EQ(physicalSide(340, -2.0, huge), 0);
  EXPECT_EQ(physicalSide(340, std::numeric_limits<double>::quiet_NaN(), huge), 0);
  EXPECT_EQ(physicalSide(42, 1.25, huge), 53);  // 52.5 rounds away from zero
}

}  // namespace
}  // namespace velmoria::shell
