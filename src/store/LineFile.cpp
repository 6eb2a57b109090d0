// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/LineFile.h"

#include <cstring>

namespace store {

qsizetype findLineEnd(QByteArrayView content, qsizetype from) {
    const char* const data = content.data();
    const qsizetype size = content.size();
    while (from < size) {
        const auto* cr =
            static_cast<const char*>(std::memchr(data + from, '\r', size_t(size - from)));
        if (cr == nullptr) {
            break;
        }
        const qsizetype at = cr - data;
        // The bound is tested first, so a CR as the very last byte is not read past and counts as
        // part of the line.
        if (at + 1 < size && data[at + 1] == '\n') {
            return at;
        }
        // Resumes right after the lone CR, as the next byte may be a CR that does end the line: in
        // "a", CR, CR, LF the result is 2.
        from = at + 1;
    }
    return size;
}

QList<QByteArray> splitLines(QByteArrayView content) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < content.size()) {
        const qsizetype end = findLineEnd(content, start);
        lines.append(content.sliced(start, end - start).toByteArray());
        // Passes the size by two after a last line without CR LF, which ends the loop just as
        // well.
        start = end + 2;
    }
    return lines;
}

// The last line gets its CR LF too, even if it was read without one.
QByteArray joinLines(const QList<QByteArray>& lines) {
    qsizetype size = 0;
    for (const auto& line : lines) {
        size += line.size() + 2;
    }
    QByteArray out;
    out.reserve(size);
    for (const auto& line : lines) {
        out.append(line);
        out.append("\r\n", 2);
    }
    return out;
}

} // namespace store
