// Where a remembered window geometry puts the window, for every stored value the settings can
// hold, on one screen and on two.
#include "mainwindow/TwindowGeometryU.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

namespace {

// Held in 64 bits so that Max - Min, used for the pane sizes below, is 4294967295 and does not
// overflow an int.
constexpr std::int64_t Min = INT_MIN;
constexpr std::int64_t Max = INT_MAX;

// A primary screen with a panel along its bottom, and a wider second screen to its right.
const QRect Primary(0, 0, 1280, 1024);
const QRect Available(0, 0, 1280, 1000);
const QRect Second(1280, 0, 1920, 1080);
// All screens first, then the available area of the primary one. It copies the rectangles above,
// so it has to be defined after them.
const TScreenLayout TwoScreens{{Primary, Second}, Available};
// A window of at least 200 x 150 inside an X11 frame of 1, 20, 1, 5: 202 x 175 outside.
const TWindowLimits Limits{QSize(200, 150), QSize(16777215, 16777215), QMargins(1, 20, 1, 5)};

// A stored geometry and the outer rectangle, frame included, that it must lead to.
struct TPlacementCase {
  const char* Name;
  TWindowGeometry Stored;
  QRect Expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TPlacementCase; without it a failing case is printed as raw bytes.
void PrintTo(const TPlacementCase& c, std::ostream* os) {
  *os << c.Name;
}

class Placement : public testing::TestWithParam<TPlacementCase> {};

TEST_P(Placement, LandsOnAScreenAtASizeTheWindowCanTake) {
  const TPlacementCase& c = GetParam();
  const QRect placed = RememberedOuterRect(c.Stored, TwoScreens, Limits);
  EXPECT_EQ(placed, c.Expected) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                << placed.height();
  // Holds for every row whatever its expected rectangle says, so a row with a wrong expectation
  // cannot let a window end up out of reach.
  EXPECT_TRUE(MostlyOnAScreen(placed.left(), placed.top(), placed.size(), TwoScreens.Screens));
}

// LessThanHalfOnEitherScreen has 280 x 124 pixels on the primary screen and 320 x 180 on the
// second, both under half of 600 x 400, so it moves to 1280 - 600 = 680 and 1000 - 400 = 600.
// AcrossBothScreensMostlyOnTheSecond has 600 of its 1000 columns on the second screen and stays.
INSTANTIATE_TEST_SUITE_P(
    WindowGeometry, Placement,
    testing::Values(
        // What the settings hold by default, and any place that is well on a screen, as asked.
        TPlacementCase{"Defaults", {0, 0, 600, 400}, QRect(0, 0, 600, 400)},
        TPlacementCase{"OnTheSecondScreen", {1500, 100, 800, 600}, QRect(1500, 100, 800, 600)},
        TPlacementCase{"AcrossBothScreensMostlyOnTheSecond",
                       {880, 100, 1000, 400},
                       QRect(880, 100, 1000, 400)},
        TPlacementCase{"HalfOffTheLeftEdge", {-300, 100, 600, 400}, QRect(-300, 100, 600, 400)},
        TPlacementCase{"HalfOffTheTopEdge", {100, -200, 600, 400}, QRect(100, -200, 600, 400)},
        TPlacementCase{
            "AsLargeAsTheScreenOverThePanel", {0, 0, 1280, 1024}, QRect(0, 0, 1280, 1024)},
        TPlacementCase{"MinusOneEverywhere", {-1, -1, -1, -1}, QRect(-1, -1, 202, 175)},
        TPlacementCase{"ZeroEverywhere", {0, 0, 0, 0}, QRect(0, 0, 202, 175)},
        TPlacementCase{"NegativeSizes", {100, 100, -600, -400}, QRect(100, 100, 202, 175)},
        // Less than half on any one screen: moved inside the primary screen's available area,
        // as little as it takes, the size kept where it fits.
        TPlacementCase{
            "JustMoreThanHalfOffTheLeftEdge", {-301, 100, 600, 400}, QRect(0, 100, 600, 400)},
        TPlacementCase{
            "LessThanHalfOnEitherScreen", {1000, 900, 600, 400}, QRect(680, 600, 600, 400)},
        TPlacementCase{
            "FarRightOfTheSecondScreen", {5000, 200, 800, 600}, QRect(480, 200, 800, 600)},
        TPlacementCase{"BelowEveryScreen", {300, 4000, 600, 400}, QRect(300, 600, 600, 400)},
        // Sizes beyond any screen are shrunk to the available area, never below the minimum.
        TPlacementCase{"HugeSizes", {0, 0, 100000, 100000}, QRect(0, 0, 1280, 1000)},
        TPlacementCase{"FarLeftNarrowAndTall", {Min, 0, -5, 100000}, QRect(0, 0, 202, 1000)},
        TPlacementCase{"IntMinEverywhere", {Min, Min, Min, Min}, QRect(0, 0, 202, 175)},
        TPlacementCase{"IntMaxEverywhere", {Max, Max, Max, Max}, QRect(0, 0, 1280, 1000)},
        TPlacementCase{"IntMinPlaceIntMaxSize", {Min, Min, Max, Max}, QRect(0, 0, 1280, 1000)},
        TPlacementCase{"IntMaxPlaceIntMinSize", {Max, Max, Min, Min}, QRect(1078, 825, 202, 175)}),
    [](const testing::TestParamInfo<TPlacementCase>& info) {
      // Becomes part of the test's name, so each Name must be unique and hold just letters, digits
      // and underscores.
      return std::string(info.param.Name);
    });

// The minimum of 700 x 500 exceeds the available 640 x 450, so shrinking to fit has to stop at the
// minimum.
TEST(WindowGeometry, AMinimumLargerThanTheAvailableAreaWinsAtItsCorner) {
  const TScreenLayout small{{QRect(0, 0, 640, 480)}, QRect(0, 0, 640, 450)};
  const TWindowLimits large{QSize(700, 500), QSize(16777215, 16777215), QMargins()};
  EXPECT_EQ(RememberedOuterRect({Max, 0, 600, 400}, small, large), QRect(0, 0, 700, 500));
  // Stays although it is larger than the screen: it covers all 640 x 480 pixels, 307200 of its own
  // 480000, which is more than half.
  EXPECT_EQ(RememberedOuterRect({-100, -100, 800, 600}, small, large), QRect(-100, -100, 800, 600));
}

TEST(WindowGeometry, WithoutAnyScreenTheSizeIsKeptAtTheOrigin) {
  // The stored place means nothing without a screen and is dropped, but the size still passes
  // through the limits: in the second check Min becomes 150 + 20 + 5 = 175.
  EXPECT_EQ(RememberedOuterRect({Min, Max, 600, 400}, TScreenLayout{}, Limits),
            QRect(0, 0, 600, 400));
  EXPECT_EQ(RememberedOuterRect({Min, Max, Max, Min}, TScreenLayout{}, Limits),
            QRect(0, 0, LargestWindowSide, 175));
}

TEST(WindowGeometry, OuterSizesStayWithinTheWindowsLimitsAndTheWindowSystems) {
  // The frame adds 4 + 4 = 8 across and 30 + 4 = 34 down, so outer sizes run from 108 x 114 to 508
  // x 334.
  const TWindowLimits bounded{QSize(100, 80), QSize(500, 300), QMargins(4, 30, 4, 4)};
  const TWindowLimits unframed{QSize(0, 0), QSize(16777215, 16777215), QMargins()};
  const struct {
    std::int64_t Width, Height;
    // A reference, so the limits a row names must outlive the array.
    const TWindowLimits& Limits;
    QSize Expected;
  } cases[] = {
      {600, 400, Limits, QSize(600, 400)},
      {Min, Max, Limits, QSize(202, LargestWindowSide)},
      {Max, Min, unframed, QSize(LargestWindowSide, 0)},
      {-1, 0, unframed, QSize(0, 0)},
      {LargestWindowSide + 1, LargestWindowSide, unframed,
       QSize(LargestWindowSide, LargestWindowSide)},
      // The window's own maximum counts with its frame.
      {Max, Max, bounded, QSize(508, 334)},
      {Min, Min, bounded, QSize(108, 114)},
      {300, 200, bounded, QSize(300, 200)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AcceptedOuterSize(c.Width, c.Height, c.Limits), c.Expected)
        << c.Width << " x " << c.Height;
  }
}

TEST(WindowGeometry, ExactlyHalfOnAScreenIsOnIt) {
  const std::vector<QRect> screens{Primary};
  // 300 of the 600 columns are on the screen, exactly half; one pixel further left leaves 299.
  EXPECT_TRUE(MostlyOnAScreen(-300, 0, QSize(600, 400), screens));
  EXPECT_FALSE(MostlyOnAScreen(-301, 0, QSize(600, 400), screens));
  EXPECT_TRUE(MostlyOnAScreen(980, 624, QSize(600, 400), screens));
  // Half the width and half the height are visible, but that is a quarter of the area, and the
  // area is what counts.
  EXPECT_FALSE(MostlyOnAScreen(640, 512, QSize(1280, 1024), screens));
  EXPECT_FALSE(MostlyOnAScreen(Min, Min, QSize(LargestWindowSide, LargestWindowSide), screens));
  // The right edge, Max plus the side, does not fit in an int, so the overlap has to be worked out
  // in a wider type.
  EXPECT_FALSE(MostlyOnAScreen(Max, Max, QSize(LargestWindowSide, LargestWindowSide), screens));
  EXPECT_FALSE(MostlyOnAScreen(0, 0, QSize(600, 400), {}));
}

TEST(WindowGeometry, PaneSizesRunFromZeroToTheLargestSide) {
  const struct {
    // Wider than an int, since a value cut to 32 bits before clamping would go wrong: Max - Min
    // would turn into -1 and give 0, and Min - Max would turn into 1.
    std::int64_t Stored;
    int Expected;
  } cases[] = {{Min, 0},
               {-1, 0},
               {0, 0},
               {280, 280},
               {LargestWindowSide, LargestWindowSide},
               {99999, LargestWindowSide},
               {Max, LargestWindowSide},
               {Max - Min, LargestWindowSide},
               {Min - Max, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(AcceptedPaneSize(c.Stored), c.Expected) << c.Stored;
  }
}

}  // namespace
