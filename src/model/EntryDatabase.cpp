// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/EntryDatabase.h"

#include "store/DatabaseLock.h"

#include <QScopeGuard>

#include <tuple>
#include <utility>

namespace model {
namespace {

Outcome refused(Refusal::Reason reason) {
    return Outcome{Refusal{std::move(reason)}, std::nullopt};
}

std::optional<Refusal> unstorable(Field field, const QString& text) {
    if (const auto problem = store::findUnstorable(text)) {
        return Refusal{Refusal::NotStorable{field, *problem}};
    }
    return std::nullopt;
}

// The first control character of the text that the file format cannot carry (TAB it can).
std::optional<store::TextProblem> controlCharacterIn(const QString& text) {
    qsizetype position = 0;
    for (const char32_t c : text.toUcs4()) {
        ++position;
        if (c < 0x20 && c != U'\t') {
            return store::TextProblem{store::TextProblem::Kind::ControlCharacter, c, position};
        }
    }
    return std::nullopt;
}

// A save refused because a text brought in from a file made elsewhere would scramble into a
// line end: the store names the entry by its headword (or the author); which of the entry's
// texts holds the control character, and where, is found here for the message to name.
std::optional<Refusal::SplitLine> findSplitLine(const store::StoreError& error,
                                                const store::EntryTables& tables) {
    using Cause = store::StoreError::Cause;
    if (error.cause == Cause::AuthorSplitsLine) {
        if (auto problem = controlCharacterIn(error.text)) {
            return Refusal::SplitLine{Field::Author, *problem};
        }
        return std::nullopt;
    }
    if (error.cause != Cause::HeadwordSplitsLine) {
        return std::nullopt;
    }
    for (int slot = 1; slot <= tables.entryCount; ++slot) {
        if (tables.headwords[slot] != error.text) {
            continue;
        }
        for (const auto& [field, text] :
             {std::pair{Field::Headword, &tables.headwords[slot]},
              std::pair{Field::Description, &tables.descriptions[slot]}}) {
            if (auto problem = controlCharacterIn(*text)) {
                return Refusal::SplitLine{field, *problem};
            }
        }
    }
    return std::nullopt;
}

// A text as the database keeps it: composed (NFC). A letter typed or pasted as a base letter
// and a combining mark ("n" and U+0301) is the one letter of the code page ("ń"), and is
// compared and refused as that letter.
QString composed(const QString& text) {
    return text.normalized(QString::NormalizationForm_C);
}

// Why texts cannot go into the database file as they are: a character it cannot carry, or
// more characters than it holds.
std::optional<Refusal> textRefusal(const QString& headword, const QString& description,
                                   const QString& author) {
    for (const auto& problem :
         {unstorable(Field::Headword, headword), unstorable(Field::Description, description),
          unstorable(Field::Author, author)}) {
        if (problem) {
            return problem;
        }
    }
    for (const auto& [field, text, longest] :
         {std::tuple{Field::Headword, &headword, EntryDatabase::HeadwordLength},
          std::tuple{Field::Description, &description, EntryDatabase::TextLength},
          std::tuple{Field::Author, &author, EntryDatabase::TextLength}}) {
        if (text->size() > longest) {
            return Refusal{Refusal::TooLong{field, text->size()}};
        }
    }
    return std::nullopt;
}

} // namespace

const store::StoreError* Refusal::storeError() const {
    return std::visit(
        [](const auto& why) -> const store::StoreError* {
            if constexpr (requires { why.error; }) {
                return &why.error;
            } else {
                return nullptr;
            }
        },
        reason);
}

const DiskDamage* Refusal::damage() const {
    return std::visit(
        [](const auto& why) -> const DiskDamage* {
            if constexpr (requires { why.damage.kind; }) {
                return &why.damage;
            } else if constexpr (requires { why.damage->kind; }) {
                return why.damage ? &*why.damage : nullptr;
            } else {
                return nullptr;
            }
        },
        reason);
}

EntryDatabase::EntryDatabase(QString folder, QObject* parent)
    : QObject(parent)
    , m_store(std::move(folder)) {
    m_store.setShiftAmounts(store::ProgramShiftAmounts);
}

QStringList EntryDatabase::headwords() const {
    const store::EntryTables& t = m_store.tables();
    QStringList out;
    out.reserve(t.entryCount);
    for (int i = 1; i <= t.entryCount; ++i) {
        out.append(t.headwords[i]);
    }
    return out;
}

QList<Entry> EntryDatabase::entries() const {
    const store::EntryTables& t = m_store.tables();
    QList<Entry> out;
    out.reserve(t.entryCount);
    for (int i = 1; i <= t.entryCount; ++i) {
        out.append({t.headwords[i], t.descriptions[i]});
    }
    return out;
}

int EntryDatabase::count() const {
    return m_store.tables().entryCount;
}

std::optional<QString> EntryDatabase::descriptionOf(const QString& headword) const {
    const store::EntryTables& t = m_store.tables();
    if (const int slot = t.findHeadword(headword)) {
        return t.descriptions[slot];
    }
    return std::nullopt;
}

bool EntryDatabase::contains(const QString& headword) const {
    return m_store.tables().findHeadword(headword) != 0;
}

QStringList EntryDatabase::authors() const {
    const store::EntryTables& t = m_store.tables();
    QStringList out;
    out.reserve(t.authorCount);
    for (int i = 1; i <= t.authorCount; ++i) {
        out.append(t.authors[i]);
    }
    return out;
}

void EntryDatabase::setFaultForTesting(std::function<int(store::FileStep)> fault) {
    m_store.setFaultForTesting(std::move(fault));
}

Outcome EntryDatabase::locked(const std::function<Outcome()>& operation, int waitMs,
                              Access access) {
    // The lock lives inside underLock and is gone when it returns. What was told is emitted even
    // if the operation was refused: a refused addition may have read the tables again on its way,
    // and the windows must hear of that.
    const Outcome outcome = underLock(operation, waitMs, access);
    // Taken out before any is emitted: a slot may start another operation, which tells its own.
    const QList<std::function<void()>> told = std::exchange(m_told, {});
    for (const auto& emission : told) {
        emission();
    }
    return outcome;
}

Outcome EntryDatabase::underLock(const std::function<Outcome()>& operation, int waitMs,
                                 Access access) {
    // The link, if dane.kvx is one, is followed once: the lock is taken where the file is.
    if (auto place = m_store.beginOperation(); !place.ok()) {
        return refused(Refusal::LoadFailed{std::move(place.error())});
    }
    const auto end = qScopeGuard([this] {
        m_store.endOperation();
        m_store.setLockHeld(true);
    });
    store::DatabaseLock lock(m_store.databaseFolder());
    if (auto acquired = lock.acquire(waitMs); !acquired.ok()) {
        if (acquired.error().kind == store::StoreError::Kind::Busy) {
            return refused(Refusal::Busy{std::move(acquired.error())});
        }
        if (access == Access::Change) {
            return refused(Refusal::Unlockable{std::move(acquired.error())});
        }
        m_store.setLockHeld(false); // read, but nothing made in the folder
    }
    Outcome outcome = operation();
    // The database was replaced on the disk between this copy's reading and its rename (by a
    // program that takes no lock, or a computer the lock does not reach): read again and made
    // again, never saved over.
    for (int again = 0; again < ChangedMeanwhileTries && changedMeanwhile(outcome); ++again) {
        outcome = operation();
    }
    noteUnsharedFolder(lock, outcome);
    return outcome;
}

bool EntryDatabase::changedMeanwhile(const Outcome& outcome) {
    const store::StoreError* error = outcome.refusal ? outcome.refusal->storeError() : nullptr;
    return error && error->cause == store::StoreError::Cause::ChangedMeanwhile;
}

// Where no lock can be shown to reach the other computers that use the folder, the user hears
// it once, at the first operation that goes through.
void EntryDatabase::noteUnsharedFolder(const store::DatabaseLock& lock, Outcome& outcome) {
    const QString folder = m_store.databaseFolder();
    if (lock.fileSystem().kind != store::FileSystemInfo::Kind::Unknown || !outcome.ok() ||
        outcome.notice || m_unsharedFoldersTold.contains(folder)) {
        return;
    }
    m_unsharedFoldersTold.insert(folder);
    store::StoreError notice(store::StoreError::Cause::NoSharedLock);
    notice.folder = folder;
    notice.text = lock.fileSystem().type;
    outcome.notice = std::move(notice);
}

// The emission runs after the operation's function has returned, so it must capture its values by
// copy; a reference to one of that function's locals would dangle.
void EntryDatabase::tell(std::function<void()> emission) {
    m_told.append(std::move(emission));
}

// A change goes on from here without the notice of a plain file this reading left behind: its
// save removes whatever stands under that name first, or fails and says why, and a refused
// change leaves it to the next save.
Outcome EntryDatabase::bringUpToDate() {
    if (!m_store.diskChanged() && m_store.saveAllowed()) {
        return {};
    }
    if (m_damage) {
        if (m_store.diskStamp() == m_damage->stamp) {
            return damagedOnDisk(); // still as it was told, and not yet answered
        }
        m_damage.reset(); // changed again since: looked at anew
    }
    // A file emptied or cut short while this copy holds entries is never taken for the
    // database without the user's word: every entry would be gone at the next save.
    const store::EntryTables& held = m_store.tables();
    const bool holding = m_store.saveAllowed() && (held.entryCount > 0 || held.authorCount > 0);
    if (holding && m_store.emptiedOnDisk()) {
        m_damage = DiskDamage{DiskDamage::Kind::Emptied, held.entryCount, DatabaseName, 0,
                              m_store.diskStamp()};
        tell([this, damage = *m_damage] { emit databaseDamaged(damage); });
        return damagedOnDisk();
    }
    Outcome read = readDatabase(DatabaseChange::Kind::Refreshed);
    const auto* failed = read.ok() ? nullptr : read.refusal->as<Refusal::LoadFailed>();
    if (holding && failed && failed->error.cause == store::StoreError::Cause::CutShort) {
        m_damage = DiskDamage{DiskDamage::Kind::Cut, m_store.tables().entryCount, DatabaseName,
                              failed->error.line, m_store.diskStamp()};
        tell([this, damage = *m_damage] { emit databaseDamaged(damage); });
        return damagedOnDisk();
    }
    return read;
}

Outcome EntryDatabase::damagedOnDisk() const {
    // A cut file is refused as any file that cannot be read, with its reason.
    if (m_damage->kind == DiskDamage::Kind::Cut) {
        store::StoreError cut(store::StoreError::Cause::CutShort);
        cut.file = m_damage->file;
        cut.line = m_damage->line;
        return refused(Refusal::LoadFailed{std::move(cut), m_damage});
    }
    return refused(Refusal::DamagedOnDisk{*m_damage});
}

Outcome EntryDatabase::writeBackDamaged() {
    if (!m_damage) {
        return {};
    }
    return locked(
        [&]() -> Outcome {
            if (m_store.diskStamp() != m_damage->stamp) {
                m_damage.reset();
                return bringUpToDate(); // changed again since the question: looked at anew
            }
            m_store.adoptDiskVersion();
            Outcome outcome = save(m_store.tables());
            if (outcome.ok()) {
                m_damage.reset();
                changedBy({DatabaseChange::Kind::Refreshed});
            }
            return outcome;
        },
        store::DatabaseLock::WaitMs, Access::Change);
}

Outcome EntryDatabase::acceptDamaged() {
    if (!m_damage) {
        return {};
    }
    const DiskDamage damage = *std::exchange(m_damage, std::nullopt);
    if (damage.kind == DiskDamage::Kind::Cut) {
        return {}; // the file stays as it is; changes are refused until it can be read
    }
    m_restoring = true; // the user chose the file as it is: nothing of it is a loss to tell
    const auto done = qScopeGuard([this] { m_restoring = false; });
    return locked(
        [&]() -> Outcome {
            Outcome read = readDatabase(DatabaseChange::Kind::Refreshed);
            m_saved.forget(m_saved.lostIn(m_store.tables()));
            return read;
        },
        store::DatabaseLock::WaitMs, Access::Read);
}

Outcome EntryDatabase::readDatabase(DatabaseChange::Kind told) {
    auto loaded = m_store.load();
    if (!loaded.ok()) {
        return refused(Refusal::LoadFailed{std::move(loaded.error())});
    }
    Outcome read;
    read.notice = std::move(loaded.value().notice);
    m_authorsAtLastLoad = authors();
    changedBy({told});
    if (told == DatabaseChange::Kind::Refreshed && !m_restoring && !m_lossesToTell &&
        !m_saved.lostIn(m_store.tables()).isEmpty()) {
        // Told as they stand once the operation is over: what it did since (a deletion of an
        // entry whose add was taken back) may have settled some, and a reading made again
        // finds the same ones.
        m_lossesToTell = true;
        tell([this] {
            m_lossesToTell = false;
            if (QList<LostChange> lost = m_saved.lostIn(m_store.tables()); !lost.isEmpty()) {
                emit changesLost(lost);
            }
        });
    }
    return read;
}

Outcome EntryDatabase::load() {
    return locked([this] { return readDatabase(DatabaseChange::Kind::Loaded); },
                  store::DatabaseLock::WaitMs, Access::Read);
}

Outcome EntryDatabase::refresh() {
    if (!m_store.diskChanged(store::EntryStore::Look::InPassing)) {
        return {};
    }
    return locked([this] { return bringUpToDate(); }, 0, Access::Read);
}

Outcome EntryDatabase::save(const store::EntryTables& snapshot) {
    return save([&] { m_store.tables() = snapshot; });
}

Outcome EntryDatabase::save(const std::function<void()>& rollBack) {
    auto saved = m_store.save();
    if (!saved.ok()) {
        // in the tables that were to be saved
        auto splitLine = findSplitLine(saved.error(), m_store.tables());
        rollBack();
        return refused(Refusal::SaveFailed{std::move(saved.error()), std::move(splitLine)});
    }
    Outcome done;
    done.notice = std::move(saved.value().notice);
    return done;
}

Outcome EntryDatabase::addEntry(const QString& typedHeadword, const QString& typedDescription,
                                const QString& typedAuthor) {
    const QString headword = composed(typedHeadword);
    const QString description = composed(typedDescription);
    const QString author = composed(typedAuthor);
    return locked(
        [&]() -> Outcome {
            if (Outcome fresh = bringUpToDate(); !fresh.ok()) {
                return fresh;
            }
            store::EntryTables& tables = m_store.tables();
            if (tables.findHeadwordIgnoringCase(headword) != 0) {
                return refused(Refusal::HeadwordInUse{});
            }
            if (auto refusal = textRefusal(headword, description, author)) {
                return Outcome{std::move(refusal), std::nullopt};
            }
            const bool newAuthor = tables.findAuthor(author) == 0;
            if (tables.entriesFull()) {
                return refused(Refusal::EntriesFull{});
            }
            if (newAuthor && tables.authorsFull()) {
                return refused(Refusal::AuthorsFull{});
            }
            // Both fit: the tables were looked at above.
            [[maybe_unused]] const bool added = tables.appendEntry(headword, description) &&
                                                (!newAuthor || tables.appendAuthor(author));
            Q_ASSERT(added);
            Outcome outcome = save([&] {
                tables.removeEntry(tables.entryCount);
                if (newAuthor) {
                    tables.removeAuthor(tables.authorCount);
                }
            });
            if (outcome.ok()) {
                Change change{Change::Kind::Add};
                change.entry = {tables.entryCount, headword, description};
                if (newAuthor) {
                    change.authorAdded = author;
                    change.entriesAfter = entryKeys(tables);
                }
                remember(std::move(change));
                changedBy({DatabaseChange::Kind::Added, tables.entryCount, headword});
            }
            return outcome;
        },
        store::DatabaseLock::WaitMs, Access::Change);
}

Outcome EntryDatabase::deleteEntry(const QString& headword) {
    return locked(
        [&]() -> Outcome {
            const std::optional<SlotEntry> held = entryNamed(headword);
            if (Outcome fresh = bringUpToDate(); !fresh.ok()) {
                return fresh;
            }
            store::EntryTables& tables = m_store.tables();
            const int slot = tables.findHeadword(headword);
            if (slot == 0) {
                if (!held) {
                    return refused(Refusal::NotFound{});
                }
                // Deleted meanwhile by another copy, or this copy's add of it taken back by a
                // file put in the database's place: gone, as the user wanted, and not to be
                // put back.
                m_saved.deletedMeanwhile(headword, held->description);
                return Outcome{};
            }
            Change change{Change::Kind::Delete};
            change.entry = {slot, headword, tables.descriptions[slot]};
            tables.removeEntry(slot);
            Outcome outcome = save([&] {
                [[maybe_unused]] const bool back =
                    tables.insertEntry(slot, change.entry.headword, change.entry.description);
                Q_ASSERT(back);
            });
            if (outcome.ok()) {
                change.namesakesLeft = tables.countHeadwordIgnoringCase(headword);
                remember(std::move(change));
                changedBy({DatabaseChange::Kind::Deleted, slot, headword});
            }
            return outcome;
        },
        store::DatabaseLock::WaitMs, Access::Change);
}

Outcome EntryDatabase::mergeFile(const QString& fileName) {
    return locked(
        [&]() -> Outcome {
            if (Outcome fresh = bringUpToDate(); !fresh.ok()) {
                return fresh;
            }
            auto merged = m_store.mergeImportFile(fileName);
            if (!merged.ok()) {
                switch (merged.error().cause) {
                case store::StoreError::Cause::TooManyEntries:
                    return refused(Refusal::EntriesOver{fileName});
                case store::StoreError::Cause::TooManyAuthors:
                    return refused(Refusal::AuthorsOver{fileName});
                default:
                    return refused(Refusal::FileRefused{merged.error()});
                }
            }
            const store::EntryTables snapshot = m_store.tables();
            m_store.tables() = std::move(merged.value());
            Outcome outcome = save(snapshot);
            if (!outcome.ok()) {
                return outcome;
            }
            Change change{Change::Kind::Import};
            change.fileName = fileName;
            const store::EntryTables& now = m_store.tables();
            for (int i = snapshot.entryCount + 1; i <= now.entryCount; ++i) {
                change.entriesAdded.append({i, now.headwords[i], now.descriptions[i]});
            }
            for (int i = snapshot.authorCount + 1; i <= now.authorCount; ++i) {
                change.authorsAdded.append(now.authors[i]);
            }
            if (!change.authorsAdded.isEmpty()) {
                change.entriesAfter = entryKeys(now);
            }
            if (!change.entriesAdded.isEmpty() || !change.authorsAdded.isEmpty()) {
                remember(std::move(change));
            }
            changedBy({DatabaseChange::Kind::Imported});
            // The merged database is read back as it now stands on the disk.
            Outcome read = readDatabase(DatabaseChange::Kind::Loaded);
            if (!read.ok()) {
                return read;
            }
            if (!outcome.notice) {
                outcome.notice = std::move(read.notice);
            }
            return outcome;
        },
        store::DatabaseLock::WaitMs, Access::Change);
}

// A new change of this copy: the changes undone before it can no longer be made again.
void EntryDatabase::remember(Change change) {
    m_saved.saved(change);
    m_history.append(std::move(change));
    m_undone.clear();
    tell([this] { emit historyChanged(); });
}

void EntryDatabase::changedBy(DatabaseChange change) {
    tell([this, change = std::move(change)] { emit changed(change); });
}

std::optional<SlotEntry> EntryDatabase::entryAt(int slot) const {
    const store::EntryTables& t = m_store.tables();
    if (slot < 1 || slot > t.entryCount) {
        return std::nullopt;
    }
    return SlotEntry{slot, t.headwords[slot], t.descriptions[slot]};
}

std::optional<SlotEntry> EntryDatabase::entryNamed(const QString& headword) const {
    return entryAt(m_store.tables().findHeadword(headword));
}

Outcome EntryDatabase::correctEntry(const SlotEntry& was, const QString& typedHeadword,
                                    const QString& typedDescription, const QString& typedAuthor) {
    const QString headword = composed(typedHeadword);
    const QString description = composed(typedDescription);
    const QString author = composed(typedAuthor);
    return locked(
        [&]() -> Outcome {
            if (Outcome fresh = bringUpToDate(); !fresh.ok()) {
                return fresh;
            }
            store::EntryTables& tables = m_store.tables();
            const int slot = findEntry(tables, was);
            if (slot == 0) {
                // The same headword with other texts: the other copy corrected it. The user
                // decides whose correction stays.
                if (const int other = tables.findHeadword(was.headword)) {
                    return refused(Refusal::ChangedElsewhere{
                        SlotEntry{other, tables.headwords[other], tables.descriptions[other]}});
                }
                return refused(Refusal::Gone{});
            }
            if (headword != was.headword && tables.findHeadwordIgnoringCase(headword, slot) != 0) {
                return refused(Refusal::HeadwordInUse{});
            }
            if (auto refusal = textRefusal(headword, description, author)) {
                return Outcome{std::move(refusal), std::nullopt};
            }
            const bool newAuthor = !author.isEmpty() && tables.findAuthor(author) == 0;
            if (newAuthor && tables.authorsFull()) {
                return refused(Refusal::AuthorsFull{});
            }
            if (headword == was.headword && description == was.description && !newAuthor) {
                return {};
            }
            const QString oldHeadword = tables.headwords[slot];
            const QString oldDescription = tables.descriptions[slot];
            tables.headwords[slot] = headword;
            tables.descriptions[slot] = description;
            // The author list was checked just before.
            [[maybe_unused]] const bool added = !newAuthor || tables.appendAuthor(author);
            Q_ASSERT(added);
            Outcome outcome = save([&] {
                tables.headwords[slot] = oldHeadword;
                tables.descriptions[slot] = oldDescription;
                if (newAuthor) {
                    tables.removeAuthor(tables.authorCount);
                }
            });
            if (outcome.ok()) {
                Change change{Change::Kind::Correct};
                change.entry = {slot, headword, description};
                change.before = {slot, oldHeadword, oldDescription};
                if (newAuthor) {
                    change.authorAdded = author;
                    change.entriesAfter = entryKeys(tables);
                }
                remember(std::move(change));
                changedBy({DatabaseChange::Kind::Corrected, slot, headword, oldHeadword});
            }
            return outcome;
        },
        store::DatabaseLock::WaitMs, Access::Change);
}

std::optional<Change> EntryDatabase::lastChange() const {
    if (m_history.isEmpty()) {
        return std::nullopt;
    }
    return m_history.last();
}

std::optional<Change> EntryDatabase::nextRedo() const {
    if (m_undone.isEmpty()) {
        return std::nullopt;
    }
    return m_undone.last();
}

Outcome EntryDatabase::undoLastChange() {
    return takeBack(Direction::Undo);
}

Outcome EntryDatabase::redoUndoneChange() {
    return takeBack(Direction::Redo);
}

void EntryDatabase::putAsideLastChange() {
    if (!m_history.isEmpty()) {
        m_history.removeLast();
        emit historyChanged();
    }
}

void EntryDatabase::putAsideRedo() {
    if (!m_undone.isEmpty()) {
        m_undone.removeLast();
        emit historyChanged();
    }
}

// An undo takes the last change off the history and puts it, as it can be made again, on the
// changes undone; a redo the other way round.
Outcome EntryDatabase::takeBack(Direction direction) {
    const bool undo = direction == Direction::Undo;
    QList<Change>& from = undo ? m_history : m_undone;
    QList<Change>& to = undo ? m_undone : m_history;
    if (from.isEmpty()) {
        return undo ? refused(Refusal::NothingToUndo{}) : refused(Refusal::NothingToRedo{});
    }
    return locked(
        [&]() -> Outcome {
            if (Outcome fresh = bringUpToDate(); !fresh.ok()) {
                return fresh;
            }
            store::EntryTables& tables = m_store.tables();
            const store::EntryTables snapshot = tables;
            const Change change = from.last();
            UndoObstacle obstacle = UndoObstacle::None;
            int slot = 0;
            Change next;
            LeftAlone left;
            if (undo) {
                UndoResult result = undoChange(tables, change);
                obstacle = result.obstacle;
                slot = result.slot;
                next = std::move(result.redo);
                left = std::move(result.left);
            } else {
                RedoResult result = redoChange(tables, change);
                obstacle = result.obstacle;
                slot = result.slot;
                next = std::move(result.again);
            }
            if (obstacle != UndoObstacle::None) {
                bool stillNext = false;
                switch (obstacle) {
                case UndoObstacle::None:
                case UndoObstacle::HeadwordInUse:
                case UndoObstacle::EntriesFull:
                case UndoObstacle::AuthorsFull:
                    stillNext = true;
                    break;
                case UndoObstacle::EntryGone:
                case UndoObstacle::EntryChanged:
                case UndoObstacle::NothingLeft:
                    // Never to be done now: the one before it is next.
                    from.removeLast();
                    tell([this] { emit historyChanged(); });
                    break;
                }
                if (undo) {
                    return refused(Refusal::UndoRefused{obstacle, change, stillNext});
                }
                return refused(Refusal::RedoRefused{obstacle, change, stillNext});
            }
            Outcome outcome = save(snapshot);
            if (outcome.ok()) {
                if (undo) {
                    m_saved.undone(change);
                } else {
                    m_saved.saved(change);
                }
                from.removeLast();
                if (!undo && (next.authorAdded || !next.authorsAdded.isEmpty())) {
                    next.entriesAfter = entryKeys(tables);
                }
                to.append(std::move(next));
                outcome.left = std::move(left);
                DatabaseChange told{
                    undo ? DatabaseChange::Kind::Undone : DatabaseChange::Kind::Redone, slot};
                told.change = change;
                changedBy(std::move(told));
                tell([this] { emit historyChanged(); });
            }
            return outcome;
        },
        store::DatabaseLock::WaitMs, Access::Change);
}

Outcome EntryDatabase::restoreLostChanges(const QList<LostChange>& lost) {
    m_restoring = true;
    const auto done = qScopeGuard([this] { m_restoring = false; });
    return locked(
        [&]() -> Outcome {
            if (Outcome fresh = bringUpToDate(); !fresh.ok()) {
                return fresh;
            }
            store::EntryTables& tables = m_store.tables();
            const store::EntryTables snapshot = tables;
            const SavedChanges::Restoring restoring = m_saved.restore(tables, lost);
            const QList<LostChange>& restored = restoring.restored;
            const auto among = [](const QList<LostChange>& changes, const LostChange& change) {
                return std::any_of(changes.begin(), changes.end(), [&](const LostChange& c) {
                    return c.kind == change.kind && c.entry.headword == change.entry.headword;
                });
            };
            Outcome outcome = restored.isEmpty() ? Outcome{} : save(snapshot);
            if (!outcome.ok()) {
                return outcome; // nothing saved: the losses are looked for again at the next
                                // reading
            }
            // What was put back stays as this copy saved it, and so does what the disk holds
            // again by another way (a later sync may take it once more). What could not be put
            // back (its headword taken meanwhile, no room) is not asked about again; anything
            // else lost meanwhile is.
            m_saved.forget(restoring.impossible);
            QList<LostChange> still = m_saved.lostIn(tables);
            still.removeIf([&](const LostChange& change) { return among(lost, change); });
            if (!restored.isEmpty()) {
                changedBy({DatabaseChange::Kind::Refreshed});
            }
            if (!still.isEmpty()) {
                tell([this, still] { emit changesLost(still); });
            }
            return outcome;
        },
        store::DatabaseLock::WaitMs, Access::Change);
}

} // namespace model
