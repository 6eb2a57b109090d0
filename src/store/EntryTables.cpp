// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/EntryTables.h"

#include <algorithm>

namespace store {

void EntryTables::clear() {
    std::fill(headwords.begin(), headwords.end(), QString());
    std::fill(descriptions.begin(), descriptions.end(), QString());
    std::fill(authors.begin(), authors.end(), QString());
    authorCount = 0;
    entryCount = 0;
}

bool EntryTables::appendEntry(const QString& name, const QString& text) {
    if (entriesFull()) {
        return false;
    }
    ++entryCount;
    headwords[entryCount] = name;
    descriptions[entryCount] = text;
    return true;
}

bool EntryTables::appendAuthor(const QString& name) {
    if (authorsFull()) {
        return false;
    }
    ++authorCount;
    authors[authorCount] = name;
    return true;
}

int EntryTables::findHeadword(const QString& name) const {
    for (int i = 1; i <= entryCount; ++i) {
        if (headwords[i] == name) {
            return i;
        }
    }
    return 0;
}

int EntryTables::findAuthor(const QString& name) const {
    for (int i = 1; i <= authorCount; ++i) {
        if (authors[i] == name) {
            return i;
        }
    }
    return 0;
}

namespace {

// Every character but one turns into as many characters of lower case: the dotted capital I
// (U+0130) into two, an i and a combining dot above (U+0307). A text of another length than
// lowered can only match when lowered has such a dot and the text is the shorter.
bool matchesLowered(const QString& text, const QString& lowered, bool loweredHasDot) {
    const qsizetype size = text.size();
    if (size != lowered.size()) {
        return loweredHasDot && size < lowered.size() && text.toLower() == lowered;
    }
    // Every character of the basic plane but that one turns into the one character
    // QChar::toLower gives: compared as they go, with no string made. The dotted capital I and
    // the other planes take QString::toLower's own way.
    const char16_t* at = QStringView(text).utf16();
    const char16_t* wanted = QStringView(lowered).utf16();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = at[i];
        if (c == u'\u0130' || QChar::isSurrogate(c)) {
            return text.toLower() == lowered;
        }
        if (char16_t(QChar::toLower(char32_t(c))) != wanted[i]) {
            return false;
        }
    }
    return true;
}

bool hasDotAbove(const QString& lowered) {
    return lowered.contains(QChar(u'\u0307'));
}

} // namespace

bool sameInLowerCase(const QString& text, const QString& lowered) {
    return matchesLowered(text, lowered, hasDotAbove(lowered));
}

int EntryTables::findHeadwordIgnoringCase(const QString& name, int except) const {
    const QString wanted = name.toLower();
    const bool dot = hasDotAbove(wanted);
    for (int i = 1; i <= entryCount; ++i) {
        if (i != except && matchesLowered(headwords[i], wanted, dot)) {
            return i;
        }
    }
    return 0;
}

int EntryTables::countHeadwordIgnoringCase(const QString& name) const {
    const QString wanted = name.toLower();
    const bool dot = hasDotAbove(wanted);
    int count = 0;
    for (int i = 1; i <= entryCount; ++i) {
        count += matchesLowered(headwords[i], wanted, dot) ? 1 : 0;
    }
    return count;
}

void EntryTables::removeEntry(int slot) {
    if (slot < 1 || slot > entryCount) {
        return;
    }
    for (int k = slot + 1; k <= entryCount; ++k) {
        headwords[k - 1] = headwords[k];
        descriptions[k - 1] = descriptions[k];
    }
    --entryCount;
}

bool EntryTables::insertEntry(int slot, const QString& name, const QString& text) {
    if (entriesFull() || slot < 1 || slot > entryCount + 1) {
        return false;
    }
    for (int k = entryCount; k >= slot; --k) {
        headwords[k + 1] = headwords[k];
        descriptions[k + 1] = descriptions[k];
    }
    headwords[slot] = name;
    descriptions[slot] = text;
    ++entryCount;
    return true;
}

void EntryTables::removeAuthor(int slot) {
    if (slot < 1 || slot > authorCount) {
        return;
    }
    for (int k = slot + 1; k <= authorCount; ++k) {
        authors[k - 1] = authors[k];
    }
    authors[authorCount].clear();
    --authorCount;
}

bool EntryTables::operator==(const EntryTables& other) const {
    if (entryCount != other.entryCount || authorCount != other.authorCount) {
        return false;
    }
    for (int i = 1; i <= entryCount; ++i) {
        if (headwords[i] != other.headwords[i] || descriptions[i] != other.descriptions[i]) {
            return false;
        }
    }
    for (int i = 1; i <= authorCount; ++i) {
        if (authors[i] != other.authors[i]) {
            return false;
        }
    }
    return true;
}

} // namespace store
