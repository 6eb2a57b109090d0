// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/NewEntryDialog.h"

#include "model/EntryDatabase.h"
#include "model/Messages.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/SimpleComboBox.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace editing {

namespace {

const QString Title = QStringLiteral("Nowe hasło");

} // namespace

NewEntryDialog::NewEntryDialog(model::EntryDatabase& model, toolkit::MessageBoxes& messages)
    : EntryForm(model, {QStringLiteral("NoweHaslo"), Title, QStringLiteral("Nowe hasło:"),
                        QStringLiteral("Nowe hasło")})
    , m_messages(messages) {}

void NewEntryDialog::showEvent(QShowEvent* event) {
    // Each opening starts in the headword field, wherever the cursor was when it closed.
    m_headwordField->setFocus();
    BorderlessDialog::showEvent(event);
}

void NewEntryDialog::confirm() {
    addEntry();
}

// The model words every refusal but the headword in use, which is the dialog's own.
QString NewEntryDialog::refusalText(const model::Refusal& refusal) const {
    return model::messageOf(refusal).value_or(QStringLiteral("Podane hasło już istnieje!"));
}

void NewEntryDialog::addEntry() {
    const QString headword = m_headwordField->text();
    const QString description = m_descriptionBox->toPlainText();
    const QString author = m_authorBox->text();
    if (headword.isEmpty() || description.isEmpty() || author.isEmpty()) {
        return;
    }
    const model::Outcome outcome = m_model.addEntry(headword, singleLine(description), author);
    if (!outcome.ok()) {
        // Nothing was saved: the fields keep what was typed.
        m_messages.refuse(this, Title, refusalText(*outcome.refusal));
        return;
    }
    if (outcome.notice) {
        m_messages.tell(this, Title, model::messageOf(*outcome.notice));
    }
    clearFields();
    closeInOrder({Step::EnableMain, Step::ShowMain, Step::HideDialog});
}

void NewEntryDialog::cancel() {
    clearFields();
    closeInOrder({Step::EnableMain, Step::HideDialog, Step::ShowMain});
}

} // namespace editing
