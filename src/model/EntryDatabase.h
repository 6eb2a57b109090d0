// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "model/ChangeHistory.h"
#include "model/SavedChanges.h"
#include "store/CodePage.h"
#include "store/EntryStore.h"
#include "store/StoreError.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

namespace store {
class DatabaseLock;
}

namespace model {

struct Entry {
    QString headword;
    QString description;
    bool operator==(const Entry&) const = default;
};

// Which of the texts given to an operation a refusal is about.
enum class Field { Headword, Description, Author };

// What became of dane.kvx while this copy held its entries: another program emptied it, or it
// ends in the middle of a record (a copy cut short). It is not taken for the database until
// the user says so; meanwhile the entries held stay, and no change is saved over it.
struct DiskDamage {
    enum class Kind { Emptied, Cut };
    Kind kind = Kind::Emptied;
    int entriesHeld = 0;
    QString file;           // dane.kvx, as the user knows it
    int line = 0;           // Cut: where the record that is cut short begins
    store::FileStamp stamp; // of the file found so
};

// Why an operation changed nothing: one reason, which holds what its sentence is made of
// (model/Messages.h) and nothing else, so that only the reasons that have a field can be asked
// for it. A failed save has been rolled back: the entries are again what the disk holds.
struct Refusal {
    // add, correct: a headword equal to it once both are in lower case is in use.
    struct HeadwordInUse {};
    // add, correct: the field holds text the database file cannot carry.
    struct NotStorable {
        Field field;
        store::TextProblem problem;
    };
    // add: the database holds the most entries it can.
    struct EntriesFull {};
    // add, correct: a new author, and the author list is full.
    struct AuthorsFull {};
    // delete: no headword equals the one given.
    struct NotFound {};
    // merge: the file cannot be read or is damaged.
    struct FileRefused {
        store::StoreError error;
    };
    // merge: the entries of the file would not fit.
    struct EntriesOver {
        QString fileName;
    };
    // merge: the authors of the file would not fit.
    struct AuthorsOver {
        QString fileName;
    };
    // The database cannot be read; it will not be overwritten. A file cut short while this
    // copy held its entries carries what became of it too.
    struct LoadFailed {
        store::StoreError error;
        std::optional<DiskDamage> damage = std::nullopt;
    };
    // A text brought in from a file made elsewhere holds a control character that would
    // scramble into a line end (error.cause AuthorSplitsLine or HeadwordSplitsLine): the field
    // that holds it, and where.
    struct SplitLine {
        Field field;
        store::TextProblem problem;
    };
    // The save failed, with what the store found.
    struct SaveFailed {
        store::StoreError error;
        std::optional<SplitLine> splitLine = std::nullopt;
    };
    // Another copy kept the database locked all the while.
    struct Busy {
        store::StoreError error;
    };
    // The database's folder cannot be locked, so nothing is changed.
    struct Unlockable {
        store::StoreError error;
    };
    // add, correct: the field is longer than the database holds.
    struct TooLong {
        Field field;
        qsizetype length;
    };
    // correct: another copy removed the entry, or renamed it.
    struct Gone {};
    // correct: another copy changed the entry; current is the entry as it left it.
    struct ChangedElsewhere {
        SlotEntry current;
    };
    // undo, redo: the change cannot be undone (made again) now: what stands in the way, the
    // change that was to be undone (made again), and whether it is still the next one (the
    // obstacle may go: a headword given up, room made), so that the user may put it aside.
    struct UndoRefused {
        UndoObstacle obstacle;
        Change change;
        bool stillNext;
    };
    struct RedoRefused {
        UndoObstacle obstacle;
        Change change;
        bool stillNext;
    };
    // undo: this copy has made no change it has not undone.
    struct NothingToUndo {};
    // redo: no undone change waits to be made again.
    struct NothingToRedo {};
    // dane.kvx was emptied while this copy held its entries (a cut one is LoadFailed, with
    // the damage too).
    struct DamagedOnDisk {
        DiskDamage damage;
    };

    // The reasons' order gives each its number (Reason::index()), which the debug lines show.
    using Reason = std::variant<HeadwordInUse, NotStorable, EntriesFull, AuthorsFull, NotFound,
                                FileRefused, EntriesOver, AuthorsOver, LoadFailed, SaveFailed, Busy,
                                Unlockable, TooLong, Gone, ChangedElsewhere, UndoRefused,
                                NothingToUndo, RedoRefused, NothingToRedo, DamagedOnDisk>;
    Reason reason;

    template <class R> bool is() const { return std::holds_alternative<R>(reason); }
    // The reason's data, when it is this reason; else null.
    template <class R> const R* as() const { return std::get_if<R>(&reason); }
    // What the store or the lock found, for the reasons that hold it; else null.
    const store::StoreError* storeError() const;
    // What became of dane.kvx, for the reasons that hold it; else null.
    const DiskDamage* damage() const;
};

// What became of an operation: done, or refused and nothing changed.
struct [[nodiscard]] Outcome {
    std::optional<Refusal> refusal;
    // Done, with something the user should hear about (a temporary file that stayed behind, a
    // save the disk did not confirm).
    std::optional<store::StoreError> notice;
    // An undo done: what it left in place of the change, and why (LeftAlone).
    LeftAlone left{};

    bool ok() const { return !refusal; }
};

// What changed in the database, as every view is told it by EntryDatabase::changed. Each view
// goes through every kind, so that none can miss one.
struct DatabaseChange {
    enum class Kind {
        Loaded,    // read anew in full (at start, after an import)
        Refreshed, // read again because another copy or another program changed the file
        Added,
        Deleted,
        Corrected,
        Imported, // a merge is saved; Loaded follows unless the database cannot be read back
        Undone,
        Redone,
    };
    Kind kind = Kind::Loaded;
    // Added, Corrected: the entry's slot (from 1). Undone, Redone: the entry brought back, put
    // back as it was or made again (a deletion undone, a correction, an add made again), or 0.
    int slot = 0;
    // Added, Deleted: the entry's headword. Corrected: its new headword.
    QString headword{};
    // Corrected: its headword before.
    QString oldHeadword{};
    // Undone, Redone: the change undone or made again.
    std::optional<Change> change = std::nullopt;
};

// The one owner of the entries and the authors. Windows read from it and follow its change
// signal; every change is one operation here, which checks, changes, saves and, when the save
// fails, puts everything back as the disk holds it.
//
// Other copies of the program may work on the same folder. Every load and every operation
// runs under the database's lock, and an operation first reads the database again when it is
// no longer the file this copy last loaded or saved, so the change is made to what the disk
// holds: nothing another copy saved is lost, and a file that cannot be read is never
// overwritten. The signals come once the operation is over and the lock is let go, so that
// nothing a window does on them (a message box, another operation) keeps another copy waiting.
class EntryDatabase : public QObject {
    Q_OBJECT

public:
    static constexpr int EntryCapacity = store::EntryTables::EntryCapacity;
    static constexpr int AuthorCapacity = store::EntryTables::AuthorCapacity;
    // The longest headword, and the longest description or author, in characters.
    static constexpr int HeadwordLength = store::EntryTables::HeadwordLength;
    static constexpr int TextLength = store::EntryTables::TextLength;
    // The database's own file in the folder.
    static inline const QString DatabaseName = store::EntryStore::DatabaseName;

    explicit EntryDatabase(QString folder, QObject* parent = nullptr);

    QString folder() const { return m_store.folder(); }

    // The headwords and the entries in the database's own order (not sorted).
    QStringList headwords() const;
    QList<Entry> entries() const;
    int count() const;
    // The description of the first entry whose headword equals this one exactly.
    std::optional<QString> descriptionOf(const QString& headword) const;
    bool contains(const QString& headword) const;
    // The authors in the database's order; and as they were at the last full load, which is
    // what the new-entry dialog offers.
    QStringList authors() const;
    QStringList authorsAtLastLoad() const { return m_authorsAtLastLoad; }

    // Reads the database anew; tells Loaded.
    Outcome load();
    // Whether the database on the disk is no longer what this copy last loaded or saved.
    // A look in passing, as the program's disk watcher makes it every second (see
    // store::EntryStore::diskChanged).
    bool diskChanged() const { return m_store.diskChanged(store::EntryStore::Look::InPassing); }
    // Reads the database again if it changed on the disk; tells Refreshed when it did. Does
    // not wait for another copy: a busy database is looked at again next time.
    Outcome refresh();
    // Adds an entry, and its author when no author equals it; tells Added. The texts of this
    // and of correctEntry are taken composed (NFC), however they were typed or pasted.
    Outcome addEntry(const QString& headword, const QString& description, const QString& author);
    // Removes the first entry whose headword equals this one; tells Deleted.
    Outcome deleteEntry(const QString& headword);
    // Merges another database file of the folder, all or nothing, then reads the database
    // anew; tells Imported, then Loaded once the reading succeeded.
    Outcome mergeFile(const QString& fileName);

    // The entry at a slot (from 1), as this copy last read or saved it; and the first entry
    // whose headword equals this one exactly.
    std::optional<SlotEntry> entryAt(int slot) const;
    std::optional<SlotEntry> entryNamed(const QString& headword) const;
    // Changes the texts of the entry that was at was.slot, which keeps its slot, and adds the
    // author when one is given and no author equals it; tells Corrected. Refused when
    // another copy removed the entry (Gone) or changed it (ChangedElsewhere, with the entry as
    // it is now: correcting that one instead overwrites the other copy's change knowingly), and
    // when a changed headword is in use by another entry, letter case ignored.
    Outcome correctEntry(const SlotEntry& was, const QString& headword, const QString& description,
                         const QString& author);

    // The last change this copy made and has not undone, if any.
    std::optional<Change> lastChange() const;
    // Undoes that change as a new saved change; tells Undone. An undo that another copy's
    // change stands in the way of changes nothing; the change is then forgotten when it never
    // can be undone (the entry gone or changed), so that the one before it can be, and stays
    // the next one otherwise (Refusal::UndoRefused::stillNext), which putAsideLastChange() can
    // change. What the undo left in place (an author in use since, entries another copy
    // changed) is in the outcome's left.
    Outcome undoLastChange();
    // The last change undone that can be made again, if any. Any new change of this copy
    // forgets the changes undone.
    std::optional<Change> nextRedo() const;
    // Makes that change again as a new saved change, refused as an undo is; tells Redone.
    Outcome redoUndoneChange();
    // Forgets the change undoLastChange() or redoUndoneChange() would take, so that the one
    // before it is next; nothing on the disk changes.
    void putAsideLastChange();
    void putAsideRedo();

    // Puts back changes of this copy that a replacement of the file from outside took away
    // (changesLost told them), each as long as the disk still shows it lost; saved as one
    // change, which the windows follow as another copy's. What is still lost then, beyond
    // these, is told again.
    Outcome restoreLostChanges(const QList<LostChange>& lost);
    // The user keeps the database as the disk has it: these are no longer looked for.
    void keepLostChanges(const QList<LostChange>& lost) { m_saved.forget(lost); }

    // The answers to databaseDamaged: the entries held are written back over the file, which
    // is still as it was found (else it is looked at anew); or the file is taken as it is (an
    // emptied one read as an empty database; a cut one left as it is, every change refused
    // until it can be read).
    Outcome writeBackDamaged();
    Outcome acceptDamaged();

    // Makes a file step fail, as the system would. For tests.
    void setFaultForTesting(std::function<int(store::FileStep)> fault);

signals:
    // The entries or the authors changed, in the way the change tells. The one signal every
    // view follows; on Refreshed a view keeps what the user chose where it is still there.
    void changed(const model::DatabaseChange& change);
    // What lastChange() or nextRedo() gives is another change.
    void historyChanged();
    // The database was read again after a change from outside, and it no longer holds these
    // changes this copy saved since it started (see restoreLostChanges and keepLostChanges).
    void changesLost(const QList<model::LostChange>& lost);
    // dane.kvx was found emptied or cut while this copy held its entries (see writeBackDamaged
    // and acceptDamaged).
    void databaseDamaged(const model::DiskDamage& damage);

private:
    // Runs an operation under the database's lock, on the tables as the disk holds them, and
    // emits what it told once the lock is let go. A change is never made without the lock; a
    // read goes on without it where the folder cannot be locked.
    enum class Access { Read, Change };
    Outcome locked(const std::function<Outcome()>& operation, int waitMs, Access access);
    Outcome underLock(const std::function<Outcome()>& operation, int waitMs, Access access);
    // How often an operation is made again when the database changed on the disk just before
    // its save.
    static constexpr int ChangedMeanwhileTries = 8;
    static bool changedMeanwhile(const Outcome& outcome);
    Outcome damagedOnDisk() const;
    void noteUnsharedFolder(const store::DatabaseLock& lock, Outcome& outcome);
    // Notes a signal for the end of the operation.
    void tell(std::function<void()> emission);
    Outcome bringUpToDate();
    // Reads the tables from the disk and tells the windows the given kind of change.
    Outcome readDatabase(DatabaseChange::Kind told);
    // Saves the tables; on failure puts back the snapshot, which is what the disk holds.
    Outcome save(const store::EntryTables& snapshot);
    // The same, rollBack putting the tables back as they were before the change.
    Outcome save(const std::function<void()>& rollBack);

    // Puts a change of this copy on the history, which forgets the changes undone.
    void remember(Change change);
    // Notes the change for changed() at the end of the operation.
    void changedBy(DatabaseChange change);
    // Undo and redo in one: the change on top of the history (or of the changes undone) is
    // taken back (or made again) and goes on top of the other list.
    enum class Direction { Undo, Redo };
    Outcome takeBack(Direction direction);

    store::EntryStore m_store;
    QList<Change> m_history; // this copy's changes not undone, the last one last
    QList<Change> m_undone;  // the changes undone since this copy's last change, the last on top
    QStringList m_authorsAtLastLoad;
    QList<std::function<void()>> m_told; // by the operation under way, in order
    QSet<QString> m_unsharedFoldersTold;
    SavedChanges m_saved;        // what this copy's saved changes left the entries they touched
    bool m_restoring = false;    // restoreLostChanges is under way and tells what stays lost itself
    bool m_lossesToTell = false; // an operation found losses, told once it ends
    std::optional<DiskDamage> m_damage; // told and not yet answered
};

} // namespace model

Q_DECLARE_METATYPE(model::DatabaseChange)
