// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/HeadwordMatcher.h"

#include <QAbstractItemModel>

namespace model {

// Finds the row a typed text leads to by scanning the list up to three times, each pass looser
// than the one before, so an exact match further down wins over a looser one higher up. The last
// pass folds the typed text and each row's text through the same function, so both sides lose
// their marks and capitals alike.
QString withoutMarks(const QString& text) {
    // The marks come off by canonical decomposition; "ł" has none and is mapped.
    QString out;
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing) {
            continue;
        }
        if (c == QChar(0x0141) || c == QChar(0x0142)) { // Ł, ł
            out += QLatin1Char('l');
            continue;
        }
        out += c.toLower();
    }
    return out;
}

int findTyped(const QAbstractItemModel& items, const QString& typed) {
    if (typed.isEmpty()) {
        // Each string starts with the empty one, so without this check nothing typed would find
        // row 0.
        return -1;
    }
    const int count = items.rowCount();
    const auto first = [&](const auto& begins) {
        for (int row = 0; row < count; ++row) {
            if (begins(items.index(row, 0).data().toString())) {
                return row;
            }
        }
        return -1;
    };
    int row = first([&](const QString& text) { return text.startsWith(typed); });
    if (row < 0) {
        row =
            first([&](const QString& text) { return text.startsWith(typed, Qt::CaseInsensitive); });
    }
    if (row < 0) {
        const QString plain = withoutMarks(typed);
        row = first([&](const QString& text) { return withoutMarks(text).startsWith(plain); });
    }
    return row;
}

} // namespace model
