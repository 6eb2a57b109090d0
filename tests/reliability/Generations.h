// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "store/EntryTables.h"

#include <QString>

// Generation N of the crash test's database: its size and every text depend on N, so a
// file that mixes two generations, or is cut short, is told apart from a whole one.
inline void fillGeneration(store::EntryTables& t, int generation) {
    t.clear();
    const int authors = 1 + generation % 7;
    const int entries = 50 + (generation * 37) % 400; // both well within the tables
    for (int i = 1; i <= authors; ++i) {
        (void)t.appendAuthor(QStringLiteral("Autor %1 pokolenia %2").arg(i).arg(generation));
    }
    for (int i = 1; i <= entries; ++i) {
        (void)t.appendEntry(QStringLiteral("Hasło %1/%2").arg(i).arg(generation),
                            QStringLiteral("Opis hasła %1 z pokolenia %2: zażółć gęślą jaźń.")
                                    .arg(i)
                                    .arg(generation) +
                                QString(i % 90, QLatin1Char('x')));
    }
}

// The generation a whole database holds, or -1 when it is no generation at all.
inline int generationOf(const store::EntryTables& t) {
    if (t.entryCount == 0) {
        return -1;
    }
    const QString first = t.headwords[1];
    const int generation = first.section(QLatin1Char('/'), 1).toInt();
    store::EntryTables expected;
    fillGeneration(expected, generation);
    return expected == t ? generation : -1;
}
