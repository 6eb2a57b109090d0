// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "store/EntryTables.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace model {

// One entry as a change found it: its slot (from 1) and its texts.
struct SlotEntry {
    int slot = 0;
    QString headword;
    QString description;
    bool operator==(const SlotEntry&) const = default;
};

// One saved change this copy made, with what it takes to undo it.
struct Change {
    enum class Kind { Add, Delete, Correct, Import };
    Kind kind = Kind::Add;
    // Add: the entry added. Delete: the entry removed. Correct: the entry after the change.
    // Import: unused.
    SlotEntry entry{};
    // Correct: the entry before the change (the same slot).
    SlotEntry before{};
    // Delete: how many entries kept a headword equal to the removed one, letter case ignored,
    // right after the deletion (an entry the import let in may share it).
    int namesakesLeft = 0;
    // Add, Correct: the author the change appended to the authors, if it did.
    std::optional<QString> authorAdded = std::nullopt;
    // Import: the file's name, and the entries and authors the import appended.
    QString fileName{};
    QList<SlotEntry> entriesAdded{};
    QStringList authorsAdded{};
    // When the change appended an author: the entries right after it (entryKeys). An entry
    // saved since with other texts may have been written with that author in mind, so its
    // undo then keeps the author.
    QSet<QString> entriesAfter{};
};

// What stands in the way of undoing a change on the tables as they are now.
enum class UndoObstacle {
    None,
    EntryGone,     // the entry the change made is no longer there
    EntryChanged,  // another copy changed the entry since
    HeadwordInUse, // the headword to be brought back is now in use
    EntriesFull,   // a deleted entry cannot come back: the tables are full
    NothingLeft,   // an import: nothing it added is still there unchanged
    AuthorsFull,   // an author cannot come back: the author list is full
};

// Each entry of the tables as one string, its headword and description: what Change's
// entriesAfter holds.
QSet<QString> entryKeys(const store::EntryTables& tables);

// What an undo left in place although the change had made it: the entries an import added
// that another copy changed or removed since, and the authors kept because entries saved
// since may be theirs.
struct LeftAlone {
    QList<SlotEntry> entries{};
    QStringList authors{};
    bool isEmpty() const { return entries.isEmpty() && authors.isEmpty(); }
};

// Finds the entry a change left at a slot, where it is now: that slot if it still holds the
// same texts, else the first slot that does (another copy may have moved it by a deletion), or 0.
int findEntry(const store::EntryTables& tables, const SlotEntry& entry);

// Undoes the change on the tables, which hold what the disk holds now. Changes nothing and
// tells why when the change cannot be undone. For an import, what the tables no longer hold
// unchanged is left alone, and skipped counts the entries left so.
struct UndoResult {
    UndoObstacle obstacle = UndoObstacle::None;
    int skipped = 0;
    int slot = 0; // the entry brought back or put back as it was (a deletion, a correction)
    // The change as it can be made again: what the undo really took back, where it was.
    Change redo{};
    LeftAlone left{};
};
UndoResult undoChange(store::EntryTables& tables, const Change& change);

// Makes an undone change again on the tables, which hold what the disk holds now, with the
// refusals of an undo: the entry to change must be there as the undo left it, a headword to
// bring in must not be in use (letter case ignored), and what comes in must fit.
struct RedoResult {
    UndoObstacle obstacle = UndoObstacle::None;
    int slot = 0; // the entry added or corrected again
    // The change as made again, to be undone again (its slots as they are now).
    Change again{};
};
RedoResult redoChange(store::EntryTables& tables, const Change& change);

} // namespace model
