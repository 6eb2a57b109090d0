// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "support/EditingHelpers.h"
#include "support/Controls.h"

#include "main_window/Zor.h"
#include "model/EntryDatabase.h"
#include "toolkit/SimpleComboBox.h"

// Gives editing tests comparable snapshots of the entries in three places: in the files of a
// folder, in a model and in the main window's list. The disk functions load the folder afresh with
// an object of their own, so they show what was really saved and not what a running model
// remembers.
store::EntryTables tablesOnDisk(const QString& folder) {
    store::EntryStore reader(folder);
    // A result that tests true means the load failed. That is only warned about, and the reader's
    // tables are returned all the same.
    if (reader.load()) {
        qWarning("the database on disk could not be read");
    }
    return reader.tables();
}

store::EntryTables tablesOf(const model::EntryDatabase& model) {
    // What the model holds fits the tables it holds them in.
    store::EntryTables tables;
    for (const QString& author : model.authors()) {
        (void)tables.appendAuthor(author);
    }
    for (const model::Entry& entry : model.entries()) {
        (void)tables.appendPhrase(entry.headword, entry.description);
    }
    return tables;
}

QStringList listItems(const Zor& zor) {
    QStringList items;
    for (int i = 0; i < ui::List(zor)->ListCount(); ++i) {
        items << ui::List(zor)->List(i);
    }
    return items;
}

QStringList entriesOnDisk(const QString& folder) {
    model::EntryDatabase fresh(folder);
    if (!fresh.load().ok()) {
        // The marker keeps a failed load apart from a database that has no entries, which gives an
        // empty list.
        return {QStringLiteral("<unreadable>")};
    }
    QStringList out;
    for (const model::Entry& entry : fresh.entries()) {
        out << entry.headword + QLatin1Char('=') + entry.description;
    }
    return out;
}

QStringList authorsOnDisk(const QString& folder) {
    model::EntryDatabase fresh(folder);
    return fresh.load().ok() ? fresh.authors() : QStringList{QStringLiteral("<unreadable>")};
}
