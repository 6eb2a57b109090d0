// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/RecordFile.h"

#include "store/CodePage.h"

namespace store {

RecordList readRecords(const QList<QByteArray>& plainLines) {
    RecordList result;
    const qsizetype count = plainLines.size();
    qsizetype next = 0;
    while (next < count) {
        const int firstLine = int(next) + 1;
        const QString a = fromCodePage(plainLines[next++]);
        if (next >= count) {
            result.truncatedAt = firstLine;
            break;
        }
        const QByteArray& b = plainLines[next++];
        if (b.isEmpty()) {
            result.records.append({Record::Kind::Author, a, QString(), firstLine});
            ++result.authors;
            continue;
        }
        result.records.append({Record::Kind::Entry, a, fromCodePage(b), firstLine});
        ++result.entries;
        if (next < count) {
            if (!plainLines[next].isEmpty()) {
                result.nonEmptyClosingLines.append(int(next) + 1);
            }
            ++next;
        }
    }
    return result;
}

std::optional<QByteArray> writeRecords(const EntryTables& tables) {
    qsizetype size = 4 * tables.AuthorCount + 6 * tables.PhraseCount;
    for (int i = 1; i <= tables.AuthorCount; ++i) {
        size += tables.AuthorNames[i].size();
    }
    for (int i = 1; i <= tables.PhraseCount; ++i) {
        size += tables.PhraseNames[i].size() + tables.PhraseTexts[i].size();
    }
    QByteArray out;
    out.reserve(size);
    const auto append = [&out](const QString& text) {
        const bool storable = appendCodePage(out, text);
        out.append("\r\n", 2);
        return storable;
    };
    for (int i = 1; i <= tables.AuthorCount; ++i) {
        if (!append(tables.AuthorNames[i])) {
            return std::nullopt;
        }
        out.append("\r\n", 2);
    }
    for (int i = 1; i <= tables.PhraseCount; ++i) {
        if (!append(tables.PhraseNames[i]) || !append(tables.PhraseTexts[i])) {
            return std::nullopt;
        }
        out.append("\r\n", 2);
    }
    return out;
}

} // namespace store
