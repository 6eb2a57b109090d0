// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/Undo.h"

#include "model/EntryDatabase.h"
#include "model/Messages.h"
#include "toolkit/MessageBoxes.h"

namespace editing {
namespace {

const QString Title = QStringLiteral("Cofnij");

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
        m_messages.refuse(parent, Title, model::messageOf(*outcome.refusal).value_or(QString()));
        return false;
    }
    if (outcome.notice) {
        m_messages.tell(parent, Title, model::messageOf(*outcome.notice));
    }
    return true;
}

} // namespace editing
