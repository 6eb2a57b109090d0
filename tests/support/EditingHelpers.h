// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "store/EntryStore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace main_window {
class MainWindow;
}

namespace model {
class EntryDatabase;
}

// What the database file holds now, read with a store of its own.
store::EntryTables tablesOnDisk(const QString& folder);

// What the model holds, laid out as tables, to compare with what the disk holds.
store::EntryTables tablesOf(const model::EntryDatabase& model);

// The entries and the authors as a fresh copy of the program reads them from the disk: the
// entries as headword=description in slot order; "<unreadable>" when it cannot read them.
QStringList entriesOnDisk(const QString& folder);
QStringList authorsOnDisk(const QString& folder);

// The headwords of the main list in display order.
QStringList listItems(const main_window::MainWindow& mainWindow);

// Writes the tables as the database file of the folder, in the writer's layout; false when it
// cannot.
bool writeTables(const QString& folder, const store::EntryTables& tables);

// Two control characters that a file made elsewhere may carry in a text, and that scramble into
// a line end only once a change has moved the lines before them: the first pair for which the
// file of tables(pair, false) reads back whole and that of tables(pair, true) would not.
std::optional<QString> controlCharactersSplitBy(
    const std::function<store::EntryTables(const QString& pair, bool changed)>& tables);
