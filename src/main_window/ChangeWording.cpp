// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "main_window/ChangeWording.h"

#include "model/EntryDatabase.h"

namespace main_window {

QString ChangeWording::name(const model::Change& change) {
    QString what;
    QString name = change.entry.headword;
    switch (change.kind) {
    case model::Change::Kind::Add:
        what = QStringLiteral("dodanie");
        break;
    case model::Change::Kind::Delete:
        what = QStringLiteral("usunięcie");
        break;
    case model::Change::Kind::Correct:
        what = QStringLiteral("poprawienie");
        break;
    case model::Change::Kind::Import:
        what = QStringLiteral("wczytanie pliku");
        name = change.fileName;
        break;
    }
    constexpr int Longest = 40;
    if (name.size() > Longest) {
        name = name.left(Longest - 1) + QChar(0x2026);
    }
    return QStringLiteral("%1 „%2”").arg(what, name);
}

QString ChangeWording::itemCaption(const QString& command,
                                   const std::optional<model::Change>& change) {
    if (!change) {
        return command;
    }
    QString named = name(*change);
    named.replace(QLatin1Char('&'), QStringLiteral("&&")); // not an access key
    return command + QLatin1Char(' ') + named;
}

QString ChangeWording::takenBack(const model::DatabaseChange& change) {
    if (change.kind == model::DatabaseChange::Kind::Undone) {
        return QStringLiteral("Cofnięto %1. Przywraca je Ponów (Ctrl+Shift+Z lub Ctrl+Y).")
            .arg(name(*change.change));
    }
    if (change.kind == model::DatabaseChange::Kind::Redone) {
        return QStringLiteral("Ponowiono %1. Cofa je Cofnij (Ctrl+Z).").arg(name(*change.change));
    }
    return QString();
}

} // namespace main_window
