// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/RecordFile.h"

#include "store/CodePage.h"

namespace store {

void RecordReader::noteOverLong(int line, RecordList::Text text, qsizetype length) {
    m_result.overLongAt = line;
    m_result.overLong = text;
    m_result.overLongLength = length;
}

const Record* RecordReader::addLine(const QByteArray& plainLine) {
    ++m_line;
    if (overLong()) {
        return nullptr;
    }
    // No text is longer than this, whatever its line holds.
    if (plainLine.size() > EntryTables::TextLength) {
        noteOverLong(m_line,
                     m_expect == Expect::Second ? RecordList::Text::Description
                                                : RecordList::Text::Line,
                     plainLine.size());
        return nullptr;
    }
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
        } else if (m_first.size() > EntryTables::HeadwordLength) {
            noteOverLong(m_firstLine, RecordList::Text::Headword, m_first.size());
            return nullptr;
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

void EncodedTexts::startFile() {
    m_current.clear();
    m_current.reserve(m_last.size() + 2);
    m_next = 0;
}

bool EncodedTexts::append(QByteArray& out, const QString& text) {
    for (qsizetype k = m_next; k < m_next + 2 && k < m_last.size(); ++k) {
        Encoded& known = m_last[k];
        if (known.text.constData() == text.constData() && known.text.size() == text.size()) {
            out.append(known.bytes);
            // Moved, not copied: the last file's list is done with once this one is whole.
            m_current.append(std::move(known));
            m_next = k + 1;
            return true;
        }
    }
    ++m_next; // a changed text: the next one is compared with the next known one
    const qsizetype start = out.size();
    if (!appendCodePage(out, text)) {
        return false;
    }
    m_current.append({text, out.sliced(start)});
    return true;
}

void EncodedTexts::endFile() {
    m_last.swap(m_current);
    m_current.clear();
}

std::optional<QByteArray> writeRecords(const EntryTables& tables, EncodedTexts* cache) {
    QByteArray out;
    if (!writeRecords(tables, out, cache)) {
        return std::nullopt;
    }
    return out;
}

bool writeRecords(const EntryTables& tables, QByteArray& out, EncodedTexts* cache) {
    qsizetype size = 4 * tables.AuthorCount + 6 * tables.PhraseCount;
    for (int i = 1; i <= tables.AuthorCount; ++i) {
        size += tables.AuthorNames[i].size();
    }
    for (int i = 1; i <= tables.PhraseCount; ++i) {
        size += tables.PhraseNames[i].size() + tables.PhraseTexts[i].size();
    }
    out.resize(0);
    // Room to spare, so that the next file, an entry longer, needs no new buffer either.
    if (out.capacity() < size) {
        out.reserve(size + size / 8);
    }
    if (cache) {
        cache->startFile();
    }
    const auto append = [&out, cache](const QString& text) {
        const bool storable = cache ? cache->append(out, text) : appendCodePage(out, text);
        out.append("\r\n", 2);
        return storable;
    };
    for (int i = 1; i <= tables.AuthorCount; ++i) {
        if (!append(tables.AuthorNames[i])) {
            return false;
        }
        out.append("\r\n", 2);
    }
    for (int i = 1; i <= tables.PhraseCount; ++i) {
        if (!append(tables.PhraseNames[i]) || !append(tables.PhraseTexts[i])) {
            return false;
        }
        out.append("\r\n", 2);
    }
    if (cache) {
        cache->endFile();
    }
    return true;
}

} // namespace store
