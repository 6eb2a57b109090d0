// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/Undo.h"

#include "model/EntryDatabase.h"
#include "toolkit/MessageBoxes.h"

namespace editing {
namespace {

const QString Title = QStringLiteral("Cofnij");
const QString NothingChanged = QStringLiteral(" Nic nie zostało zmienione.");

// The entry a change is about, as the user knows it.
QString subject(const model::Change& change) {
    switch (change.kind) {
    case model::Change::Kind::Add:
    case model::Change::Kind::Delete:
    case model::Change::Kind::Correct:
        return change.entry.headword;
    case model::Change::Kind::Import:
        return change.fileName;
    }
    return {};
}

QString obstacleText(model::UndoObstacle obstacle, const model::Change& change) {
    const QString name = subject(change);
    switch (obstacle) {
    case model::UndoObstacle::EntryGone:
        return QStringLiteral("Nie można cofnąć tej zmiany: hasła „%1” nie ma już w bazie, "
                              "bo w tym czasie usunęła je albo zmieniła inna kopia programu.")
                   .arg(name) +
               NothingChanged;
    case model::UndoObstacle::EntryChanged:
        return QStringLiteral("Nie można cofnąć tej zmiany: hasło „%1” zmieniła w tym czasie "
                              "inna kopia programu.")
                   .arg(name) +
               NothingChanged;
    case model::UndoObstacle::HeadwordInUse:
        return QStringLiteral("Nie można cofnąć tej zmiany: hasło „%1” jest już w bazie, bo w "
                              "tym czasie dodała je inna kopia programu.")
                   .arg(name) +
               NothingChanged;
    case model::UndoObstacle::EntriesFull:
        return QStringLiteral("Nie można cofnąć tej zmiany: baza haseł jest pełna, mieści "
                              "najwyżej %1 haseł.")
                   .arg(model::EntryDatabase::EntryCapacity) +
               NothingChanged;
    case model::UndoObstacle::NothingLeft:
        return QStringLiteral("Nie można cofnąć wczytania pliku „%1”: wszystko, co z niego "
                              "dodano, zmieniła albo usunęła w tym czasie inna kopia programu.")
                   .arg(name) +
               NothingChanged;
    case model::UndoObstacle::None:
        break;
    }
    return {};
}

} // namespace

Undo::Undo(model::EntryDatabase& model, toolkit::MessageBoxes& messages)
    : m_model(model)
    , m_messages(messages) {}

bool Undo::mnuCofnij_Click(QWidget* parent) {
    const std::optional<model::Change> change = m_model.lastChange();
    if (!change) {
        return false; // the menu item is disabled then; its key does nothing either
    }
    const model::Outcome outcome = m_model.undoLastChange();
    if (!outcome.ok()) {
        const model::Refusal& refusal = *outcome.refusal;
        m_messages.refuse(parent, Title,
                          refusal.reason == model::Refusal::Reason::UndoRefused
                              ? obstacleText(refusal.obstacle, *change)
                              : refusal.message);
        return false;
    }
    if (outcome.notice) {
        m_messages.tell(parent, Title, *outcome.notice);
    }
    return true;
}

} // namespace editing
