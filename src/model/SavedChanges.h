// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "model/ChangeHistory.h"
#include "store/EntryTables.h"

#include <QHash>
#include <QList>
#include <QString>

namespace model {

// A change this copy saved that the database on the disk no longer holds: a program that
// keeps a folder equal to another computer's (copying the newer file over the older) put a file
// without it in its place, or another computer's copy wrote over it.
struct LostChange {
    enum class Kind {
        Added,     // the entry this copy added (or brought back) is not there
        Deleted,   // the entry this copy deleted is there again, as it was
        Corrected, // the entry this copy corrected is back as it was before
    };
    Kind kind = Kind::Added;
    SlotEntry entry;  // as this copy saved it; Deleted: as it was when deleted
    SlotEntry before; // Corrected: as it was before the correction, as the disk has it again
    bool operator==(const LostChange&) const = default;
};

// What this copy's saved changes, since it started, left each headword they touched: there with
// a description, or gone. A replacement of the file from outside that takes a change back looks
// exactly like the file before it: an entry added is missing, one deleted is back with the
// same description, one corrected has its old texts again. That is what is looked for, so a
// later change of another copy (another description, a new entry) is never taken for a loss.
class SavedChanges {
public:
    // A change of this copy was saved.
    void saved(const Change& change);
    // A change of this copy was undone, and the undo saved.
    void undone(const Change& change);
    // The user deleted an entry the disk no longer held: another copy deleted it, or a file put
    // in the database's place took back this copy's add of it. If this copy saved it, it is
    // now looked for as gone, as the user wants it, not as an add to put back.
    void deletedMeanwhile(const QString& headword, const QString& description);
    // What of the changes the tables, as the disk now holds them, have lost.
    QList<LostChange> lostIn(const store::EntryTables& tables) const;
    // The user keeps the database as it is: these are no longer looked for.
    void forget(const QList<LostChange>& lost);
    // Puts what was lost back into the tables, each only as long as the tables still show the
    // loss. A loss the tables no longer show (mended meanwhile, or changed since) is neither put
    // back nor impossible: it is still looked for.
    struct Restoring {
        QList<LostChange> restored;   // put back
        QList<LostChange> impossible; // still lost, but its headword is taken or there is no room
    };
    Restoring restore(store::EntryTables& tables, const QList<LostChange>& lost) const;

private:
    struct Expected {
        bool present = true;
        QString description; // present: as saved; gone: as it was when it went
        bool corrected = false;
        SlotEntry before; // corrected: the texts before
    };
    void expectPresent(const QString& headword, const QString& description);
    void expectGone(const QString& headword, const QString& description);
    void expectCorrected(const SlotEntry& before, const SlotEntry& after);

    QHash<QString, Expected> m_expected; // by headword, as this copy last saved it
};

} // namespace model
