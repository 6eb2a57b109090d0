// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/Deletion.h"

#include "model/EntryDatabase.h"
#include "toolkit/MessageBoxes.h"

namespace editing {

Deletion::Deletion(model::EntryDatabase& model, toolkit::MessageBoxes& messages)
    : m_model(model)
    , m_messages(messages) {}

bool Deletion::mnuUsun_Click(QWidget* parent, const QString& chosen) {
    const QString title = QStringLiteral("Usuń");
    if (chosen.isEmpty() || !m_model.contains(chosen)) {
        m_messages.refuse(parent, title, QStringLiteral("Nie wybrano hasła do usunięcia!"));
        return false;
    }
    if (!m_messages.ask(parent, title,
                        QStringLiteral("Na pewno usunąć hasło: ") + chosen + QLatin1Char('?'))) {
        return false;
    }
    const model::Outcome outcome = m_model.deleteEntry(chosen);
    if (!outcome.ok()) {
        m_messages.refuse(parent, title,
                          outcome.refusal->reason == model::Refusal::Reason::NotFound
                              ? QStringLiteral("Nie wybrano hasła do usunięcia!")
                              : outcome.refusal->message);
        return false;
    }
    if (outcome.notice) {
        m_messages.tell(parent, title, *outcome.notice);
    }
    return true;
}

} // namespace editing
