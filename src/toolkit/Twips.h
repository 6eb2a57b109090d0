// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QRect>

namespace toolkit {

// Places and sizes are designed in twips (1440 to the inch, 15 to a pixel at 96 dpi).
inline constexpr qreal TwipsPerInch = 1440.0;

int twipsToPixels(int twips, qreal logicalDpi);
int pixelsToTwips(int pixels, qreal logicalDpi);
QRect twipsRect(int left, int top, int width, int height, qreal logicalDpi);

// The logical DPI that layouts use: the primary screen's, or 96 without one.
qreal layoutDpi();

// The primary screen as start-up measures it.
struct ScreenMetrics {
    int widthPixels = 0;
    qreal logicalDpi = 96.0;
    int widthTwips() const { return pixelsToTwips(widthPixels, logicalDpi); }
};
ScreenMetrics primaryScreenMetrics();

} // namespace toolkit
