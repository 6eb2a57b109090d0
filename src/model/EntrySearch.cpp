// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/EntrySearch.h"

#include "model/HeadwordMatcher.h"

#include <QMultiHash>

#include <algorithm>
#include <array>
#include <atomic>
#include <numeric>
#include <optional>
#include <thread>
#include <unordered_map>

namespace model {
namespace {

// The Latin letters, where the entries' texts are, looked up; the rest worked out.
constexpr char16_t TableEnd = 0x0250;

struct Letters {
    std::array<char16_t, TableEnd> folded;
    std::array<char16_t, TableEnd> lower;
    std::array<bool, TableEnd> inWords; // a letter or a digit
};

const Letters& letters() {
    static const Letters table = [] {
        Letters t{};
        for (char16_t u = 0; u < TableEnd; ++u) {
            t.folded[u] = withoutMarks(u);
            t.lower[u] = QChar(u).toLower().unicode();
            t.inWords[u] = QChar(u).isLetterOrNumber();
        }
        return t;
    }();
    return table;
}

char16_t foldedUnit(const Letters& t, char16_t u) {
    return u < TableEnd ? t.folded[u] : withoutMarks(u);
}

char16_t lowerUnit(const Letters& t, char16_t u) {
    return u < TableEnd ? t.lower[u] : QChar(u).toLower().unicode();
}

bool inWord(const Letters& t, char16_t u) {
    return u < TableEnd ? t.inWords[u] : QChar(u).isLetterOrNumber();
}

// A text's characters as code units, for the loops below.
struct Units {
    explicit Units(const QString& text)
        : data(reinterpret_cast<const char16_t*>(text.utf16()))
        , size(text.size()) {}
    const char16_t* data;
    qsizetype size;
    bool inWordAt(const Letters& t, qsizetype i) const { return i < size && inWord(t, data[i]); }
};

std::vector<WordSpan> wordsOf(const QString& text) {
    const Letters& t = letters();
    const Units units(text);
    std::vector<WordSpan> words;
    qsizetype i = 0;
    while (i < units.size) {
        while (i < units.size && !inWord(t, units.data[i])) {
            ++i;
        }
        const qsizetype start = i;
        while (units.inWordAt(t, i)) {
            ++i;
        }
        if (i > start) {
            words.push_back(WordSpan{start, i - start});
        }
    }
    return words;
}

// The word at `start` against a folded query word: below 0 when it sorts before every word
// that begins with it, 0 when it begins with it, above 0 when it sorts after them.
int comparedTo(const Letters& t, const Units& text, qsizetype start, QStringView folded) {
    for (qsizetype i = 0; i < folded.size(); ++i) {
        if (!text.inWordAt(t, start + i)) {
            return -1;
        }
        const char16_t c = foldedUnit(t, text.data[start + i]);
        const char16_t q = folded.at(i).unicode();
        if (c != q) {
            return c < q ? -1 : 1;
        }
    }
    return 0;
}

// Whether the word at `start` begins with the folded query word keeps the letters the query
// has marks on.
bool hasTheMarks(const Letters& t, const Units& text, qsizetype start, const QString& lower,
                 const QString& folded) {
    for (qsizetype i = 0; i < lower.size(); ++i) {
        if (lower.at(i) != folded.at(i) && lowerUnit(t, text.data[start + i]) != lower.at(i)) {
            return false;
        }
    }
    return true;
}

// The order of a description's words: by their folded letters, a word before those it
// begins, then by their spelling in lower case. Equal in both is the same word.
struct WordOrder {
    const Letters& t;
    const Units& text;

    // Below, at or above 0.
    int compare(uint32_t a, uint32_t b) const {
        int spelling = 0;
        for (qsizetype i = 0;; ++i) {
            const bool aEnds = !text.inWordAt(t, a + i);
            const bool bEnds = !text.inWordAt(t, b + i);
            if (aEnds || bEnds) {
                return aEnds && bEnds ? spelling : aEnds ? -1 : 1;
            }
            const char16_t ua = text.data[a + i];
            const char16_t ub = text.data[b + i];
            if (ua == ub) {
                continue;
            }
            const char16_t fa = foldedUnit(t, ua);
            const char16_t fb = foldedUnit(t, ub);
            if (fa != fb) {
                return fa < fb ? -1 : 1;
            }
            if (spelling == 0) {
                const char16_t la = lowerUnit(t, ua);
                const char16_t lb = lowerUnit(t, ub);
                spelling = la == lb ? 0 : la < lb ? -1 : 1;
            }
        }
    }
};

// The distinct words of a description, sorted (see Indexed::words).
std::vector<uint32_t> indexedWords(const QString& text) {
    const Letters& t = letters();
    const Units units(text);
    // A word's first four folded letters in one number order the words as their letters do;
    // the rest is compared only where those are equal.
    std::vector<std::pair<uint64_t, uint32_t>> found;
    found.reserve(size_t(units.size / 6));
    qsizetype i = 0;
    while (i < units.size) {
        while (i < units.size && !inWord(t, units.data[i])) {
            ++i;
        }
        if (i == units.size) {
            break;
        }
        const qsizetype start = i;
        uint64_t key = 0;
        for (int k = 0; k < 4; ++k) {
            key <<= 16;
            if (units.inWordAt(t, i)) {
                key |= foldedUnit(t, units.data[i]);
                ++i;
            }
        }
        while (units.inWordAt(t, i)) {
            ++i;
        }
        found.emplace_back(key, uint32_t(start));
    }
    const WordOrder order{t, units};
    std::sort(found.begin(), found.end(), [&order](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : order.compare(a.second, b.second) < 0;
    });
    size_t distinct = 0;
    for (size_t k = 0; k < found.size(); ++k) {
        if (k == 0 || found[k].first != found[k - 1].first ||
            order.compare(found[k - 1].second, found[k].second) != 0) {
            found[distinct++] = found[k];
        }
    }
    std::vector<uint32_t> words(distinct);
    for (size_t k = 0; k < distinct; ++k) {
        words[k] = found[k].second;
    }
    return words;
}

bool sameText(const QString& a, const QString& b) {
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// Runs work(i) for every i below count, on several threads when there is enough of it.
template <typename Work> void inParallel(size_t count, size_t perThread, const Work& work) {
    const size_t threads = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 8,
                                             std::max<size_t>(1, count / perThread)});
    std::atomic<size_t> next{0};
    const auto run = [&] {
        for (size_t i = next++; i < count; i = next++) {
            work(i);
        }
    };
    std::vector<std::thread> helpers;
    for (size_t h = 1; h < threads; ++h) {
        helpers.emplace_back(run);
    }
    run();
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

const QString Ellipsis = QStringLiteral("…");

} // namespace

EntrySearch::EntrySearch(const WordForms* forms)
    : m_forms(forms) {}
EntrySearch::~EntrySearch() = default;
EntrySearch::EntrySearch(EntrySearch&&) = default;
EntrySearch& EntrySearch::operator=(EntrySearch&&) = default;

std::vector<EntrySearch::QueryWord> EntrySearch::parsed(const QString& query,
                                                        const WordForms* forms) {
    const Letters& t = letters();
    const QString text = query.normalized(QString::NormalizationForm_C);
    std::vector<QueryWord> words;
    for (const WordSpan& span : wordsOf(text)) {
        QueryWord word;
        word.lower.resize(span.length);
        word.folded.resize(span.length);
        for (qsizetype i = 0; i < span.length; ++i) {
            const char16_t u = text.at(span.start + i).unicode();
            word.lower[i] = QChar(lowerUnit(t, u));
            word.folded[i] = QChar(foldedUnit(t, u));
        }
        word.marked = word.lower != word.folded;
        if (forms) {
            word.forms = forms->stems(text.mid(span.start, span.length));
        }
        words.push_back(std::move(word));
    }
    return words;
}

QStringList EntrySearch::queryWords(const QString& query) {
    QStringList out;
    for (const QueryWord& word : parsed(query, nullptr)) {
        out.append(word.folded);
    }
    return out;
}

namespace {

bool begins(const Letters& t, const Units& text, qsizetype start, const QString& lower,
            const QString& folded, bool marked) {
    return comparedTo(t, text, start, folded) == 0 &&
           (!marked || hasTheMarks(t, text, start, lower, folded));
}

bool shareOne(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (*i == *j) {
            return true;
        }
        *i < *j ? ++i : ++j;
    }
    return false;
}

QString wordAt(const Letters& t, const Units& text, qsizetype start) {
    qsizetype end = start;
    while (text.inWordAt(t, end)) {
        ++end;
    }
    return QString(reinterpret_cast<const QChar*>(text.data + start), end - start);
}

void sortedUnique(std::vector<uint32_t>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

} // namespace

bool EntrySearch::hasForms() const {
    return m_forms && m_forms->available();
}

// The numbers of the dictionary forms of the words that start there, sorted.
std::vector<uint32_t> EntrySearch::stemIdsOf(const QString& text,
                                             const std::vector<uint32_t>& starts) {
    const Letters& t = letters();
    const Units units(text);
    std::vector<uint32_t> ids;
    for (const uint32_t start : starts) {
        for (const QString& stem : m_forms->stems(wordAt(t, units, start))) {
            auto it = m_stemIds.constFind(stem);
            if (it == m_stemIds.constEnd()) {
                it = m_stemIds.insert(stem, uint32_t(m_stemIds.size()));
            }
            ids.push_back(*it);
        }
    }
    sortedUnique(ids);
    return ids;
}

void EntrySearch::indexHeadwordForms(Indexed& entry) {
    entry.headwordStems.clear();
    entry.firstWordStems.clear();
    if (!hasForms()) {
        return;
    }
    std::vector<uint32_t> starts;
    for (const WordSpan& span : wordsOf(entry.headword)) {
        starts.push_back(uint32_t(span.start));
    }
    entry.headwordStems = stemIdsOf(entry.headword, starts);
    if (!starts.empty()) {
        entry.firstWordStems = stemIdsOf(entry.headword, {starts.front()});
    }
}

void EntrySearch::setEntries(const QList<Entry>& entries) {
    std::vector<Indexed> old = std::move(m_entries);
    m_entries.clear();
    m_entries.reserve(size_t(entries.size()));
    std::vector<bool> taken(old.size(), false);

    // An entry keeps the words of an equal description the index holds: found in the same
    // slot, else by where its characters are (the database's tables share them while a
    // description is unchanged, wherever it moves), else by the text itself.
    std::unordered_multimap<const QChar*, size_t> byData;
    byData.reserve(old.size());
    for (size_t o = 0; o < old.size(); ++o) {
        byData.emplace(old[o].description.constData(), o);
    }
    std::optional<QMultiHash<QString, size_t>> byText;
    const auto equalFree = [&](const QString& description, size_t o) {
        return !taken[o] && sameText(old[o].description, description);
    };
    const auto heldFor = [&](size_t slot, const QString& description) -> std::optional<size_t> {
        if (slot < old.size() && equalFree(description, slot)) {
            return slot;
        }
        for (auto [it, end] = byData.equal_range(description.constData()); it != end; ++it) {
            if (equalFree(description, it->second)) {
                return it->second;
            }
        }
        if (!byText) {
            byText.emplace();
            for (size_t o = 0; o < old.size(); ++o) {
                if (!taken[o]) {
                    byText->insert(old[o].description, o);
                }
            }
        }
        for (auto it = byText->constFind(description);
             it != byText->constEnd() && it.key() == description; ++it) {
            if (equalFree(description, it.value())) {
                return it.value();
            }
        }
        return std::nullopt;
    };

    std::vector<size_t> fresh;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        if (const std::optional<size_t> o = heldFor(size_t(i), entry.description)) {
            taken[*o] = true;
            Indexed& kept = old[*o];
            const bool renamed = kept.headword != entry.headword;
            if (renamed) {
                kept.key = m_order.key(entry.headword);
            }
            kept.headword = entry.headword;
            if (renamed) {
                indexHeadwordForms(kept);
            }
            kept.description = entry.description;
            m_entries.push_back(std::move(kept));
        } else {
            fresh.push_back(size_t(i));
            m_entries.push_back(Indexed{
                entry.headword, entry.description, m_order.key(entry.headword), {}, {}, {}, {}});
        }
    }
    old.clear();
    inParallel(fresh.size(), 32, [this, &fresh](size_t k) {
        Indexed& entry = m_entries[fresh[k]];
        entry.words = indexedWords(entry.description);
    });
    m_lastIndexed = int(fresh.size());
    if (hasForms()) {
        // One after another: the forms come from one dictionary, which takes one word at a
        // time, and each word is looked up there once.
        for (const size_t slot : fresh) {
            Indexed& entry = m_entries[slot];
            entry.stems = stemIdsOf(entry.description, entry.words);
            indexHeadwordForms(entry);
        }
    }

    // The main list's order: Polish, letter case breaking ties, equal headwords as they come.
    std::vector<int> order(m_entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return m_entries[size_t(a)].key.compare(m_entries[size_t(b)].key) < 0;
    });
    m_slotOfRank.resize(order.size());
    for (size_t rank = 0; rank < order.size(); ++rank) {
        m_slotOfRank[rank] = order[rank] + 1;
    }
}

size_t EntrySearch::indexBytes() const {
    size_t bytes = m_entries.capacity() * sizeof(Indexed) + m_slotOfRank.capacity() * sizeof(int);
    for (const Indexed& entry : m_entries) {
        bytes += (entry.words.capacity() + entry.stems.capacity() + entry.headwordStems.capacity() +
                  entry.firstWordStems.capacity()) *
                 sizeof(uint32_t);
    }
    for (auto it = m_stemIds.constBegin(); it != m_stemIds.constEnd(); ++it) {
        bytes += sizeof(uint32_t) + size_t(it.key().size()) * sizeof(QChar);
    }
    return bytes;
}

QList<SearchHit> EntrySearch::find(const QString& query) const {
    std::vector<QueryWord> words = parsed(query, hasForms() ? m_forms : nullptr);
    for (QueryWord& word : words) {
        for (const QString& form : word.forms) {
            const auto id = m_stemIds.constFind(form);
            if (id != m_stemIds.constEnd()) {
                word.stems.push_back(*id);
            }
        }
        sortedUnique(word.stems);
    }
    if (words.empty() || m_entries.empty()) {
        return {};
    }
    // The longest words first: they usually leave an entry soonest.
    std::vector<const QueryWord*> longestFirst;
    for (const QueryWord& word : words) {
        longestFirst.push_back(&word);
    }
    std::stable_sort(
        longestFirst.begin(), longestFirst.end(),
        [](const QueryWord* a, const QueryWord* b) { return a->folded.size() > b->folded.size(); });

    const Letters& t = letters();
    const auto inDescription = [&t](const Indexed& entry, const QueryWord& q) {
        if (shareOne(entry.stems, q.stems)) {
            return true;
        }
        const Units text(entry.description);
        // The words that begin with q are one run of the sorted words.
        auto word =
            std::partition_point(entry.words.begin(), entry.words.end(), [&](uint32_t start) {
                return comparedTo(t, text, start, q.folded) < 0;
            });
        for (; word != entry.words.end() && comparedTo(t, text, *word, q.folded) == 0; ++word) {
            if (!q.marked || hasTheMarks(t, text, *word, q.lower, q.folded)) {
                return true;
            }
        }
        return false;
    };

    QList<SearchHit> beginning;
    QList<SearchHit> inHeadword;
    QList<SearchHit> elsewhere;
    std::vector<WordSpan> headwordWords;
    for (const int slot : m_slotOfRank) {
        const Indexed& entry = m_entries[size_t(slot - 1)];
        headwordWords = wordsOf(entry.headword);
        const Units headword(entry.headword);
        const auto inTheHeadword = [&](const QueryWord& q) {
            return shareOne(entry.headwordStems, q.stems) ||
                   std::any_of(
                       headwordWords.begin(), headwordWords.end(), [&](const WordSpan& span) {
                           return begins(t, headword, span.start, q.lower, q.folded, q.marked);
                       });
        };
        bool all = true;
        bool allInHeadword = true;
        for (const QueryWord* q : longestFirst) {
            if (inTheHeadword(*q)) {
                continue;
            }
            allInHeadword = false;
            if (!inDescription(entry, *q)) {
                all = false;
                break;
            }
        }
        if (!all) {
            continue;
        }
        const QueryWord& first = words.front();
        QList<SearchHit>& tier =
            !allInHeadword ? elsewhere
            : !headwordWords.empty() && (shareOne(entry.firstWordStems, first.stems) ||
                                         begins(t, headword, headwordWords.front().start,
                                                first.lower, first.folded, first.marked))
                ? beginning
                : inHeadword;
        tier.append(SearchHit{slot, entry.headword});
    }
    beginning.append(inHeadword);
    beginning.append(elsewhere);
    return beginning;
}

const EntrySearch::Indexed* EntrySearch::entryAt(int slot) const {
    if (slot < 1 || size_t(slot) > m_entries.size()) {
        return nullptr;
    }
    return &m_entries[size_t(slot - 1)];
}

namespace {

bool matchesAny(const Units& text, const WordSpan& word, const auto& query,
                const WordForms* forms) {
    const Letters& t = letters();
    if (std::any_of(query.begin(), query.end(), [&](const auto& q) {
            return begins(t, text, word.start, q.lower, q.folded, q.marked);
        })) {
        return true;
    }
    if (!forms ||
        std::all_of(query.begin(), query.end(), [](const auto& q) { return q.forms.isEmpty(); })) {
        return false;
    }
    const QStringList own = forms->stems(wordAt(t, text, word.start));
    return std::any_of(query.begin(), query.end(), [&](const auto& q) {
        return std::any_of(own.begin(), own.end(),
                           [&](const QString& stem) { return q.forms.contains(stem); });
    });
}

bool onlySpaces(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

QList<WordSpan> EntrySearch::words(const QString& text) {
    const std::vector<WordSpan> found = wordsOf(text);
    return QList<WordSpan>(found.begin(), found.end());
}

QList<WordSpan> EntrySearch::matchingWords(const QString& text, const QString& query,
                                           const WordForms* forms) {
    const std::vector<QueryWord> words = parsed(query, forms);
    QList<WordSpan> out;
    if (words.empty()) {
        return out;
    }
    const Units units(text);
    for (const WordSpan& span : wordsOf(text)) {
        if (matchesAny(units, span, words, forms)) {
            out.append(span);
        }
    }
    return out;
}

// The text from `from` to `to`, escaped, each whole word in it that the query matches in <b>.
MarkedText EntrySearch::marked(const QString& text, const std::vector<WordSpan>& words,
                               qsizetype from, qsizetype to, const std::vector<QueryWord>& query,
                               const WordForms* forms) {
    const Units units(text);
    MarkedText out;
    out.plain = text.mid(from, to - from);
    qsizetype done = from;
    for (const WordSpan& span : words) {
        if (span.start < from) {
            continue;
        }
        if (span.end() > to) {
            break;
        }
        if (!matchesAny(units, span, query, forms)) {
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
    const WordForms* forms = hasForms() ? m_forms : nullptr;
    return marked(entry->headword, wordsOf(entry->headword), 0, entry->headword.size(),
                  parsed(query, forms), forms);
}

MarkedText EntrySearch::excerpt(int slot, const QString& query) const {
    const Indexed* entry = entryAt(slot);
    if (!entry) {
        return {};
    }
    const WordForms* forms = hasForms() ? m_forms : nullptr;
    const std::vector<QueryWord> words = parsed(query, forms);
    const QString& text = entry->description;
    const Units units(text);
    const std::vector<WordSpan> spans = wordsOf(text);
    const qsizetype length = text.size();
    qsizetype from = 0;
    qsizetype to = length;
    if (length > ExcerptLength) {
        // The first word the query matches, and the piece around it.
        WordSpan first;
        for (const WordSpan& span : spans) {
            if (matchesAny(units, span, words, forms)) {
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
        for (const WordSpan& span : spans) {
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
    MarkedText out = marked(text, spans, from, to, words, forms);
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
