// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The three commands of korvalen-kvx. Each returns the process exit code:
// 0 done, 1 the file has problems or could not be read or written.
namespace kvx {

int decode(const QString& kvxPath);
int encode(const QString& plainPath, const QString& kvxPath);
int check(const QString& kvxPath);

// What check finds in the content of a .kvx file.
struct CheckReport {
    int entries = 0;
    int authors = 0;
    QStringList problems;
};
CheckReport checkContent(const QByteArray& kvxContent);

} // namespace kvx
