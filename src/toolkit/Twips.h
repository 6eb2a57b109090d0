// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QRect>
#include <QSize>

namespace toolkit {

// Places and sizes are designed in twips (1440 to the inch, 15 to a pixel at 96 dpi).
inline constexpr qreal TwipsPerInch = 1440.0;

int twipsToPixels(int twips, qreal logicalDpi);
int pixelsToTwips(int pixels, qreal logicalDpi);
QRect twipsRect(int left, int top, int width, int height, qreal logicalDpi);

// The outer size of the largest window, the main window with its frame and menu: every window
// fits the screen when this does.
inline constexpr int LargestWindowWidthTwips = 12000;
inline constexpr int LargestWindowHeightTwips = 9000;

// The DPI at which a layout of the largest window's size fits the area (in logical pixels):
// the logical DPI itself where it fits, else the DPI that makes it as wide or as high as the
// area, whichever is less, so that the layout keeps its proportions.
qreal fittingDpi(qreal logicalDpi, QSize area);

// The DPI that layouts use: the primary screen's logical DPI, lowered where the largest window
// would not fit the screen's available area at it; 96 without a screen.
qreal layoutDpi();
// What the fonts of a layout are scaled by: layoutDpi() against the logical DPI (1 where the
// layout fits), so that the texts shrink with the controls that hold them.
qreal layoutScale();

// The primary screen as start-up measures it.
struct ScreenMetrics {
    int widthPixels = 0; // the screen's own pixels, whatever the scale factor
    qreal logicalDpi = 96.0;
    int widthTwips() const { return pixelsToTwips(widthPixels, logicalDpi); }
};
ScreenMetrics primaryScreenMetrics();

} // namespace toolkit
