// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "model/PolishOrder.h"

#include <QAbstractListModel>
#include <QString>

#include <vector>

namespace model {

class EntryDatabase;
struct DatabaseChange;

// The headwords of the database as a list for a view: one row per entry, in the program's
// Polish order (entries whose headwords sort as equal keep the database's order). A row's
// Qt::DisplayRole is its headword exactly; its DescriptionRole is the description that
// choosing it shows, which is that of the first entry in the database's order with exactly
// this headword (entries that share a headword all show the first one's).
//
// It follows the database's change signal from the moment it is made, so a window that
// makes it before connecting its own slots reads it up to date in them. A full load (at start,
// after an import) resets it; any other change (an entry added or removed here, another
// copy's change read in) inserts and removes only the rows that changed, so a view keeps its
// current row, its selection and its place wherever those rows are still there.
class HeadwordList : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { DescriptionRole = Qt::UserRole + 1 };

    explicit HeadwordList(const EntryDatabase& database, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row of the entry in this slot of the database (from 1), -1 when there is none.
    // Entries with exactly the same headword have their rows in the database's order.
    int rowOfSlot(int slot) const;

private:
    struct Row {
        QString headword;
        QString description;
        PolishOrder::Key key;
    };

    // The rows the database's entries make now, in order; keys are reused from the rows held.
    std::vector<Row> rowsOfDatabase() const;
    void changed(const DatabaseChange& change);
    void reset();
    // Brings the rows to the database's entries by inserting and removing the rows that
    // differ, and telling which descriptions changed.
    void follow();
    int compare(const Row& a, const Row& b) const { return a.key.compare(b.key); }

    const EntryDatabase& m_database;
    PolishOrder m_order;
    std::vector<Row> m_rows;
};

} // namespace model
