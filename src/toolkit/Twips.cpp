// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace toolkit {

// Rounds to the nearest pixel, halves away from zero: at 96 dpi 22 twips (1.47) give 1, 23 (1.53)
// give 2.
int twipsToPixels(int twips, qreal logicalDpi) {
    return int(std::lround(twips * logicalDpi / TwipsPerInch));
}

int pixelsToTwips(int pixels, qreal logicalDpi) {
    // The DPI divides here, so it must not be zero.
    return int(std::lround(pixels * TwipsPerInch / logicalDpi));
}

QRect twipsRect(int left, int top, int width, int height, qreal logicalDpi) {
    // Each value is rounded alone, so edges can shift: at 96 dpi left 8 and width 8 end at 2,
    // though 16 twips make 1.
    return {twipsToPixels(left, logicalDpi), twipsToPixels(top, logicalDpi),
            twipsToPixels(width, logicalDpi), twipsToPixels(height, logicalDpi)};
}

qreal fittingDpi(qreal logicalDpi, QSize area) {
    if (area.width() <= 0 || area.height() <= 0) {
        return logicalDpi;
    }
    const qreal across = area.width() * TwipsPerInch / LargestWindowWidthTwips;
    const qreal down = area.height() * TwipsPerInch / LargestWindowHeightTwips;
    return std::min({logicalDpi, across, down});
}

qreal layoutDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? fittingDpi(screen->logicalDotsPerInchX(), screen->availableGeometry().size())
                  : 96.0;
}

qreal layoutScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? layoutDpi() / screen->logicalDotsPerInchX() : 1.0;
}

ScreenMetrics primaryScreenMetrics() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return {};
    }
    return {int(std::lround(screen->geometry().width() * screen->devicePixelRatio())),
            screen->logicalDotsPerInchX()};
}

} // namespace toolkit
