// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QPixmap>

namespace main_window {

// The pictures of the two arrows under the list, each plain and lit (the arrow under the
// pointer), read once from the program's resources.
struct ArrowPictures {
    QPixmap previous;
    QPixmap previousLit;
    QPixmap next;
    QPixmap nextLit;

    static ArrowPictures load();
};

} // namespace main_window
