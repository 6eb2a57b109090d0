// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/EntryTables.h"

#include <algorithm>

namespace store {

// Empties the strings as well as the counts, so the tables keep no reference to the old texts.
// Going from begin to end takes in slot 0, which does no harm.
void EntryTables::clear() {
    std::fill(PhraseNames.begin(), PhraseNames.end(), QString());
    std::fill(PhraseTexts.begin(), PhraseTexts.end(), QString());
    std::fill(AuthorNames.begin(), AuthorNames.end(), QString());
    AuthorCount = 0;
    PhraseCount = 0;
}

bool EntryTables::appendPhrase(const QString& name, const QString& text) {
    if (phrasesFull()) {
        return false;
    }
    // Raising the count first gives the slot to fill: from 0 the first entry goes to slot 1, and
    // from 999 the last goes to 1000, the highest index of the arrays.
    ++PhraseCount;
    PhraseNames[PhraseCount] = name;
    PhraseTexts[PhraseCount] = text;
    return true;
}

bool EntryTables::appendAuthor(const QString& name) {
    if (authorsFull()) {
        return false;
    }
    ++AuthorCount;
    AuthorNames[AuthorCount] = name;
    return true;
}

// Stops at the count, so text left in a higher slot is never found. Of equal names the lowest slot
// wins, and 0 can mean "not found" because no entry is ever stored there.
int EntryTables::findPhrase(const QString& name) const {
    for (int i = 1; i <= PhraseCount; ++i) {
        if (PhraseNames[i] == name) {
            return i;
        }
    }
    return 0;
}

int EntryTables::findAuthor(const QString& name) const {
    for (int i = 1; i <= AuthorCount; ++i) {
        if (AuthorNames[i] == name) {
            return i;
        }
    }
    return 0;
}

// Skipping except lets an entry be checked against the others without matching itself. The default
// 0 skips nothing, as the search begins at slot 1.
int EntryTables::findPhraseIgnoringCase(const QString& name, int except) const {
    const QString wanted = name.toLower();
    for (int i = 1; i <= PhraseCount; ++i) {
        if (i != except && PhraseNames[i].toLower() == wanted) {
            return i;
        }
    }
    return 0;
}

void EntryTables::removePhrase(int slot) {
    if (slot < 1 || slot > PhraseCount) {
        return;
    }
    // Must run upwards, so that each slot is copied before it is overwritten: removing slot 2 of 4
    // copies 3 to 2, then 4 to 3.
    for (int k = slot + 1; k <= PhraseCount; ++k) {
        PhraseNames[k - 1] = PhraseNames[k];
        PhraseTexts[k - 1] = PhraseTexts[k];
    }
    --PhraseCount;
}

bool EntryTables::insertPhrase(int slot, const QString& name, const QString& text) {
    if (phrasesFull() || slot < 1 || slot > PhraseCount + 1) {
        return false;
    }
    // Must run downwards, or the entry at slot would be copied over all the later ones. Inserting
    // at 2 among 3 entries copies 3 to 4, then 2 to 3; at the count plus one nothing moves.
    for (int k = PhraseCount; k >= slot; --k) {
        PhraseNames[k + 1] = PhraseNames[k];
        PhraseTexts[k + 1] = PhraseTexts[k];
    }
    PhraseNames[slot] = name;
    PhraseTexts[slot] = text;
    ++PhraseCount;
    return true;
}

void EntryTables::removeAuthor(int slot) {
    if (slot < 1 || slot > AuthorCount) {
        return;
    }
    for (int k = slot + 1; k <= AuthorCount; ++k) {
        AuthorNames[k - 1] = AuthorNames[k];
    }
    // After the shift the last name stands in two slots, or is itself the one removed, so its old
    // slot is emptied.
    AuthorNames[AuthorCount].clear();
    --AuthorCount;
}

// Order counts: the same entries in other slots compare as different. Slots above the counts are
// left out, since what they hold depends on earlier edits.
bool EntryTables::operator==(const EntryTables& other) const {
    if (PhraseCount != other.PhraseCount || AuthorCount != other.AuthorCount) {
        return false;
    }
    for (int i = 1; i <= PhraseCount; ++i) {
        if (PhraseNames[i] != other.PhraseNames[i] || PhraseTexts[i] != other.PhraseTexts[i]) {
            return false;
        }
    }
    for (int i = 1; i <= AuthorCount; ++i) {
        if (AuthorNames[i] != other.AuthorNames[i]) {
            return false;
        }
    }
    return true;
}

} // namespace store
