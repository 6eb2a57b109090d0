// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/CountText.h"

namespace store {

QString entryCountText(int count) {
    const QString number =
        count < 0 ? QString::number(count) : QLatin1Char(' ') + QString::number(count);
    return QStringLiteral("haseł: ") + number;
}

} // namespace store
