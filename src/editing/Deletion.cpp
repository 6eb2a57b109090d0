// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/Deletion.h"

#include "app/Program.h"
#include "main_window/Zor.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/SimpleComboBox.h"

namespace editing {

void deleteChosenEntry(Program& program) {
    Zor& zor = program.zor();
    store::EntryTables& tables = program.store().tables();
    const QString title = QStringLiteral("Usuń");
    const int current = zor.List->ListIndex();
    const QString chosen = current >= 0 ? zor.List->List(current) : QString();

    if (chosen.isEmpty() || tables.findPhrase(chosen) == 0) {
        program.messages().refuse(&zor, title, QStringLiteral("Nie wybrano hasła do usunięcia!"));
        return;
    }
    if (!program.messages().ask(
            &zor, title, QStringLiteral("Na pewno usunąć hasło: ") + chosen + QLatin1Char('?'))) {
        return;
    }
    const store::EntryTables before = tables;
    const int slot = tables.findPhrase(chosen);
    zor.List->RemoveItem(current);
    tables.removePhrase(slot);
    program.runSaveSequence(&zor, title, before);
}

} // namespace editing
