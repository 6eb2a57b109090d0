// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QtGlobal>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>

// Puts something other than a regular file at a path: "fifo", "link to fifo", "link to device"
// (the null device) or "folder". A link's target lies beside it.
inline bool makeNonRegularFile(const QString& path, const QString& kind) {
    QFile::remove(path);
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("fifo")) {
        return ::mkfifo(native.constData(), 0600) == 0;
    }
    if (kind == QLatin1String("link to fifo")) {
        const QString target = path + QStringLiteral(".fifo");
        return ::mkfifo(QFile::encodeName(target).constData(), 0600) == 0 &&
               QFile::link(QFileInfo(target).fileName(), path);
    }
    if (kind == QLatin1String("link to device")) {
        return QFile::link(QStringLiteral("/dev/null"), path);
    }
    if (kind == QLatin1String("folder")) {
        return QDir().mkdir(path);
    }
    return false;
}

// The kinds above as the rows of a data-driven test, with the words the refusal names them by.
inline void addNonRegularFileRows() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("fifo") << QStringLiteral("fifo") << QStringLiteral("kolejka FIFO");
    QTest::newRow("link to fifo") << QStringLiteral("link to fifo")
                                  << QStringLiteral("kolejka FIFO");
    QTest::newRow("link to device")
        << QStringLiteral("link to device") << QStringLiteral("urządzenie");
    QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("folder");
}
#endif // FIFOs and device files are POSIX things
