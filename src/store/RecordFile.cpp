// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/RecordFile.h"

#include "store/CodePage.h"

namespace store {

const Record* RecordReader::addLine(const QByteArray& plainLine) {
    ++m_line;
    switch (m_expect) {
    case Expect::First:
        m_first = plainLine;
        m_firstLine = m_line;
        m_expect = Expect::Second;
        return nullptr;
    case Expect::Second:
        if (plainLine.isEmpty()) {
            m_result.records.append(
                {Record::Kind::Author, fromCodePage(m_first), QString(), m_firstLine});
            ++m_result.authors;
            m_expect = Expect::First;
        } else {
            m_result.records.append(
                {Record::Kind::Entry, fromCodePage(m_first), fromCodePage(plainLine), m_firstLine});
            ++m_result.entries;
            m_expect = Expect::Closing;
        }
        return &m_result.records.last();
    case Expect::Closing:
        if (!plainLine.isEmpty()) {
            m_result.nonEmptyClosingLines.append(m_line);
        }
        m_expect = Expect::First;
        return nullptr;
    }
    return nullptr;
}

RecordList& RecordReader::finish() {
    if (m_expect == Expect::Second) {
        m_result.truncatedAt = m_firstLine;
    }
    m_expect = Expect::First;
    return m_result;
}

RecordList readRecords(const QList<QByteArray>& plainLines) {
    RecordReader reader;
    for (const QByteArray& line : plainLines) {
        reader.addLine(line);
    }
    return std::move(reader.finish());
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
