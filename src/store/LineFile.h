// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QByteArray>
#include <QList>

namespace store {

// Files of lines, each ended by CR LF. Only the pair CR LF ends a line: a lone CR or LF is
// part of the line, so whatever is read comes back byte for byte when it is written again.
// A last line without its CR LF still counts; an empty file has no lines.
QList<QByteArray> splitLines(QByteArrayView content);
// Where the CR LF that ends the line starting at from stands, or content.size() for a last
// line without one.
qsizetype findLineEnd(QByteArrayView content, qsizetype from);
QByteArray joinLines(const QList<QByteArray>& lines);

} // namespace store
