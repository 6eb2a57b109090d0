// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "main_window/ArrowPictures.h"

namespace main_window {

ArrowPictures ArrowPictures::load() {
    return {QPixmap(QStringLiteral(":/pictures/lewo1.jpg")),
            QPixmap(QStringLiteral(":/pictures/lewo2.jpg")),
            QPixmap(QStringLiteral(":/pictures/prawo1.jpg")),
            QPixmap(QStringLiteral(":/pictures/prawo2.jpg"))};
}

} // namespace main_window
