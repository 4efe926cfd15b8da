// SPDX-License-Identifier: MIT
#include "lcd/lcdzoom.h"

#include <gtest/gtest.h>

using namespace tessarom;

namespace {

// Checks the arithmetic behind the zoomed LCD view: the scale at which an LCD fits a room, the
// level the next zoom step leads to, and the LCD pixel under a point of the scaled surface. Table
// rows feed the first two checks, while the pixel checks work out their expectations in loops or
// ranges. The scale links the functions: fitScale picks it, scaledSize turns it into a shown size,
// and lcdPixelAt maps a point back through it.
struct FitCase
{
    const char* name;
    QSize lcd;
    QSize room;
    // At 1 or above the rows expect the tighter ratio rounded down: 96x64 in 1000x300 allows 10.4
    // across but 4.69 down, giving 4. Below 1 the exact ratio is kept.
    double scale;
};

class FitScaleTest : public testing::TestWithParam<FitCase>
{
};

TEST_P(FitScaleTest, LargestScaleThatFits)
{
    const FitCase& c = GetParam();
    EXPECT_DOUBLE_EQ(fitScale(c.lcd, c.room), c.scale);
    // An empty room still gives scale 1.0, at which no LCD is within 0x0, so the size checks below
    // cannot hold for it.
    if (c.room.isEmpty())
        return;
    const QSize shown = scaledSize(c.lcd, c.scale);
    EXPECT_LE(shown.width(), c.room.width());
    EXPECT_LE(shown.height(), c.room.height());
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, FitScaleTest,
    testing::Values(FitCase{"exact", {480, 272}, {480, 272}, 1.0},
                    FitCase{"whole_factor_below", {96, 64}, {1000, 300}, 4.0},
                    FitCase{"height_decides", {128, 128}, {1000, 300}, 2.0},
                    FitCase{"fraction_when_too_big", {1920, 1080}, {1350, 700}, 700.0 / 1080},
                    FitCase{"width_decides_fraction", {1920, 1080}, {960, 1000}, 0.5},
                    FitCase{"empty_room", {96, 64}, {0, 0}, 1.0}),
    [](const testing::TestParamInfo<FitCase>& p) { return std::string(p.param.name); });

struct StepCase
{
    const char* name;
    LcdZoom from;
    // The scale Fit stands for in this row. It decides where Fit sits among the whole levels: at
    // 3.0 it lies between X2 and X4.
    double fit;
    LcdZoom in;
    LcdZoom out;
};

class ZoomStepTest : public testing::TestWithParam<StepCase>
{
};

TEST_P(ZoomStepTest, NextLevelUpAndDown)
{
    const StepCase& c = GetParam();
    EXPECT_EQ(zoomedIn(c.from, c.fit), c.in);
    EXPECT_EQ(zoomedOut(c.from, c.fit), c.out);
}

// Steps follow scale order and stop at the ends. With fit 12.0, Fit lies above X8, so zooming in
// from X8 gives Fit and zooming in again stays there. With fit 1.0, zooming out from X1 stays at
// X1.
INSTANTIATE_TEST_SUITE_P(
    Levels, ZoomStepTest,
    testing::Values(StepCase{"one_fit_one", LcdZoom::X1, 1.0, LcdZoom::X2, LcdZoom::X1},
                    StepCase{"one_fit_below", LcdZoom::X1, 0.6, LcdZoom::X2, LcdZoom::Fit},
                    StepCase{"fit_below_in", LcdZoom::Fit, 0.6, LcdZoom::X1, LcdZoom::Fit},
                    StepCase{"two_fit_three", LcdZoom::X2, 3.0, LcdZoom::Fit, LcdZoom::X1},
                    StepCase{"fit_three", LcdZoom::Fit, 3.0, LcdZoom::X4, LcdZoom::X2},
                    StepCase{"four_fit_three", LcdZoom::X4, 3.0, LcdZoom::X8, LcdZoom::Fit},
                    StepCase{"eight_fit_one", LcdZoom::X8, 1.0, LcdZoom::X8, LcdZoom::X4},
                    StepCase{"eight_fit_twelve", LcdZoom::X8, 12.0, LcdZoom::Fit, LcdZoom::X4},
                    StepCase{"fit_twelve", LcdZoom::Fit, 12.0, LcdZoom::Fit, LcdZoom::X8}),
    [](const testing::TestParamInfo<StepCase>& p) { return std::string(p.param.name); });

TEST(LcdPixelAt, WholeFactorsCoverEachPixelEvenly)
{
    const QSize lcd(96, 64);
    // The row wraps at the LCD's height so one loop covers both axes: at scale 4, d = 300 gives
    // the point (300, 44) and the pixel (75, 11).
    for (int scale : {1, 2, 4, 8})
        for (int d = 0; d < lcd.width() * scale; ++d)
            ASSERT_EQ(lcdPixelAt(QPoint(d, d % (64 * scale)), scale, lcd),
                      QPoint(d / scale, (d % (64 * scale)) / scale))
                << scale << " " << d;
}

TEST(LcdPixelAt, FractionStaysInsideAndReachesTheLastPixel)
{
    const QSize lcd(1920, 1080);
    const double scale = 700.0 / 1080;
    const QSize shown = scaledSize(lcd, scale);
    EXPECT_EQ(lcdPixelAt(QPoint(0, 0), scale, lcd), QPoint(0, 0));
    const QPoint last = lcdPixelAt(QPoint(shown.width() - 1, shown.height() - 1), scale, lcd);
    // One surface pixel covers about 1.54 LCD pixels here, so the last one may land up to two
    // short of 1919 or 1079.
    EXPECT_GE(last.x(), 1917);
    EXPECT_LE(last.x(), 1919);
    EXPECT_GE(last.y(), 1077);
    EXPECT_LE(last.y(), 1079);
    // Points off the surface are clamped into the LCD.
    EXPECT_EQ(lcdPixelAt(QPoint(-5, 99999), scale, lcd), QPoint(0, 1079));
}

} // namespace
