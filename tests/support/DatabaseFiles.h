// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "store/CodePage.h"
#include "store/LineFile.h"
#include "store/LineScrambler.h"

#include <QFile>
#include <QStringList>
#include <QTest>

// A database file made from plain record lines, as the program scrambles them.
inline QByteArray scrambledDatabase(const QStringList& plain) {
    QList<QByteArray> lines;
    for (const QString& line : plain) {
        lines.append(*store::toCodePage(line));
    }
    return store::scrambleFile(store::joinLines(lines), store::ProgramShiftAmounts);
}

inline void writeDatabaseFile(const QString& path, const QStringList& plain) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(scrambledDatabase(plain));
}
