// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/HeadwordMatcher.h"

#include <QAbstractItemModel>

#include <array>

namespace model {
namespace {

char16_t foldedSlowly(char16_t unit) {
    switch (unit) {
    case 0x0141: // Ł
    case 0x0142: // ł
        return u'l';
    case 0x0110: // Đ
    case 0x0111: // đ
        return u'd';
    default:
        break;
    }
    QChar c(unit);
    while (c.decompositionTag() == QChar::Canonical) {
        const QString parts = c.decomposition();
        if (parts.isEmpty() || parts.at(0) == c) {
            break;
        }
        c = parts.at(0);
    }
    return c.toLower().unicode();
}

// The Latin letters, where the entries' texts are, looked up; the rest worked out.
constexpr char16_t TableEnd = 0x0250;

const std::array<char16_t, TableEnd>& foldingTable() {
    static const std::array<char16_t, TableEnd> table = [] {
        std::array<char16_t, TableEnd> t{};
        for (char16_t u = 0; u < TableEnd; ++u) {
            t[u] = foldedSlowly(u);
        }
        return t;
    }();
    return table;
}

} // namespace

char16_t withoutMarks(char16_t unit) {
    return unit < TableEnd ? foldingTable()[unit] : foldedSlowly(unit);
}

QString withoutMarks(const QString& text) {
    const QString composed = text.normalized(QString::NormalizationForm_C);
    QString out;
    out.reserve(composed.size());
    for (const QChar c : composed) {
        if (c.category() == QChar::Mark_NonSpacing) {
            continue; // a mark no letter takes
        }
        out += QChar(withoutMarks(c.unicode()));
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
