// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/SavedChanges.h"

#include <algorithm>

namespace model {
namespace {

// The slot of an entry with exactly these texts, or 0.
int slotWith(const store::EntryTables& tables, const QString& headword,
             const QString& description) {
    for (int slot = 1; slot <= tables.entryCount; ++slot) {
        if (tables.headwords[slot] == headword && tables.descriptions[slot] == description) {
            return slot;
        }
    }
    return 0;
}

} // namespace

void SavedChanges::expectPresent(const QString& headword, const QString& description) {
    m_expected.insert(headword, Expected{true, description, false, {}});
}

void SavedChanges::expectGone(const QString& headword, const QString& description) {
    m_expected.insert(headword, Expected{false, description, false, {}});
}

void SavedChanges::expectCorrected(const SlotEntry& before, const SlotEntry& after) {
    if (before.headword != after.headword) {
        m_expected.remove(before.headword);
    }
    m_expected.insert(after.headword, Expected{true, after.description, true, before});
}

void SavedChanges::deletedMeanwhile(const QString& headword, const QString& description) {
    if (m_expected.contains(headword)) {
        expectGone(headword, description);
    }
}

void SavedChanges::saved(const Change& change) {
    switch (change.kind) {
    case Change::Kind::Add:
        expectPresent(change.entry.headword, change.entry.description);
        return;
    case Change::Kind::Delete:
        expectGone(change.entry.headword, change.entry.description);
        return;
    case Change::Kind::Correct:
        expectCorrected(change.before, change.entry);
        return;
    case Change::Kind::Import:
        for (const SlotEntry& entry : change.entriesAdded) {
            expectPresent(entry.headword, entry.description);
        }
        return;
    }
}

void SavedChanges::undone(const Change& change) {
    switch (change.kind) {
    case Change::Kind::Add:
        expectGone(change.entry.headword, change.entry.description);
        return;
    case Change::Kind::Delete:
        expectPresent(change.entry.headword, change.entry.description);
        return;
    case Change::Kind::Correct:
        expectCorrected(change.entry, change.before);
        return;
    case Change::Kind::Import:
        for (const SlotEntry& entry : change.entriesAdded) {
            expectGone(entry.headword, entry.description);
        }
        return;
    }
}

QList<LostChange> SavedChanges::lostIn(const store::EntryTables& tables) const {
    QList<LostChange> lost;
    for (auto it = m_expected.begin(); it != m_expected.end(); ++it) {
        const QString& headword = it.key();
        const Expected& expected = it.value();
        const SlotEntry saved{0, headword, expected.description};
        if (!expected.present) {
            if (const int slot = slotWith(tables, headword, expected.description)) {
                lost.append(
                    {LostChange::Kind::Deleted, {slot, headword, expected.description}, {}});
            }
        } else if (expected.corrected) {
            if (slotWith(tables, headword, expected.description) == 0) {
                if (const int slot =
                        slotWith(tables, expected.before.headword, expected.before.description)) {
                    SlotEntry before = expected.before;
                    before.slot = slot;
                    lost.append({LostChange::Kind::Corrected, saved, before});
                }
            }
        } else if (tables.findHeadword(headword) == 0) {
            lost.append({LostChange::Kind::Added, saved, {}});
        }
    }
    // In the database's order of headwords, the same every time.
    std::sort(lost.begin(), lost.end(), [](const LostChange& a, const LostChange& b) {
        return a.entry.headword < b.entry.headword;
    });
    return lost;
}

void SavedChanges::forget(const QList<LostChange>& lost) {
    for (const LostChange& change : lost) {
        m_expected.remove(change.entry.headword);
    }
}

SavedChanges::Restoring SavedChanges::restore(store::EntryTables& tables,
                                              const QList<LostChange>& lost) const {
    const QList<LostChange> still = lostIn(tables);
    Restoring out;
    for (const LostChange& change : lost) {
        const auto now = std::find_if(still.begin(), still.end(), [&](const LostChange& s) {
            return s.kind == change.kind && s.entry.headword == change.entry.headword;
        });
        if (now == still.end()) {
            continue; // no longer lost: back by another way, or changed since
        }
        bool putBack = false;
        switch (now->kind) {
        case LostChange::Kind::Added:
            putBack = tables.findHeadwordIgnoringCase(now->entry.headword) == 0 &&
                      tables.appendEntry(now->entry.headword, now->entry.description);
            break;
        case LostChange::Kind::Deleted:
            if (const int slot = slotWith(tables, now->entry.headword, now->entry.description)) {
                tables.removeEntry(slot);
                putBack = true;
            }
            break;
        case LostChange::Kind::Corrected:
            if (const int slot = slotWith(tables, now->before.headword, now->before.description);
                slot != 0 && (now->entry.headword == now->before.headword ||
                              tables.findHeadwordIgnoringCase(now->entry.headword, slot) == 0)) {
                tables.headwords[slot] = now->entry.headword;
                tables.descriptions[slot] = now->entry.description;
                putBack = true;
            }
            break;
        }
        (putBack ? out.restored : out.impossible).append(*now);
    }
    return out;
}

} // namespace model
