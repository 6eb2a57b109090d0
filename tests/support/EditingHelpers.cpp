// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "support/EditingHelpers.h"

#include "main_window/Zor.h"
#include "toolkit/SimpleComboBox.h"

store::EntryTables tablesOnDisk(const QString& folder) {
    store::EntryStore reader(folder);
    if (reader.load()) {
        qWarning("the database on disk could not be read");
    }
    return reader.tables();
}

QStringList listItems(const Zor& zor) {
    QStringList items;
    for (int i = 0; i < zor.List->ListCount(); ++i) {
        items << zor.List->List(i);
    }
    return items;
}
