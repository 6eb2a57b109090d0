// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "store/EntryTables.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace store {

// One record of the plain record file: an author (name, empty line) or an entry
// (headword, description, empty line).
struct Record {
    enum class Kind { Author, Entry };
    Kind kind;
    QString name; // the author's name or the headword
    QString text; // the description; empty for an author
    int line;     // 1-based line of the record's first line
};

struct RecordList {
    QList<Record> records;
    int authors = 0;
    int entries = 0;
    // The line of a record's first line when the file ends right after it (0: no such end).
    int truncatedAt = 0;
    // Closing lines of entries that were not empty; the reader drops them like empty ones.
    QList<int> nonEmptyClosingLines;
    // The first text longer than the database holds (EntryTables::HeadwordLength, TextLength):
    // its line (0: none), what it is, and its length. Only a file the program did not write
    // can hold one; the reader takes nothing after it.
    enum class Text { Line, Headword, Description };
    int overLongAt = 0;
    Text overLong = Text::Line;
    qsizetype overLongLength = 0;
};

// Reads records by their second line: empty means an author, anything else (a blank too) an
// entry. An entry's closing line is optional at the end of the file. Authors and entries may
// come in any order.
[[nodiscard]] RecordList readRecords(const QList<QByteArray>& plainLines);

// The same, fed one plain line at a time, for a file that is read as it goes.
class RecordReader {
public:
    // Takes the next line; returns the record that this line completes, if it completes one.
    // The closing line of an entry comes after its record.
    const Record* addLine(const QByteArray& plainLine);
    // The end of the file; a record left with its first line only is noted as cut off.
    RecordList& finish();
    const RecordList& soFar() const { return m_result; }
    bool overLong() const { return m_result.overLongAt > 0; }

private:
    enum class Expect { First, Second, Closing };
    void noteOverLong(int line, RecordList::Text text, qsizetype length);
    RecordList m_result;
    Expect m_expect = Expect::First;
    QByteArray m_first;
    int m_line = 0;
    int m_firstLine = 0;
};

// The code-page bytes of every text of the last file written, in the file's order, so that the
// next file converts only what changed. A text that is still the very same string takes its
// bytes from here: the cache shares the string, so it cannot have been changed in place.
// A text removed in between shifts the rest by one, which the look-up follows.
class EncodedTexts {
public:
    // inPlace: out still holds the very file this cache last made (endFile), byte for byte;
    // the texts that stand where they stood then are left in place instead of copied again.
    void startFile(QByteArray& out, bool inPlace, qsizetype size);
    // Appends the bytes of text to out; false when a character has none.
    [[nodiscard]] bool append(QByteArray& out, const QString& text);
    // Appends a line's CR LF.
    void appendLineEnd(QByteArray& out);
    // The file is whole: its texts are what the next file is compared with.
    void endFile(QByteArray& out);
    // How many of the first bytes of the file just made are those of the file made before it
    // (0 when it was not made in place).
    qsizetype keptBytes() const { return m_kept; }

private:
    struct Encoded {
        QString text;
        QByteArray bytes;
        qsizetype at = 0;  // where the bytes stand in the file
        int endsAfter = 0; // the line ends right after them there
    };
    // Ends the part left in place: from here on, out is written.
    void leavePlace(QByteArray& out);
    QList<Encoded> m_last;
    QList<Encoded> m_current; // the texts written after those left in place
    qsizetype m_next = 0;
    bool m_inPlace = false;
    qsizetype m_at = 0;        // how much of the file is made, in place or in out
    qsizetype m_size = 0;      // the room the file needs
    qsizetype m_lastSize = -1; // the size of the file last made
    qsizetype m_kept = 0;      // bytes left in place
    qsizetype m_keptTexts = 0; // texts left in place: the first of m_last
    int m_endsInPlace = 0;     // line ends in place since the last text left in place
};

// The writer's layout, as a whole file: all authors in table order, then all entries in table
// order, every line ended by CR LF. Nothing when a text has no bytes in the code page.
[[nodiscard]] std::optional<QByteArray> writeRecords(const EntryTables& tables,
                                                     EncodedTexts* cache = nullptr);
// The same into out, which keeps the room it has (a save after a save makes no new buffer);
// false when a text has no bytes in the code page, and out is then no file. outHoldsLast: out
// holds the file cache last made, untouched since (see EncodedTexts::startFile).
[[nodiscard]] bool writeRecords(const EntryTables& tables, QByteArray& out, EncodedTexts* cache,
                                bool outHoldsLast = false);

} // namespace store
