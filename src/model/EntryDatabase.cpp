// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/EntryDatabase.h"

#include "store/DatabaseLock.h"

#include <QScopeGuard>

#include <tuple>
#include <utility>

namespace model {
namespace {

using Reason = Refusal::Reason;

Outcome refused(Refusal refusal) {
    return Outcome{std::move(refusal), std::nullopt};
}

Outcome refused(Reason reason) {
    return refused(Refusal{reason});
}

Outcome refused(Reason reason, store::StoreError error) {
    Refusal refusal{reason};
    refusal.error = std::move(error);
    return refused(std::move(refusal));
}

Outcome mergeOver(Reason reason, const QString& fileName) {
    Refusal refusal{reason};
    refusal.fileName = fileName;
    return refused(std::move(refusal));
}

std::optional<Refusal> unstorable(Field field, const QString& text) {
    if (const auto problem = store::findUnstorable(text)) {
        return Refusal{Reason::NotStorable, field, problem};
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
void findSplitLine(const store::StoreError& error, const store::EntryTables& tables,
                   Refusal& refusal) {
    using Cause = store::StoreError::Cause;
    if (error.cause == Cause::AuthorSplitsLine) {
        refusal.field = Field::Author;
        refusal.problem = controlCharacterIn(error.text);
        return;
    }
    if (error.cause != Cause::HeadwordSplitsLine) {
        return;
    }
    for (int slot = 1; slot <= tables.PhraseCount; ++slot) {
        if (tables.PhraseNames[slot] != error.text) {
            continue;
        }
        for (const auto& [field, text] :
             {std::pair{Field::Headword, &tables.PhraseNames[slot]},
              std::pair{Field::Description, &tables.PhraseTexts[slot]}}) {
            if (auto problem = controlCharacterIn(*text)) {
                refusal.field = field;
                refusal.problem = problem;
                return;
            }
        }
    }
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
            return Refusal{Reason::TooLong, field, std::nullopt, text->size()};
        }
    }
    return std::nullopt;
}

} // namespace

EntryDatabase::EntryDatabase(QString folder, QObject* parent)
    : QObject(parent)
    , m_store(std::move(folder)) {
    m_store.setCodeKey(store::ProgramCodeKey);
}

QStringList EntryDatabase::headwords() const {
    const store::EntryTables& t = m_store.tables();
    QStringList out;
    out.reserve(t.PhraseCount);
    for (int i = 1; i <= t.PhraseCount; ++i) {
        out.append(t.PhraseNames[i]);
    }
    return out;
}

QList<Entry> EntryDatabase::entries() const {
    const store::EntryTables& t = m_store.tables();
    QList<Entry> out;
    out.reserve(t.PhraseCount);
    for (int i = 1; i <= t.PhraseCount; ++i) {
        out.append({t.PhraseNames[i], t.PhraseTexts[i]});
    }
    return out;
}

int EntryDatabase::count() const {
    return m_store.tables().PhraseCount;
}

std::optional<QString> EntryDatabase::descriptionOf(const QString& headword) const {
    const store::EntryTables& t = m_store.tables();
    if (const int slot = t.findPhrase(headword)) {
        return t.PhraseTexts[slot];
    }
    return std::nullopt;
}

bool EntryDatabase::contains(const QString& headword) const {
    return m_store.tables().findPhrase(headword) != 0;
}

QStringList EntryDatabase::authors() const {
    const store::EntryTables& t = m_store.tables();
    QStringList out;
    out.reserve(t.AuthorCount);
    for (int i = 1; i <= t.AuthorCount; ++i) {
        out.append(t.AuthorNames[i]);
    }
    return out;
}

void EntryDatabase::setFaultForTesting(std::function<int(store::FileStep)> fault) {
    m_store.setFaultForTesting(std::move(fault));
}

Outcome EntryDatabase::locked(const std::function<Outcome()>& operation, int waitMs,
                              Access access) {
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
    if (auto error = m_store.beginOperation()) {
        return refused(Reason::LoadFailed, std::move(*error));
    }
    const auto end = qScopeGuard([this] { m_store.endOperation(); });
    store::DatabaseLock lock(m_store.databaseFolder());
    switch (lock.acquire(waitMs)) {
    case store::DatabaseLock::State::Held:
        break;
    case store::DatabaseLock::State::Busy:
        return refused(Reason::Busy, lock.failure());
    case store::DatabaseLock::State::Unavailable:
        if (access == Access::Change) {
            return refused(Reason::Unlockable, lock.failure());
        }
        break;
    }
    return operation();
}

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
    return readDatabase(&EntryDatabase::refreshed);
}

Outcome EntryDatabase::readDatabase(void (EntryDatabase::*told)()) {
    Outcome read;
    if (auto error = m_store.load()) {
        if (error->kind != store::StoreError::Kind::Leftover) {
            return refused(Reason::LoadFailed, std::move(*error));
        }
        read.notice = std::move(*error); // read all the same
    }
    m_authorsAtLastLoad = authors();
    tell([this, told] { emit(this->*told)(); });
    return read;
}

Outcome EntryDatabase::load() {
    return locked([this] { return readDatabase(&EntryDatabase::reloaded); },
                  store::DatabaseLock::WaitMs, Access::Read);
}

Outcome EntryDatabase::refresh() {
    if (!m_store.diskChanged()) {
        return {};
    }
    return locked([this] { return bringUpToDate(); }, 0, Access::Read);
}

Outcome EntryDatabase::save(const store::EntryTables& snapshot) {
    auto error = m_store.save();
    if (error && !error->databaseWritten) {
        Refusal refusal{Reason::SaveFailed};
        findSplitLine(*error, m_store.tables(), refusal); // in the tables that were to be saved
        m_store.tables() = snapshot;
        refusal.error = std::move(*error);
        return refused(std::move(refusal));
    }
    Outcome done;
    done.notice = std::move(error);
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
            if (tables.findPhraseIgnoringCase(headword) != 0) {
                return refused(Reason::HeadwordInUse);
            }
            if (auto refusal = textRefusal(headword, description, author)) {
                return refused(std::move(*refusal));
            }
            const bool newAuthor = tables.findAuthor(author) == 0;
            if (tables.phrasesFull()) {
                return refused(Reason::EntriesFull);
            }
            if (newAuthor && tables.authorsFull()) {
                return refused(Refusal{Reason::AuthorsFull, Field::Author});
            }
            const store::EntryTables snapshot = tables;
            // Both fit: the tables were looked at above.
            [[maybe_unused]] const bool added = tables.appendPhrase(headword, description) &&
                                                (!newAuthor || tables.appendAuthor(author));
            Q_ASSERT(added);
            Outcome outcome = save(snapshot);
            if (outcome.ok()) {
                Change change{Change::Kind::Add};
                change.entry = {tables.PhraseCount, headword, description};
                if (newAuthor) {
                    change.authorAdded = author;
                }
                remember(std::move(change));
                tell([this, headword] { emit entryAdded(headword); });
            }
            return outcome;
        },
        store::DatabaseLock::WaitMs, Access::Change);
}

Outcome EntryDatabase::deleteEntry(const QString& headword) {
    return locked(
        [&]() -> Outcome {
            const bool wasThere = contains(headword);
            if (Outcome fresh = bringUpToDate(); !fresh.ok()) {
                return fresh;
            }
            store::EntryTables& tables = m_store.tables();
            const int slot = tables.findPhrase(headword);
            if (slot == 0) {
                // Deleted meanwhile by another copy: gone, as the user wanted.
                return wasThere ? Outcome{} : refused(Reason::NotFound);
            }
            const store::EntryTables snapshot = tables;
            Change change{Change::Kind::Delete};
            change.entry = {slot, headword, tables.PhraseTexts[slot]};
            tables.removePhrase(slot);
            Outcome outcome = save(snapshot);
            if (outcome.ok()) {
                change.namesakesLeft = countIgnoringCase(tables, headword);
                remember(std::move(change));
                tell([this, headword] { emit entryRemoved(headword); });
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
                return refused(Reason::FileRefused, merged.error());
            }
            store::MergeResult& merge = merged.value();
            if (merge.entriesOver) {
                return mergeOver(Reason::EntriesOver, fileName);
            }
            if (merge.authorsOver) {
                return mergeOver(Reason::AuthorsOver, fileName);
            }
            const store::EntryTables snapshot = m_store.tables();
            m_store.tables() = std::move(merge.tables);
            Outcome outcome = save(snapshot);
            if (!outcome.ok()) {
                return outcome;
            }
            Change change{Change::Kind::Import};
            change.fileName = fileName;
            const store::EntryTables& now = m_store.tables();
            for (int i = snapshot.PhraseCount + 1; i <= now.PhraseCount; ++i) {
                change.entriesAdded.append({i, now.PhraseNames[i], now.PhraseTexts[i]});
            }
            for (int i = snapshot.AuthorCount + 1; i <= now.AuthorCount; ++i) {
                change.authorsAdded.append(now.AuthorNames[i]);
            }
            if (!change.entriesAdded.isEmpty() || !change.authorsAdded.isEmpty()) {
                remember(std::move(change));
            }
            tell([this] { emit mergeSaved(); });
            // The merged database is read back as it now stands on the disk.
            Outcome read = readDatabase(&EntryDatabase::reloaded);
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

void EntryDatabase::remember(Change change) {
    m_history.append(std::move(change));
    tell([this] { emit historyChanged(); });
}

std::optional<SlotEntry> EntryDatabase::entryAt(int slot) const {
    const store::EntryTables& t = m_store.tables();
    if (slot < 1 || slot > t.PhraseCount) {
        return std::nullopt;
    }
    return SlotEntry{slot, t.PhraseNames[slot], t.PhraseTexts[slot]};
}

std::optional<SlotEntry> EntryDatabase::entryNamed(const QString& headword) const {
    return entryAt(m_store.tables().findPhrase(headword));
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
                if (const int other = tables.findPhrase(was.headword)) {
                    Refusal refusal{Reason::ChangedElsewhere};
                    refusal.current =
                        SlotEntry{other, tables.PhraseNames[other], tables.PhraseTexts[other]};
                    return refused(std::move(refusal));
                }
                return refused(Reason::Gone);
            }
            if (headword != was.headword && tables.findPhraseIgnoringCase(headword, slot) != 0) {
                return refused(Reason::HeadwordInUse);
            }
            if (auto refusal = textRefusal(headword, description, author)) {
                return refused(std::move(*refusal));
            }
            const bool newAuthor = !author.isEmpty() && tables.findAuthor(author) == 0;
            if (newAuthor && tables.authorsFull()) {
                return refused(Refusal{Reason::AuthorsFull, Field::Author});
            }
            if (headword == was.headword && description == was.description && !newAuthor) {
                return {};
            }
            const store::EntryTables snapshot = tables;
            const QString oldHeadword = tables.PhraseNames[slot];
            tables.PhraseNames[slot] = headword;
            tables.PhraseTexts[slot] = description;
            // The author list was checked just before.
            [[maybe_unused]] const bool added = !newAuthor || tables.appendAuthor(author);
            Q_ASSERT(added);
            Outcome outcome = save(snapshot);
            if (outcome.ok()) {
                Change change{Change::Kind::Correct};
                change.entry = {slot, headword, description};
                change.before = {slot, snapshot.PhraseNames[slot], snapshot.PhraseTexts[slot]};
                if (newAuthor) {
                    change.authorAdded = author;
                }
                remember(std::move(change));
                tell([this, slot, oldHeadword, headword] {
                    emit entryCorrected(slot, oldHeadword, headword);
                });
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

Outcome EntryDatabase::undoLastChange() {
    if (m_history.isEmpty()) {
        return refused(Reason::NothingToUndo);
    }
    return locked(
        [&]() -> Outcome {
            if (Outcome fresh = bringUpToDate(); !fresh.ok()) {
                return fresh;
            }
            store::EntryTables& tables = m_store.tables();
            const store::EntryTables snapshot = tables;
            const Change change = m_history.last();
            const UndoResult undo = undoChange(tables, change);
            switch (undo.obstacle) {
            case UndoObstacle::None:
                break;
            case UndoObstacle::EntryGone:
            case UndoObstacle::EntryChanged:
            case UndoObstacle::NothingLeft:
                // Never to be undone now: the one before it is next.
                m_history.removeLast();
                tell([this] { emit historyChanged(); });
                [[fallthrough]];
            case UndoObstacle::HeadwordInUse:
            case UndoObstacle::EntriesFull: {
                Refusal refusal{Reason::UndoRefused};
                refusal.obstacle = undo.obstacle;
                refusal.change = change;
                return refused(std::move(refusal));
            }
            }
            Outcome outcome = save(snapshot);
            if (outcome.ok()) {
                m_history.removeLast();
                tell([this, slot = undo.slot] {
                    emit undone(slot);
                    emit historyChanged();
                });
            }
            return outcome;
        },
        store::DatabaseLock::WaitMs, Access::Change);
}

} // namespace model
