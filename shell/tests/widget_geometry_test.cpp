/*
 * Checks the widget's placement arithmetic on plain numbers, with no window or display involved.
 * Tables of named cases drive the docking and first-appearance tests, while the side-length test
 * calls its function directly with extreme scales. Rectangles are written as x, y, width, height.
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
    // Multiplies the widget's size but not the work area: at 1.5 the expanded 340 by 560 becomes
    // 510 by 840, so x is 2880 - 510 = 2370.
    double scale;
    bool collapsed;
    // Kept while the widget fits, otherwise moved: 900 becomes 1040 - 560 = 480 when expanded, but
    // 700 stays when collapsed because 700 + 160 is within 1040.
    int64_t currentY;
    WidgetPlacement expected;
  };
  const WorkArea screen{0, 0, 1920, 1040};  // 40 pixels of taskbar below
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
  // As the third argument this is far above every expected result, so the cap seen below is the
  // unsigned 32-bit maximum.
  const int64_t huge = std::numeric_limits<int64_t>::max();
  EXPECT_EQ(physicalSide(340, 1e12, huge), 4294967295LL);
  EXPECT_EQ(physicalSide(340, -2.0, huge), 0);
  // NaN needs its own case because it fails every ordered comparison, and converting it to an
  // integer is undefined.
  EXPECT_EQ(physicalSide(340, std::numeric_limits<double>::quiet_NaN(), huge), 0);
  EXPECT_EQ(physicalSide(42, 1.25, huge), 53);  // 52.5 rounds away from zero
}

TEST(WidgetGeometry, AppearsFirstClearOfTheMainWindowsTitleBar) {
  struct Case {
    std::string name;
    WorkArea work;
    WidgetPlacement placed;
    ScreenRect titleBar;
    // Just below the bar if the widget fits there, 116 + 24 = 140; else just above it, 900 - 560 =
    // 340; else the placed y. A bar that doesn't overlap the widget, or has zero height, changes
    // nothing.
    int64_t expectedY;
  };
  const WorkArea screen{0, 0, 1920, 1080};
  const WidgetPlacement top{1580, 0, 340, 560};
  const std::vector<Case> cases = {
      {"a centred 1280 window on 1920: below its title bar",
       screen,
       top,
       {320, 116, 1280, 24},
       140},
      {"a window left of the widget's column is not in the way",
       screen,
       top,
       {0, 116, 1500, 24},
       0},
      {"a title bar below the widget is not in the way", screen, top, {320, 600, 1280, 24}, 0},
      {"a title bar low on the screen: above it",
       screen,
       {1580, 500, 340, 560},
       {320, 900, 1600, 24},
       340},
      {"a window without a title bar", screen, top, {320, 140, 1280, 0}, 0},
      {"no room either way: stays", WorkArea{0, 0, 1920, 600}, top, {320, 100, 1600, 24}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(firstWidgetY(c.work, c.placed, c.titleBar), c.expectedY) << c.name;
}

}  // namespace
}  // namespace velmoria::shell
