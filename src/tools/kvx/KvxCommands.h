// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The three commands of korvalen-kvx. Each returns the process exit code:
// 0 done, 1 the file has problems or could not be read or written. Every write to standard
// output is checked as it is made; closeStandardOutput checks what is still on its way.
namespace kvx {

// A file named on the command line. "-" stands for standard input where a command reads and
// for standard output where encode writes. On Linux the name's bytes are kept as given, so a
// name that is not UTF-8 still opens the file of that name and no other.
struct FileName {
    QString text;      // as given; on Linux bytes that are not UTF-8 show as U+FFFD
    QByteArray native; // the bytes as given
    bool standard = false;
    bool utf8 = true; // false when text cannot spell the name exactly
};
FileName fileNameOf(const QByteArray& argument); // Linux: an argument's bytes
FileName fileNameOf(const QString& argument);    // Windows: an argument's text

// The largest input each command reads; anything longer cannot be a database or its text.
qint64 largestDatabaseBytes();
qint64 largestTextBytes();

[[nodiscard]] int decode(const FileName& kvxFile);
[[nodiscard]] int encode(const FileName& plainFile, const FileName& kvxFile);
[[nodiscard]] int check(const FileName& kvxFile);

// Writes to standard output; false once a write has failed, which has then been reported on
// standard error.
[[nodiscard]] bool writeOut(const QByteArray& bytes);
// Flushes and closes standard output at the end of the run. False when something written did
// not arrive; that has been reported.
[[nodiscard]] bool closeStandardOutput();

// What check finds in the content of a .kvx file.
struct CheckReport {
    int entries = 0;
    int authors = 0;
    QStringList problems;
};
CheckReport checkContent(const QByteArray& kvxContent);

} // namespace kvx
