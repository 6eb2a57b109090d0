// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/RecordFile.h"

#include "store/CodePage.h"

namespace store {

// Turns plain lines into author and entry records, and tables back into such lines. RecordReader
// is a small state machine: addLine moves m_expect on from line to line, and finish judges the
// state in which the file ended. Once an over-long text is noted, later lines are counted but not
// taken. writeRecords may be given an EncodedTexts, which it drives in a fixed order: startFile,
// append for the texts in file order, and endFile once the whole file is built.
void RecordReader::noteOverLong(int line, RecordList::Text text, qsizetype length) {
    m_result.overLongAt = line;
    m_result.overLong = text;
    m_result.overLongLength = length;
}

// A record is returned at its second line, which alone tells an author from an entry. The pointer
// leads into m_result.records, so it must not be kept past the next append there.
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
            // Checked only now because the limit is for headwords; an author's name may be longer.
            // The line noted is the headword's, one before m_line.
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
    // An entry that lacks only its closing line is complete. A stop at an over-long text can also
    // leave this state, and then overLongAt and truncatedAt are both set.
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

void EncodedTexts::startFile(QByteArray& out, bool inPlace, qsizetype size) {
    m_current.clear();
    m_next = 0;
    m_at = 0;
    m_kept = 0;
    m_keptTexts = 0;
    m_endsInPlace = 0;
    m_size = size;
    m_inPlace = inPlace && out.size() == m_lastSize;
    if (!m_inPlace) {
        m_at = 0;
        leavePlace(out);
    }
}

void EncodedTexts::leavePlace(QByteArray& out) {
    if (m_inPlace) {
        m_kept = m_at;
        m_keptTexts = m_next;
        if (m_next > 0) {
            m_last[m_next - 1].endsAfter = m_endsInPlace; // as many as this file has there
        }
        m_current.reserve(m_last.size() - m_next + 2);
    }
    m_inPlace = false;
    out.resize(m_at);
    // Room to spare, so that the next file, an entry longer, needs no new buffer either.
    if (out.capacity() < m_size) {
        out.reserve(m_size + m_size / 8);
    }
}

bool EncodedTexts::append(QByteArray& out, const QString& text) {
    if (m_inPlace) {
        // The very string, whose bytes stand at this very place of the last file: the file
        // up to here is the last one's, so they are already there, and so is its entry.
        if (m_next < m_last.size()) {
            const Encoded& known = std::as_const(m_last)[m_next];
            if (known.text.constData() == text.constData() && known.text.size() == text.size() &&
                known.at == m_at && m_at + known.bytes.size() <= out.size()) {
                m_at += known.bytes.size();
                ++m_next;
                m_endsInPlace = 0;
                return true;
            }
        }
        leavePlace(out);
    }
    for (qsizetype k = m_next; k < m_next + 2 && k < m_last.size(); ++k) {
        Encoded& known = m_last[k];
        if (known.text.constData() == text.constData() && known.text.size() == text.size()) {
            out.append(known.bytes);
            known.at = m_at;
            known.endsAfter = 0;
            m_at += known.bytes.size();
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
    m_current.append({text, out.sliced(start), start, 0});
    m_at = out.size();
    return true;
}

void EncodedTexts::appendLineEnd(QByteArray& out) {
    if (m_inPlace) {
        // The last file had as many line ends after the text before: those are in place, and
        // the file is not read to know it.
        if (m_next > 0 && m_endsInPlace < std::as_const(m_last)[m_next - 1].endsAfter &&
            m_at + 2 <= out.size()) {
            ++m_endsInPlace;
            m_at += 2;
            return;
        }
        leavePlace(out);
    }
    out.append("\r\n", 2);
    m_at += 2;
    if (!m_current.isEmpty()) {
        ++m_current.last().endsAfter;
    } else if (m_keptTexts > 0) {
        ++m_last[m_keptTexts - 1].endsAfter;
    }
}

void EncodedTexts::endFile(QByteArray& out) {
    if (m_inPlace) {
        leavePlace(out); // what the last file had past this one's end goes
    }
    m_lastSize = out.size();
    // The texts left in place, then those written after them.
    m_last.resize(m_keptTexts);
    m_last.reserve(m_keptTexts + m_current.size());
    for (Encoded& encoded : m_current) {
        m_last.append(std::move(encoded));
    }
    m_current.clear();
}

std::optional<QByteArray> writeRecords(const EntryTables& tables, EncodedTexts* cache) {
    QByteArray out;
    if (!writeRecords(tables, out, cache)) {
        return std::nullopt;
    }
    return out;
}

bool writeRecords(const EntryTables& tables, QByteArray& out, EncodedTexts* cache,
                  bool outHoldsLast) {
    qsizetype size = 4 * tables.authorCount + 6 * tables.entryCount;
    for (int i = 1; i <= tables.authorCount; ++i) {
        size += tables.authors[i].size();
    }
    for (int i = 1; i <= tables.entryCount; ++i) {
        size += tables.headwords[i].size() + tables.descriptions[i].size();
    }
    if (cache) {
        cache->startFile(out, outHoldsLast, size);
    } else {
        out.resize(0);
        if (out.capacity() < size) {
            out.reserve(size + size / 8);
        }
    }
    const auto lineEnd = [&out, cache] {
        if (cache) {
            cache->appendLineEnd(out);
        } else {
            out.append("\r\n", 2);
        }
    };
    const auto append = [&](const QString& text) {
        const bool storable = cache ? cache->append(out, text) : appendCodePage(out, text);
        lineEnd();
        return storable;
    };
    for (int i = 1; i <= tables.authorCount; ++i) {
        if (!append(tables.authors[i])) {
            return false;
        }
        lineEnd();
    }
    for (int i = 1; i <= tables.entryCount; ++i) {
        if (!append(tables.headwords[i]) || !append(tables.descriptions[i])) {
            return false;
        }
        lineEnd();
    }
    if (cache) {
        cache->endFile(out);
    }
    return true;
}

} // namespace store
