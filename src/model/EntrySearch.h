// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "model/EntryDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

#include <vector>

namespace model {

// An entry that a search found: its place in the database's order (from 1) and its headword.
struct SearchHit {
    int slot = 0;
    QString headword;
    bool operator==(const SearchHit&) const = default;
};

// A text to show for a hit, twice: as HTML, the entry's text escaped and each word the query
// matched in <b>; and plain, for screen readers.
struct MarkedText {
    QString html;
    QString plain;
    bool operator==(const MarkedText&) const = default;
};

// Finds the entries whose headword or description holds every word of a query as the
// beginning of one of its words, letter case and the letters' marks ignored: "wzgorzem zamk"
// finds "…pod Wzgórzem Zamkowym.". Words are the runs of letters and digits; everything else
// parts them.
//
// The entries are indexed once (setEntries) and each search then only looks the query's words
// up: the distinct words of all the entries, folded (lower case, marks off: "Łódź" is "lodz"),
// sorted, each with the entries it occurs in, so that the words a query word begins are one
// run of that list. The texts shown for a hit are made only for the hits asked about, which a
// list asks for the rows it shows.
class EntrySearch {
public:
    EntrySearch();

    // The entries in the database's order; slot i + 1 is entries[i].
    void setEntries(const QList<Entry>& entries);
    int count() const { return int(m_entries.size()); }

    // The hits in the order of the main list (the Polish order of the headwords, letter case
    // breaking ties, then the database's order). None for a query without a word.
    QList<SearchHit> find(const QString& query) const;

    // The headword of the entry in the slot, its words that the query matches marked.
    MarkedText headword(int slot, const QString& query) const;
    // About ExcerptLength characters of the entry's description around the first word the
    // query matches (from its start when only the headword matched), "…" where the
    // description is cut, each word the query matches marked.
    MarkedText excerpt(int slot, const QString& query) const;

    static constexpr int ExcerptLength = 80;
    // How much of the description before the first matching word the excerpt keeps.
    static constexpr int ExcerptLeadIn = 24;

    // The query's words, folded: lower case, without marks.
    static QStringList queryWords(const QString& query);

private:
    struct Span {
        qsizetype start;
        qsizetype length;
        qsizetype end() const { return start + length; }
    };
    struct Indexed {
        QString headword;
        QString description;
        // The texts folded character for character, so positions are the same in both.
        QString foldedHeadword;
        QString foldedDescription;
        std::vector<Span> headwordWords;
        std::vector<Span> descriptionWords;
    };

    const Indexed* entryAt(int slot) const;
    static MarkedText marked(const QString& text, const QString& folded,
                             const std::vector<Span>& words, qsizetype from, qsizetype to,
                             const QStringList& query);

    std::vector<Indexed> m_entries; // in slot order
    std::vector<int> m_slotOfRank;  // the slot of each entry in the list's order
    // The distinct words of all the entries, folded and sorted; they point into the entries'
    // folded texts. The entries word i occurs in, by their rank in the list's order, are
    // m_ranks from m_firstRank[i] to m_firstRank[i + 1].
    std::vector<QStringView> m_words;
    std::vector<uint32_t> m_firstRank;
    std::vector<int> m_ranks;
};

} // namespace model
