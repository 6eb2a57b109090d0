// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/ChangeHistory.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace model {
namespace {

bool holds(const store::EntryTables& tables, int slot, const SlotEntry& entry) {
    return slot >= 1 && slot <= tables.entryCount && tables.headwords[slot] == entry.headword &&
           tables.descriptions[slot] == entry.description;
}

// Why the entry a change left is not where it was: another copy changed its description (the
// headword is still there) or took it away.
UndoObstacle missing(const store::EntryTables& tables, const SlotEntry& entry) {
    return tables.findHeadword(entry.headword) != 0 ? UndoObstacle::EntryChanged
                                                    : UndoObstacle::EntryGone;
}

QString keyOf(const QString& headword, const QString& description) {
    // A line break cannot stand in a headword or a description, so it parts the two.
    return headword + QLatin1Char('\n') + description;
}

// Whether an entry is in the tables that was not there, with these texts, right after the
// change: another copy, or a change of this one kept since, may have written it with an
// author the change appended.
bool savedSince(const store::EntryTables& tables, const Change& change) {
    for (int i = 1; i <= tables.entryCount; ++i) {
        if (!change.entriesAfter.contains(keyOf(tables.headwords[i], tables.descriptions[i]))) {
            return true;
        }
    }
    return false;
}

// Removes the authors the change appended that are still there, unless entries saved since
// may be theirs; the result has what was removed and what was kept.
QStringList removeAddedAuthors(store::EntryTables& tables, const Change& change,
                               const QStringList& authors, LeftAlone& left) {
    QList<int> doomed;
    QStringList removed;
    const bool keep = !authors.isEmpty() && savedSince(tables, change);
    for (const QString& author : authors) {
        if (const int slot = tables.findAuthor(author)) {
            if (keep) {
                left.authors.append(author);
            } else {
                doomed.append(slot);
                removed.append(author);
            }
        }
    }
    // From the back, so that each removal leaves the slots still to go where they are.
    std::sort(doomed.begin(), doomed.end(), std::greater<>());
    for (const int slot : doomed) {
        tables.removeAuthor(slot);
    }
    return removed;
}

QStringList authorList(const std::optional<QString>& author) {
    return author ? QStringList{*author} : QStringList{};
}

// Appends the author again when it is not there; false when the list has no room for it.
bool bringAuthorBack(store::EntryTables& tables, std::optional<QString>& author) {
    if (!author || tables.findAuthor(*author) != 0) {
        author.reset(); // not appended by this change now
        return true;
    }
    return tables.appendAuthor(*author);
}

UndoResult undoAdd(store::EntryTables& tables, const Change& change) {
    const int slot = findEntry(tables, change.entry);
    if (slot == 0) {
        return {missing(tables, change.entry)};
    }
    UndoResult result;
    result.redo = change;
    result.redo.entry.slot = slot;
    tables.removeEntry(slot);
    // What the entry's own removal leaves is what was there before the add.
    const QStringList removed =
        removeAddedAuthors(tables, change, authorList(change.authorAdded), result.left);
    result.redo.authorAdded =
        removed.isEmpty() ? std::nullopt : std::optional<QString>(removed.first());
    return result;
}

UndoResult undoDelete(store::EntryTables& tables, const Change& change) {
    if (tables.countHeadwordIgnoringCase(change.entry.headword) > change.namesakesLeft) {
        return {UndoObstacle::HeadwordInUse};
    }
    if (tables.entriesFull()) {
        return {UndoObstacle::EntriesFull};
    }
    const int slot = std::min(change.entry.slot, tables.entryCount + 1);
    // The slot is in range and the tables have room, as checked just before.
    [[maybe_unused]] const bool inserted =
        tables.insertEntry(slot, change.entry.headword, change.entry.description);
    Q_ASSERT(inserted);
    UndoResult result{UndoObstacle::None, 0, slot, change};
    result.redo.entry.slot = slot;
    return result;
}

UndoResult undoCorrect(store::EntryTables& tables, const Change& change) {
    const int slot = findEntry(tables, change.entry);
    if (slot == 0) {
        return {missing(tables, change.entry)};
    }
    if (tables.findHeadwordIgnoringCase(change.before.headword, slot) != 0) {
        return {UndoObstacle::HeadwordInUse};
    }
    UndoResult result{UndoObstacle::None, 0, slot, change};
    result.redo.entry.slot = slot;
    result.redo.before.slot = slot;
    // Looked at before the entry goes back: the corrected entry is one the change made.
    const bool keep = savedSince(tables, change);
    tables.headwords[slot] = change.before.headword;
    tables.descriptions[slot] = change.before.description;
    result.redo.authorAdded.reset();
    if (change.authorAdded) {
        if (const int author = tables.findAuthor(*change.authorAdded)) {
            if (keep) {
                result.left.authors.append(*change.authorAdded);
            } else {
                tables.removeAuthor(author);
                result.redo.authorAdded = change.authorAdded;
            }
        }
    }
    return result;
}

UndoResult undoImport(store::EntryTables& tables, const Change& change) {
    std::vector<int> taken;
    UndoResult result;
    result.redo = change;
    result.redo.entriesAdded.clear();
    result.redo.authorsAdded.clear();
    for (const SlotEntry& entry : change.entriesAdded) {
        // Each entry found once: two the import added with the same texts are two slots.
        int slot = 0;
        if (holds(tables, entry.slot, entry) &&
            std::find(taken.begin(), taken.end(), entry.slot) == taken.end()) {
            slot = entry.slot;
        } else {
            for (int i = 1; i <= tables.entryCount && slot == 0; ++i) {
                if (holds(tables, i, entry) &&
                    std::find(taken.begin(), taken.end(), i) == taken.end()) {
                    slot = i;
                }
            }
        }
        if (slot == 0) {
            ++result.skipped;
            result.left.entries.append(entry);
        } else {
            taken.push_back(slot);
            result.redo.entriesAdded.append(entry);
        }
    }
    // Whether entries were saved since is asked of the tables as the import left them.
    const bool keep = savedSince(tables, change);
    QList<int> authorSlots;
    for (const QString& author : change.authorsAdded) {
        if (const int slot = tables.findAuthor(author)) {
            if (keep) {
                result.left.authors.append(author);
            } else {
                authorSlots.append(slot);
                result.redo.authorsAdded.append(author);
            }
        }
    }
    if (taken.empty() && authorSlots.isEmpty()) {
        return {UndoObstacle::NothingLeft, result.skipped};
    }
    // From the back, so that each removal leaves the slots still to go where they are.
    std::sort(taken.begin(), taken.end(), std::greater<>());
    for (const int slot : taken) {
        tables.removeEntry(slot);
    }
    std::sort(authorSlots.begin(), authorSlots.end(), std::greater<>());
    for (const int slot : authorSlots) {
        tables.removeAuthor(slot);
    }
    return result;
}

RedoResult redoAdd(store::EntryTables& tables, const Change& change) {
    if (tables.countHeadwordIgnoringCase(change.entry.headword) > 0) {
        return {UndoObstacle::HeadwordInUse};
    }
    if (tables.entriesFull()) {
        return {UndoObstacle::EntriesFull};
    }
    RedoResult result{UndoObstacle::None, 0, change};
    if (!bringAuthorBack(tables, result.again.authorAdded)) {
        return {UndoObstacle::AuthorsFull};
    }
    const int slot = std::min(change.entry.slot, tables.entryCount + 1);
    [[maybe_unused]] const bool inserted =
        tables.insertEntry(slot, change.entry.headword, change.entry.description);
    Q_ASSERT(inserted);
    result.slot = slot;
    result.again.entry.slot = slot;
    return result;
}

RedoResult redoDelete(store::EntryTables& tables, const Change& change) {
    const int slot = findEntry(tables, change.entry);
    if (slot == 0) {
        return {missing(tables, change.entry)};
    }
    tables.removeEntry(slot);
    RedoResult result{UndoObstacle::None, 0, change};
    result.again.entry.slot = slot;
    result.again.namesakesLeft = tables.countHeadwordIgnoringCase(change.entry.headword);
    return result;
}

RedoResult redoCorrect(store::EntryTables& tables, const Change& change) {
    const int slot = findEntry(tables, change.before);
    if (slot == 0) {
        return {missing(tables, change.before)};
    }
    if (tables.findHeadwordIgnoringCase(change.entry.headword, slot) != 0) {
        return {UndoObstacle::HeadwordInUse};
    }
    RedoResult result{UndoObstacle::None, slot, change};
    if (!bringAuthorBack(tables, result.again.authorAdded)) {
        return {UndoObstacle::AuthorsFull};
    }
    tables.headwords[slot] = change.entry.headword;
    tables.descriptions[slot] = change.entry.description;
    result.again.entry.slot = slot;
    result.again.before.slot = slot;
    return result;
}

RedoResult redoImport(store::EntryTables& tables, const Change& change) {
    QStringList authors;
    for (const QString& author : change.authorsAdded) {
        if (tables.findAuthor(author) == 0 && !authors.contains(author)) {
            authors.append(author);
        }
    }
    if (change.entriesAdded.isEmpty() && authors.isEmpty()) {
        return {UndoObstacle::NothingLeft};
    }
    if (tables.entryCount + change.entriesAdded.size() > store::EntryTables::EntryCapacity) {
        return {UndoObstacle::EntriesFull};
    }
    if (tables.authorCount + authors.size() > store::EntryTables::AuthorCapacity) {
        return {UndoObstacle::AuthorsFull};
    }
    // As the import did: what it brought comes after what the database holds.
    RedoResult result{UndoObstacle::None, 0, change};
    result.again.entriesAdded.clear();
    for (const SlotEntry& entry : change.entriesAdded) {
        [[maybe_unused]] const bool added = tables.appendEntry(entry.headword, entry.description);
        Q_ASSERT(added);
        result.again.entriesAdded.append({tables.entryCount, entry.headword, entry.description});
    }
    for (const QString& author : authors) {
        [[maybe_unused]] const bool added = tables.appendAuthor(author);
        Q_ASSERT(added);
    }
    result.again.authorsAdded = authors;
    return result;
}

} // namespace

int findEntry(const store::EntryTables& tables, const SlotEntry& entry) {
    if (holds(tables, entry.slot, entry)) {
        return entry.slot;
    }
    for (int i = 1; i <= tables.entryCount; ++i) {
        if (holds(tables, i, entry)) {
            return i;
        }
    }
    return 0;
}

QSet<QString> entryKeys(const store::EntryTables& tables) {
    QSet<QString> keys;
    keys.reserve(tables.entryCount);
    for (int i = 1; i <= tables.entryCount; ++i) {
        keys.insert(keyOf(tables.headwords[i], tables.descriptions[i]));
    }
    return keys;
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

RedoResult redoChange(store::EntryTables& tables, const Change& change) {
    switch (change.kind) {
    case Change::Kind::Add:
        return redoAdd(tables, change);
    case Change::Kind::Delete:
        return redoDelete(tables, change);
    case Change::Kind::Correct:
        return redoCorrect(tables, change);
    case Change::Kind::Import:
        return redoImport(tables, change);
    }
    return {};
}

} // namespace model
