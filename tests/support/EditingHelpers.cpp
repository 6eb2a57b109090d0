// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "support/EditingHelpers.h"
#include "support/Controls.h"
#include "support/StoreReports.h"

#include "main_window/MainWindow.h"
#include "model/EntryDatabase.h"
#include "store/LineScrambler.h"
#include "store/RecordFile.h"
#include "toolkit/SimpleComboBox.h"

store::EntryTables tablesOnDisk(const QString& folder) {
    store::EntryStore reader(folder);
    if (storeReport(reader.load())) {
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
        (void)tables.appendEntry(entry.headword, entry.description);
    }
    return tables;
}

QStringList listItems(const main_window::MainWindow& mainWindow) {
    QStringList items;
    for (int i = 0; i < ui::list(mainWindow)->rowCount(); ++i) {
        items << ui::list(mainWindow)->rowText(i);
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

bool writeTables(const QString& folder, const store::EntryTables& tables) {
    const auto plain = store::writeRecords(tables);
    QFile file(folder + QStringLiteral("/dane.kvx"));
    return plain && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(store::scrambleFile(*plain, store::ProgramShiftAmounts)) > 0;
}

namespace {

bool splitsWhenScrambled(const store::EntryTables& tables) {
    const auto plain = store::writeRecords(tables);
    return plain && store::firstLineSplitByScrambling(
                        *plain, store::scrambleFile(*plain, store::ProgramShiftAmounts)) != 0;
}

} // namespace

std::optional<QString> controlCharactersSplitBy(
    const std::function<store::EntryTables(const QString& pair, bool changed)>& tables) {
    // TAB is stored as it is, CR and LF would end the line in the file itself.
    const auto usable = [](char16_t c) { return c != u'\t' && c != u'\n' && c != u'\r'; };
    for (char16_t a = 1; a < 0x20; ++a) {
        for (char16_t b = 1; b < 0x20; ++b) {
            if (!usable(a) || !usable(b)) {
                continue;
            }
            const QString pair = QString(QChar(a)) + QChar(b);
            if (!splitsWhenScrambled(tables(pair, false)) &&
                splitsWhenScrambled(tables(pair, true))) {
                return pair;
            }
        }
    }
    return std::nullopt;
}
