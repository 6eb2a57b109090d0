// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/Deletion.h"

#include "model/EntryDatabase.h"
#include "model/Messages.h"
#include "toolkit/MessageBoxes.h"

namespace editing {

Deletion::Deletion(model::EntryDatabase& model, toolkit::MessageBoxes& messages)
    : m_model(model)
    , m_messages(messages) {}

bool Deletion::deleteChosen(QWidget* parent, const QString& chosen) {
    const QString title = QStringLiteral("Usuń");
    const QString notChosen = QStringLiteral("Nie wybrano hasła do usunięcia!");
    if (chosen.isEmpty() || !m_model.contains(chosen)) {
        m_messages.refuse(parent, title, notChosen);
        return false;
    }
    if (!m_messages.ask(parent, title,
                        QStringLiteral("Na pewno usunąć hasło: ") + chosen + QLatin1Char('?'))) {
        return false;
    }
    const model::Outcome outcome = m_model.deleteEntry(chosen);
    if (!outcome.ok()) {
        // A headword that is not there is the deletion's own refusal; the model words the rest.
        m_messages.refuse(parent, title, model::messageOf(*outcome.refusal).value_or(notChosen));
        return false;
    }
    if (outcome.notice) {
        m_messages.tell(parent, title, model::messageOf(*outcome.notice));
    }
    return true;
}

} // namespace editing
