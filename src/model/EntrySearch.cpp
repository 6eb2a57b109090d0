// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/EntrySearch.h"

#include "model/PolishOrder.h"

#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <array>
#include <bit>
#include <memory_resource>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace model {
namespace {

// One character in lower case without its marks: "Ż" is "z", "ó" is "o". The marks come off
// by canonical decomposition; "ł" and "đ" have none and are mapped.
char16_t foldedSlowly(char16_t unit) {
    switch (unit) {
    case 0x0141: // Ł
    case 0x0142: // ł
        return u'l';
    case 0x0110: // Đ
    case 0x0111: // đ
        return u'd';
    default:
        break;
    }
    QChar c(unit);
    while (c.decompositionTag() == QChar::Canonical) {
        const QString parts = c.decomposition();
        if (parts.isEmpty() || parts.at(0) == c) {
            break;
        }
        c = parts.at(0);
    }
    return c.toLower().unicode();
}

// The Latin letters, where the entries' texts are, looked up; the rest worked out.
constexpr char16_t TableEnd = 0x0250;

struct Folding {
    std::array<char16_t, TableEnd> folded;
    std::array<bool, TableEnd> inWords; // a letter or a digit
};

const Folding& folding() {
    static const Folding table = [] {
        Folding t{};
        for (char16_t u = 0; u < TableEnd; ++u) {
            t.folded[u] = foldedSlowly(u);
            t.inWords[u] = QChar(u).isLetterOrNumber();
        }
        return t;
    }();
    return table;
}

// The text folded character for character: the same length, each position the same letter.
QString folded(const QString& text) {
    const Folding& table = folding();
    QString out(text.size(), Qt::Uninitialized);
    QChar* to = out.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        *to++ = QChar(u < TableEnd ? table.folded[u] : foldedSlowly(u));
    }
    return out;
}

bool isWordCharacter(const Folding& table, QChar c) {
    const char16_t u = c.unicode();
    return u < TableEnd ? table.inWords[u] : c.isLetterOrNumber();
}

template <typename Span> std::vector<Span> wordsOf(const QString& text) {
    std::vector<Span> words;
    const Folding& table = folding();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && !isWordCharacter(table, text.at(i))) {
            ++i;
        }
        const qsizetype start = i;
        while (i < n && isWordCharacter(table, text.at(i))) {
            ++i;
        }
        if (i > start) {
            words.push_back(Span{start, i - start});
        }
    }
    return words;
}

bool matches(QStringView word, const QStringList& query) {
    return std::any_of(query.begin(), query.end(),
                       [word](const QString& q) { return word.startsWith(q); });
}

bool onlySpaces(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// The code units themselves: compared and hashed inline, which the index does by the
// hundred thousand.
std::u16string_view units(QStringView text) {
    return {text.utf16(), size_t(text.size())};
}

uint64_t leadingUnits(QStringView word) {
    uint64_t key = 0;
    for (qsizetype i = 0; i < 4; ++i) {
        key = (key << 16) | (i < word.size() ? word.at(i).unicode() : 0u);
    }
    return key;
}

const QString Ellipsis = QStringLiteral("…");

} // namespace

EntrySearch::EntrySearch() = default;

QStringList EntrySearch::queryWords(const QString& query) {
    const QString text = folded(query.normalized(QString::NormalizationForm_C));
    QStringList words;
    for (const auto& span : wordsOf<Span>(text)) {
        words.append(text.mid(span.start, span.length));
    }
    return words;
}

void EntrySearch::setEntries(const QList<Entry>& entries) {
    m_entries.clear();
    m_entries.reserve(size_t(entries.size()));
    for (const Entry& entry : entries) {
        m_entries.push_back(Indexed{entry.headword, entry.description, folded(entry.headword),
                                    folded(entry.description), wordsOf<Span>(entry.headword),
                                    wordsOf<Span>(entry.description)});
    }

    // The main list's order: Polish, letter case breaking ties, equal headwords as they come.
    const PolishOrder polish;
    std::vector<QCollatorSortKey> keys;
    keys.reserve(m_entries.size());
    for (const Indexed& entry : m_entries) {
        keys.push_back(polish.key(entry.headword));
    }
    std::vector<int> order(m_entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
    });
    m_slotOfRank.resize(order.size());

    // Each distinct word once, numbered as first met, with the entries it occurs in, by rank.
    // The words point into the folded texts, which the entries keep.
    std::pmr::monotonic_buffer_resource arena;
    std::pmr::unordered_map<std::u16string_view, uint32_t> numbers(&arena);
    numbers.reserve(m_entries.size() * 16);
    std::vector<QStringView> met;
    std::vector<int> lastRank;                         // of each word, not to note it twice
    std::vector<std::pair<uint32_t, int>> occurrences; // word, rank
    occurrences.reserve(m_entries.size() * 64);
    for (size_t rank = 0; rank < order.size(); ++rank) {
        m_slotOfRank[rank] = order[rank] + 1;
        const Indexed& entry = m_entries[size_t(order[rank])];
        const auto note = [&](const QString& text, const std::vector<Span>& spans) {
            for (const Span& span : spans) {
                const QStringView word = QStringView(text).mid(span.start, span.length);
                const auto [found, added] = numbers.try_emplace(units(word), uint32_t(met.size()));
                if (added) {
                    met.push_back(word);
                    lastRank.push_back(-1);
                }
                if (lastRank[found->second] != int(rank)) {
                    lastRank[found->second] = int(rank);
                    occurrences.emplace_back(found->second, int(rank));
                }
            }
        };
        note(entry.foldedHeadword, entry.headwordWords);
        note(entry.foldedDescription, entry.descriptionWords);
    }

    // The words sorted, and their entries laid out one word after another in that order.
    // A word's first four code units in one number order the words as their texts do; the
    // rest is compared only where those are equal.
    std::vector<std::pair<uint64_t, uint32_t>> sorted(met.size());
    for (uint32_t i = 0; i < met.size(); ++i) {
        sorted[i] = {leadingUnits(met[i]), i};
    }
    std::sort(sorted.begin(), sorted.end(), [&met](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : units(met[a.second]) < units(met[b.second]);
    });
    std::vector<uint32_t> placeOf(met.size());
    m_words.resize(met.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
        placeOf[sorted[i].second] = uint32_t(i);
        m_words[i] = met[sorted[i].second];
    }
    m_firstRank.assign(met.size() + 1, 0);
    for (const auto& occurrence : occurrences) {
        ++m_firstRank[placeOf[occurrence.first] + 1];
    }
    std::partial_sum(m_firstRank.begin(), m_firstRank.end(), m_firstRank.begin());
    m_ranks.resize(occurrences.size());
    std::vector<uint32_t> next(m_firstRank.begin(), m_firstRank.end() - 1);
    for (const auto& occurrence : occurrences) {
        m_ranks[next[placeOf[occurrence.first]]++] = occurrence.second;
    }
}

QList<SearchHit> EntrySearch::find(const QString& query) const {
    QStringList words = queryWords(query);
    if (words.isEmpty() || m_entries.empty()) {
        return {};
    }
    // The longest words first: they usually leave the fewest entries.
    std::sort(words.begin(), words.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });

    // A bit for each entry, by its rank: those that every word so far has matched.
    const size_t count = m_entries.size();
    std::vector<uint64_t> every((count + 63) / 64, ~uint64_t(0));
    if (count % 64 != 0) {
        every.back() = (uint64_t(1) << (count % 64)) - 1;
    }
    std::vector<uint64_t> some(every.size());
    for (const QString& q : words) {
        std::fill(some.begin(), some.end(), 0);
        // The words that begin with q are one run of the sorted words, from the first not
        // less than q.
        const auto first = std::lower_bound(
            m_words.begin(), m_words.end(), QStringView(q),
            [](QStringView word, QStringView key) { return units(word) < units(key); });
        auto word = first;
        while (word != m_words.end() && word->startsWith(q)) {
            ++word;
        }
        // Their entries lie together too.
        const auto from = m_ranks.begin() + m_firstRank[size_t(first - m_words.begin())];
        const auto to = m_ranks.begin() + m_firstRank[size_t(word - m_words.begin())];
        for (auto rank = from; rank != to; ++rank) {
            some[size_t(*rank) / 64] |= uint64_t(1) << (*rank % 64);
        }
        bool any = false;
        for (size_t b = 0; b < every.size(); ++b) {
            every[b] &= some[b];
            any = any || every[b] != 0;
        }
        if (!any) {
            return {};
        }
    }

    QList<SearchHit> hits;
    for (size_t b = 0; b < every.size(); ++b) {
        for (uint64_t bits = every[b]; bits != 0; bits &= bits - 1) {
            const size_t rank = b * 64 + size_t(std::countr_zero(bits));
            const int slot = m_slotOfRank[rank];
            hits.append(SearchHit{slot, m_entries[size_t(slot - 1)].headword});
        }
    }
    return hits;
}

const EntrySearch::Indexed* EntrySearch::entryAt(int slot) const {
    if (slot < 1 || size_t(slot) > m_entries.size()) {
        return nullptr;
    }
    return &m_entries[size_t(slot - 1)];
}

// The text from `from` to `to`, escaped, each whole word in it that the query matches in <b>.
MarkedText EntrySearch::marked(const QString& text, const QString& foldedText,
                               const std::vector<Span>& words, qsizetype from, qsizetype to,
                               const QStringList& query) {
    MarkedText out;
    out.plain = text.mid(from, to - from);
    qsizetype done = from;
    for (const Span& span : words) {
        if (span.start < from) {
            continue;
        }
        if (span.end() > to) {
            break;
        }
        if (!matches(QStringView(foldedText).mid(span.start, span.length), query)) {
            continue;
        }
        out.html += text.mid(done, span.start - done).toHtmlEscaped();
        out.html += QStringLiteral("<b>") + text.mid(span.start, span.length).toHtmlEscaped() +
                    QStringLiteral("</b>");
        done = span.end();
    }
    out.html += text.mid(done, to - done).toHtmlEscaped();
    return out;
}

MarkedText EntrySearch::headword(int slot, const QString& query) const {
    const Indexed* entry = entryAt(slot);
    if (!entry) {
        return {};
    }
    return marked(entry->headword, entry->foldedHeadword, entry->headwordWords, 0,
                  entry->headword.size(), queryWords(query));
}

MarkedText EntrySearch::excerpt(int slot, const QString& query) const {
    const Indexed* entry = entryAt(slot);
    if (!entry) {
        return {};
    }
    const QStringList words = queryWords(query);
    const QString& text = entry->description;
    const qsizetype length = text.size();
    qsizetype from = 0;
    qsizetype to = length;
    if (length > ExcerptLength) {
        // The first word the query matches, and the piece around it.
        Span first{0, 0};
        for (const Span& span : entry->descriptionWords) {
            if (matches(QStringView(entry->foldedDescription).mid(span.start, span.length),
                        words)) {
                first = span;
                break;
            }
        }
        from = std::max<qsizetype>(0, first.start - ExcerptLeadIn);
        to = std::min<qsizetype>(length, from + ExcerptLength);
        if (to == length) {
            from = length - ExcerptLength;
        }
        to = std::max(to, first.end());
        // Whole words only at either end.
        for (const Span& span : entry->descriptionWords) {
            if (span.start < from && span.end() > from) {
                from = std::min(span.end(), first.start);
            }
            if (span.start < to && span.end() > to && span.start >= first.end()) {
                to = span.start;
            }
        }
        while (from < to && text.at(from).isSpace()) {
            ++from;
        }
        while (to > from && text.at(to - 1).isSpace()) {
            --to;
        }
    }
    MarkedText out =
        marked(text, entry->foldedDescription, entry->descriptionWords, from, to, words);
    if (!onlySpaces(QStringView(text).left(from))) {
        out.html.prepend(Ellipsis);
        out.plain.prepend(Ellipsis);
    }
    if (!onlySpaces(QStringView(text).mid(to))) {
        out.html.append(Ellipsis);
        out.plain.append(Ellipsis);
    }
    return out;
}

} // namespace model
