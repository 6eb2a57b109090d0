// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QString>

#include <array>

namespace store {

// The whole database in memory. Slots are indexed from 1; slots above a count carry no
// meaning. The tables keep insertion order; only the lists on screen sort.
class EntryTables {
public:
    static constexpr int EntryCapacity = 1000;
    static constexpr int AuthorCapacity = 100;
    // The longest texts, in characters (a character is one byte in the file): a headword, as
    // the new-entry dialog lets it be typed, and a description or an author's name.
    static constexpr int HeadwordLength = 200;
    static constexpr int TextLength = 32766;
    // The largest database file these allow: every author and every entry at its longest,
    // each line with its CR LF.
    static constexpr qint64 LargestFileBytes =
        qint64(AuthorCapacity) * (TextLength + 2 + 2) +
        qint64(EntryCapacity) * (HeadwordLength + 2 + TextLength + 2 + 2);

    std::array<QString, EntryCapacity + 1> headwords; // slot 0 is never used
    std::array<QString, EntryCapacity + 1> descriptions;
    std::array<QString, AuthorCapacity + 1> authors;
    int entryCount = 0;
    int authorCount = 0;

    void clear();

    bool entriesFull() const { return entryCount >= EntryCapacity; }
    bool authorsFull() const { return authorCount >= AuthorCapacity; }

    // Both refuse, returning false, when the table is full.
    [[nodiscard]] bool appendEntry(const QString& name, const QString& text);
    [[nodiscard]] bool appendAuthor(const QString& name);

    // First slot whose text equals exactly (letter case counts, nothing trimmed), or 0.
    int findHeadword(const QString& name) const;
    int findAuthor(const QString& name) const;
    // First slot but except whose headword equals name once both are in lower case, or 0.
    int findHeadwordIgnoringCase(const QString& name, int except = 0) const;
    // How many headwords equal name once both are in lower case.
    int countHeadwordIgnoringCase(const QString& name) const;

    // Closes the gap: the later entries move one slot forward and the count drops by one.
    void removeEntry(int slot);
    // Opens a gap at slot (from 1 to the count plus one): the entries from there move one slot
    // back. Refuses, returning false, when the table is full or the slot is out of that range.
    [[nodiscard]] bool insertEntry(int slot, const QString& name, const QString& text);
    // Closes the gap in the authors likewise.
    void removeAuthor(int slot);

    bool operator==(const EntryTables& other) const;
};

// Whether text in lower case (QString::toLower) is lowered, without making that string.
bool sameInLowerCase(const QString& text, const QString& lowered);

} // namespace store
