// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "model/EntryDatabase.h"
#include "model/PolishOrder.h"
#include "model/WordForms.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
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

// A word of a text: where it starts and how many characters it has.
struct WordSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype end() const { return start + length; }
    bool operator==(const WordSpan&) const = default;
};

// Finds the entries whose headword or description holds every word of a query as the
// beginning of one of its words, letter case ignored: "wzgorzem zamk" finds "…pod Wzgórzem
// Zamkowym.". A letter typed without its marks stands for itself with any marks or none
// ("gora" finds "góra" and "gorąca"); a letter typed with them, for that letter only ("góra"
// finds "górach", not "gorąca"). Letters are folded as the type-ahead folds them
// (withoutMarks). Words are the runs of letters and digits; everything else parts them.
//
// With the Polish dictionary (WordForms), a query word also matches the words that are forms
// of the same dictionary word: "Wiśle" finds "Wisła" and "…nad Wisłą…", "Polska" finds "…w
// Polsce…". Word beginnings match as before.
//
// Each entry's description is indexed on its own: its distinct words, by where they start in
// the text (which the index shares with the database rather than copying), sorted by their
// folded letters, so that the words a query word begins are one run found by halving. The
// index follows the entries: setEntries indexes again only the descriptions it has not
// indexed, wherever in the order they now stand. The texts shown for a hit are made only for
// the hits asked about, which a list asks for the rows it shows.
class EntrySearch {
public:
    // forms: where the words' dictionary forms come from; none, or one without a dictionary,
    // matches by word beginnings alone. It must outlive the search.
    explicit EntrySearch(const WordForms* forms = nullptr);
    ~EntrySearch();
    EntrySearch(EntrySearch&&);
    EntrySearch& operator=(EntrySearch&&);

    // The entries in the database's order; slot i + 1 is entries[i]. An entry whose
    // description is one the index holds keeps that description's words.
    void setEntries(const QList<Entry>& entries);
    int count() const { return int(m_entries.size()); }
    // How many descriptions the last setEntries indexed anew.
    int lastIndexed() const { return m_lastIndexed; }
    // The memory the index takes beside the texts, in bytes.
    size_t indexBytes() const;

    // The hits: first those whose headword begins with the first word typed and holds all
    // the others, then those whose headword holds every word, then the rest; within each, in
    // the order of the main list (the Polish order of the headwords, letter case breaking
    // ties, then the database's order). None for a query without a word.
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
    // The words of a text that a query matches, in the text's order.
    static QList<WordSpan> matchingWords(const QString& text, const QString& query,
                                         const WordForms* forms = nullptr);
    // The words of a text, in its order.
    static QList<WordSpan> words(const QString& text);

private:
    struct Indexed {
        QString headword;
        QString description;
        PolishOrder::Key key;
        // Where each distinct word of the description starts (a word ends where its letters
        // and digits do), once for each spelling in lower case, sorted by the folded letters
        // and then by that spelling.
        std::vector<uint32_t> words;
        // The dictionary forms of the description's words, of the headword's and of the
        // headword's first word, as numbers of m_stemIds, sorted.
        std::vector<uint32_t> stems;
        std::vector<uint32_t> headwordStems;
        std::vector<uint32_t> firstWordStems;
    };
    // A word of a query: in lower case, and folded.
    struct QueryWord {
        QString lower;
        QString folded;
        bool marked = false;         // some letter has marks, which a match must have too
        QStringList forms;           // its dictionary forms
        std::vector<uint32_t> stems; // those of them some indexed word has, sorted
    };

    const Indexed* entryAt(int slot) const;
    static std::vector<QueryWord> parsed(const QString& query, const WordForms* forms);
    static MarkedText marked(const QString& text, const std::vector<WordSpan>& words,
                             qsizetype from, qsizetype to, const std::vector<QueryWord>& query,
                             const WordForms* forms);
    bool hasForms() const;
    std::vector<uint32_t> stemIdsOf(const QString& text, const std::vector<uint32_t>& starts);
    void indexHeadwordForms(Indexed& entry);

    const WordForms* m_forms;
    QHash<QString, uint32_t> m_stemIds; // each dictionary form an indexed word has
    PolishOrder m_order;
    std::vector<Indexed> m_entries; // in slot order
    std::vector<int> m_slotOfRank;  // the slot of each entry in the list's order
    int m_lastIndexed = 0;
};

} // namespace model
