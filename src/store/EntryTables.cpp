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

bool sameInLowerCase(const QString& text, const QString& lowered) {
    // Every character of the basic plane but one turns into one character of lower case, the
    // one QChar::toLower gives: compared as they go, with no string made. The dotted capital I
    // (two characters in lower case) and the other planes take QString::toLower's own way.
    const qsizetype size = text.size();
    const char16_t* at = QStringView(text).utf16();
    const auto special = [](char16_t c) { return c == u'\u0130' || QChar::isSurrogate(c); };
    if (size != lowered.size()) {
        for (qsizetype i = 0; i < size; ++i) {
            if (special(at[i])) {
                return text.toLower() == lowered;
            }
        }
        return false;
    }
    const char16_t* wanted = QStringView(lowered).utf16();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = at[i];
        if (special(c)) {
            return text.toLower() == lowered;
        }
        if (char16_t(QChar::toLower(char32_t(c))) != wanted[i]) {
            return false;
        }
    }
    return true;
}

int EntryTables::findHeadwordIgnoringCase(const QString& name, int except) const {
    const QString wanted = name.toLower();
    for (int i = 1; i <= entryCount; ++i) {
        if (i != except && sameInLowerCase(headwords[i], wanted)) {
            return i;
        }
    }
    return 0;
}

int EntryTables::countHeadwordIgnoringCase(const QString& name) const {
    const QString wanted = name.toLower();
    int count = 0;
    for (int i = 1; i <= entryCount; ++i) {
        count += sameInLowerCase(headwords[i], wanted) ? 1 : 0;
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
