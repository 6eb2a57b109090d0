// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/Undo.h"

#include "model/EntryDatabase.h"
#include "model/Messages.h"
#include "toolkit/MessageBoxes.h"

namespace editing {

Undo::Undo(model::EntryDatabase& model, toolkit::MessageBoxes& messages)
    : m_model(model)
    , m_messages(messages) {}

bool Undo::undoLast(QWidget* parent) {
    if (!m_model.lastChange()) {
        return false; // the menu item is disabled then; its key does nothing either
    }
    return report(parent, QStringLiteral("Cofnij"), m_model.undoLastChange(), true);
}

bool Undo::redoLast(QWidget* parent) {
    if (!m_model.nextRedo()) {
        return false;
    }
    return report(parent, QStringLiteral("Ponów"), m_model.redoUndoneChange(), false);
}

bool Undo::report(QWidget* parent, const QString& title, const model::Outcome& outcome, bool undo) {
    if (!outcome.ok()) {
        const QString why = model::messageOf(*outcome.refusal).value_or(QString());
        // Only a change that stays the next one can be put aside.
        const auto* undoRefused = outcome.refusal->as<model::Refusal::UndoRefused>();
        const auto* redoRefused = outcome.refusal->as<model::Refusal::RedoRefused>();
        const bool stillNext =
            (undoRefused && undoRefused->stillNext) || (redoRefused && redoRefused->stillNext);
        if (!stillNext) {
            m_messages.refuse(parent, title, why);
        } else if (m_messages.ask(parent, title,
                                  why + QStringLiteral("\n\n") + model::putAsideQuestion(undo))) {
            if (undo) {
                m_model.putAsideLastChange();
            } else {
                m_model.putAsideRedo();
            }
        }
        return false;
    }
    if (!outcome.left.isEmpty()) {
        m_messages.tell(parent, title, model::leftAloneText(outcome.left));
    }
    if (outcome.notice) {
        m_messages.tell(parent, title, model::messageOf(*outcome.notice));
    }
    return true;
}

} // namespace editing
