// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/ChangeHistory.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace model {
namespace {

// Both texts must match exactly, letter case included, so an entry whose description alone was
// changed no longer counts as the same one. The range is tested first, because a slot remembered
// before other entries were removed may now lie past PhraseCount.
bool holds(const store::EntryTables& tables, int slot, const SlotEntry& entry) {
    return slot >= 1 && slot <= tables.PhraseCount && tables.PhraseNames[slot] == entry.headword &&
           tables.PhraseTexts[slot] == entry.description;
}

// Why the entry a change left is not where it was: another copy changed its description (the
// headword is still there) or took it away.
UndoObstacle missing(const store::EntryTables& tables, const SlotEntry& entry) {
    return tables.findPhrase(entry.headword) != 0 ? UndoObstacle::EntryChanged
                                                  : UndoObstacle::EntryGone;
}

// An author who was already listed before the change is recorded as nullopt, and so stays when the
// change is undone.
void removeAddedAuthor(store::EntryTables& tables, const std::optional<QString>& author) {
    if (author) {
        tables.removeAuthor(tables.findAuthor(*author));
    }
}

UndoResult undoAdd(store::EntryTables& tables, const Change& change) {
    const int slot = findEntry(tables, change.entry);
    if (slot == 0) {
        return {missing(tables, change.entry)};
    }
    // The slot is the one just found, not change.entry.slot, which may have passed to another
    // entry since.
    tables.removePhrase(slot);
    removeAddedAuthor(tables, change.authorAdded);
    return {};
}

UndoResult undoDelete(store::EntryTables& tables, const Change& change) {
    // The count is held against the one taken at the deletion, not against zero. If "Kot" was
    // deleted while an imported "kot" stayed, namesakesLeft is 1: one namesake lets the undo
    // through, a second one stops it.
    if (countIgnoringCase(tables, change.entry.headword) > change.namesakesLeft) {
        return {UndoObstacle::HeadwordInUse};
    }
    if (tables.phrasesFull()) {
        return {UndoObstacle::EntriesFull};
    }
    // The tables may have shrunk since: an entry removed from slot 7 comes back at slot 5 when
    // only 4 entries are left, right behind the last one.
    const int slot = std::min(change.entry.slot, tables.PhraseCount + 1);
    // The slot is in range and the tables have room, as checked just before.
    [[maybe_unused]] const bool inserted =
        tables.insertPhrase(slot, change.entry.headword, change.entry.description);
    Q_ASSERT(inserted);
    return {UndoObstacle::None, 0, slot};
}

UndoResult undoCorrect(store::EntryTables& tables, const Change& change) {
    const int slot = findEntry(tables, change.entry);
    if (slot == 0) {
        return {missing(tables, change.entry)};
    }
    // The entry's own slot is passed along so that it is not taken for a rival: undoing a
    // correction of "kot" to "Kot" would otherwise meet "Kot" in that very slot.
    if (tables.findPhraseIgnoringCase(change.before.headword, slot) != 0) {
        return {UndoObstacle::HeadwordInUse};
    }
    tables.PhraseNames[slot] = change.before.headword;
    tables.PhraseTexts[slot] = change.before.description;
    removeAddedAuthor(tables, change.authorAdded);
    return {UndoObstacle::None, 0, slot};
}

UndoResult undoImport(store::EntryTables& tables, const Change& change) {
    std::vector<int> taken;
    int skipped = 0;
    for (const SlotEntry& entry : change.entriesAdded) {
        // Each entry found once: two the import added with the same texts are two slots.
        int slot = 0;
        // The remembered slot is tried before the search. Say equal entries were added at 5 and 6
        // and a removal nearer the front moved them to 4 and 5: the first record takes 5, the
        // second finds 6 out of range and searches its way to 4.
        if (holds(tables, entry.slot, entry) &&
            std::find(taken.begin(), taken.end(), entry.slot) == taken.end()) {
            slot = entry.slot;
        } else {
            for (int i = 1; i <= tables.PhraseCount && slot == 0; ++i) {
                if (holds(tables, i, entry) &&
                    std::find(taken.begin(), taken.end(), i) == taken.end()) {
                    slot = i;
                }
            }
        }
        if (slot == 0) {
            ++skipped;
        } else {
            taken.push_back(slot);
        }
    }
    QList<int> authorSlots;
    for (const QString& author : change.authorsAdded) {
        if (const int slot = tables.findAuthor(author)) {
            authorSlots.append(slot);
        }
    }
    // This is decided before the first removal, so a refusal leaves the tables untouched. An
    // import of which only authors remain is still undone.
    if (taken.empty() && authorSlots.isEmpty()) {
        return {UndoObstacle::NothingLeft, skipped};
    }
    // From the back, so that each removal leaves the slots still to go where they are.
    std::sort(taken.begin(), taken.end(), std::greater<>());
    for (const int slot : taken) {
        tables.removePhrase(slot);
    }
    std::sort(authorSlots.begin(), authorSlots.end(), std::greater<>());
    for (const int slot : authorSlots) {
        tables.removeAuthor(slot);
    }
    return {UndoObstacle::None, skipped};
}

} // namespace

int findEntry(const store::EntryTables& tables, const SlotEntry& entry) {
    // The old slot goes first because two entries may hold the same texts, and the search alone
    // would give the one nearer the front.
    if (holds(tables, entry.slot, entry)) {
        return entry.slot;
    }
    for (int i = 1; i <= tables.PhraseCount; ++i) {
        if (holds(tables, i, entry)) {
            return i;
        }
    }
    return 0;
}

// deleteEntry stores this count and undoDelete compares a later one with it, so both depend on the
// same rule for letter case.
int countIgnoringCase(const store::EntryTables& tables, const QString& name) {
    const QString wanted = name.toLower();
    int count = 0;
    for (int i = 1; i <= tables.PhraseCount; ++i) {
        count += tables.PhraseNames[i].toLower() == wanted ? 1 : 0;
    }
    return count;
}

UndoResult undoChange(store::EntryTables& tables, const Change& change) {
    switch (change.kind) {
    case Change::Kind::Add:
        return undoAdd(tables, change);
    case Change::Kind::Delete:
        return undoDelete(tables, change);
    case Change::Kind::Correct:
        return undoCorrect(tables, change);
    case Change::Kind::Import:
        return undoImport(tables, change);
    }
    return {};
}

} // namespace model
