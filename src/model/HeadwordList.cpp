// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/HeadwordList.h"

#include "model/EntryDatabase.h"

#include <QHash>

#include <algorithm>
#include <iterator>

namespace model {

HeadwordList::HeadwordList(const EntryDatabase& database, QObject* parent)
    : QAbstractListModel(parent)
    , m_database(database) {
    connect(&database, &EntryDatabase::changed, this, &HeadwordList::changed);
    m_rows = rowsOfDatabase();
}

void HeadwordList::changed(const DatabaseChange& change) {
    switch (change.kind) {
    case DatabaseChange::Kind::Loaded:
        reset();
        return;
    case DatabaseChange::Kind::Imported:
        // The database is read back at once (Loaded); should that fail, the rows stay what the
        // main window showed, as the import's message says.
        return;
    case DatabaseChange::Kind::Refreshed:
    case DatabaseChange::Kind::Added:
    case DatabaseChange::Kind::Deleted:
    case DatabaseChange::Kind::Corrected:
    case DatabaseChange::Kind::Undone:
    case DatabaseChange::Kind::Redone:
        follow();
        return;
    }
}

int HeadwordList::rowCount(const QModelIndex& parent) const {
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HeadwordList::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Row& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.headword;
    case DescriptionRole:
        return row.description;
    default:
        return {};
    }
}

// Rows with equal headwords stand in database order, so the nth such entry has the nth such row.
// With Kot, Dom, Kot, slot 3 has one Kot before it; the rows are Dom, Kot, Kot, and the result is
// row 2. Gives -1 for a slot out of range or a headword not among the rows.
int HeadwordList::rowOfSlot(int slot) const {
    const QStringList headwords = m_database.headwords();
    if (slot < 1 || slot > headwords.size()) {
        return -1;
    }
    const QString& headword = headwords[slot - 1];
    // How many entries before it bear exactly its headword: it has the row after theirs.
    qsizetype before = 0;
    for (int i = 0; i < slot - 1; ++i) {
        before += headwords[i] == headword ? 1 : 0;
    }
    for (size_t row = 0; row < m_rows.size(); ++row) {
        // The count goes down only on a matching headword, because && skips the decrement
        // otherwise.
        if (m_rows[row].headword == headword && before-- == 0) {
            return int(row);
        }
    }
    return -1;
}

QHash<int, QByteArray> HeadwordList::roleNames() const {
    return {{Qt::DisplayRole, "headword"}, {DescriptionRole, "description"}};
}

std::vector<HeadwordList::Row> HeadwordList::rowsOfDatabase() const {
    // Sort keys already made are taken over by headword, which saves making them again on each
    // change. For duplicates the last row's index stays, which serves as well, since the key comes
    // from the headword alone.
    QHash<QString, qsizetype> held;
    held.reserve(qsizetype(m_rows.size()));
    for (size_t i = 0; i < m_rows.size(); ++i) {
        held.insert(m_rows[i].headword, qsizetype(i));
    }
    const QList<Entry> entries = m_database.entries();
    QHash<QString, QString> shown; // the first description of each headword
    shown.reserve(entries.size());
    std::vector<Row> rows;
    rows.reserve(size_t(entries.size()));
    for (const Entry& entry : entries) {
        if (!shown.contains(entry.headword)) {
            shown.insert(entry.headword, entry.description);
        }
        const auto kept = held.constFind(entry.headword);
        rows.push_back(
            {entry.headword, QString(),
             kept != held.cend() ? m_rows[size_t(*kept)].key : m_order.key(entry.headword)});
    }
    // Entries sharing a headword all show the first one's description, so their rows are
    // interchangeable and follow can match them by headword.
    for (Row& row : rows) {
        row.description = shown.value(row.headword);
    }
    // Stable, so that rows comparing equal stay in database order.
    std::stable_sort(rows.begin(), rows.end(),
                     [this](const Row& a, const Row& b) { return compare(a, b) < 0; });
    return rows;
}

void HeadwordList::reset() {
    beginResetModel();
    m_rows = rowsOfDatabase();
    endResetModel();
}

void HeadwordList::follow() {
    std::vector<Row> next = rowsOfDatabase();
    // One walk down both lists in their common order. A row held that sorts before the next
    // row wanted is gone; a row wanted that sorts before the next row held is new; between
    // rows that sort as equal, a row held stays when it is the next wanted, and goes unless
    // it is wanted further on among them.
    size_t at = 0;
    // The rows before at already match those before want.
    size_t want = 0;
    int firstChanged = -1;
    int lastChanged = -1;
    while (want < next.size() || at < m_rows.size()) {
        if (at < m_rows.size() && (want == next.size() || compare(m_rows[at], next[want]) < 0)) {
            // The whole run goes in one removal; at stays, as the next row moves into its place.
            size_t end = at + 1;
            while (end < m_rows.size() &&
                   (want == next.size() || compare(m_rows[end], next[want]) < 0)) {
                ++end;
            }
            beginRemoveRows({}, int(at), int(end - 1));
            m_rows.erase(m_rows.begin() + qsizetype(at), m_rows.begin() + qsizetype(end));
            endRemoveRows();
            continue;
        }
        if (at == m_rows.size() || compare(next[want], m_rows[at]) < 0) {
            size_t end = want + 1;
            while (end < next.size() &&
                   (at == m_rows.size() || compare(next[end], m_rows[at]) < 0)) {
                ++end;
            }
            // The last row is inclusive: at 2, want 5 and end 8 insert rows 2 to 4.
            beginInsertRows({}, int(at), int(at + end - want - 1));
            m_rows.insert(m_rows.begin() + qsizetype(at),
                          std::make_move_iterator(next.begin() + qsizetype(want)),
                          std::make_move_iterator(next.begin() + qsizetype(end)));
            endInsertRows();
            at += end - want;
            want = end;
            continue;
        }
        Row& held = m_rows[at];
        if (held.headword == next[want].headword) {
            if (held.description != next[want].description) {
                held.description = next[want].description;
                // Later edits happen at or after at, so the row numbers noted here stay right.
                firstChanged = firstChanged < 0 ? int(at) : firstChanged;
                lastChanged = int(at);
            }
            ++at;
            ++want;
            continue;
        }
        // Here the two sort as equal but differ in headword. Held X, Y and wanted Y, X: Y goes in
        // before X, X stays, and the old Y is removed at the end.
        bool wantedLater = false;
        for (size_t k = want + 1; k < next.size() && compare(held, next[k]) == 0; ++k) {
            if (next[k].headword == held.headword) {
                wantedLater = true;
                break;
            }
        }
        if (wantedLater) {
            beginInsertRows({}, int(at), int(at));
            m_rows.insert(m_rows.begin() + qsizetype(at), std::move(next[want]));
            endInsertRows();
            ++at;
            ++want;
        } else {
            beginRemoveRows({}, int(at), int(at));
            m_rows.erase(m_rows.begin() + qsizetype(at));
            endRemoveRows();
        }
    }
    if (firstChanged >= 0) {
        // One signal spans the first to the last changed row, perhaps with unchanged ones between.
        emit dataChanged(index(firstChanged), index(lastChanged), {DescriptionRole});
    }
}

} // namespace model
