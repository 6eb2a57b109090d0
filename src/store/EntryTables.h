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
    static constexpr int PhraseCapacity = 1000;
    static constexpr int AuthorCapacity = 100;
    // The longest texts, in characters (a character is one byte in the file): a headword, as
    // the new-entry dialog lets it be typed, and a description or an author's name.
    static constexpr int HeadwordLength = 200;
    static constexpr int TextLength = 32766;
    // The largest database file these allow: every author and every entry at its longest,
    // each line with its CR LF.
    static constexpr qint64 LargestFileBytes =
        qint64(AuthorCapacity) * (TextLength + 2 + 2) +
        qint64(PhraseCapacity) * (HeadwordLength + 2 + TextLength + 2 + 2);

    std::array<QString, PhraseCapacity + 1> PhraseNames; // slot 0 is never used
    std::array<QString, PhraseCapacity + 1> PhraseTexts;
    std::array<QString, AuthorCapacity + 1> AuthorNames;
    int PhraseCount = 0;
    int AuthorCount = 0;

    void clear();

    bool phrasesFull() const { return PhraseCount >= PhraseCapacity; }
    bool authorsFull() const { return AuthorCount >= AuthorCapacity; }

    // Both refuse, returning false, when the table is full.
    [[nodiscard]] bool appendPhrase(const QString& name, const QString& text);
    [[nodiscard]] bool appendAuthor(const QString& name);

    // First slot whose text equals exactly (letter case counts, nothing trimmed), or 0.
    int findPhrase(const QString& name) const;
    int findAuthor(const QString& name) const;
    // First slot but except whose headword equals name once both are in lower case, or 0.
    int findPhraseIgnoringCase(const QString& name, int except = 0) const;

    // Closes the gap: the later entries move one slot forward and the count drops by one.
    void removePhrase(int slot);
    // Opens a gap at slot (from 1 to the count plus one): the entries from there move one slot
    // back. Refuses, returning false, when the table is full or the slot is out of that range.
    [[nodiscard]] bool insertPhrase(int slot, const QString& name, const QString& text);
    // Closes the gap in the authors likewise.
    void removeAuthor(int slot);

    bool operator==(const EntryTables& other) const;
};

} // namespace store
