// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/CorrectEntryDialog.h"

#include "model/EntryDatabase.h"
#include "model/Messages.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/SimpleComboBox.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace editing {

namespace {

const QString Title = QStringLiteral("Popraw hasło");

} // namespace

CorrectEntryDialog::CorrectEntryDialog(model::EntryDatabase& model, toolkit::MessageBoxes& messages)
    : EntryForm(model, {QStringLiteral("PoprawHaslo"), Title, QStringLiteral("Popraw hasło:"),
                        QStringLiteral("Hasło")})
    , m_messages(messages) {}

bool CorrectEntryDialog::openFor(QWidget* parent, const QString& chosen) {
    const std::optional<model::SlotEntry> entry =
        chosen.isEmpty() ? std::nullopt : m_model.entryNamed(chosen);
    if (!entry) {
        m_messages.refuse(parent, Title, QStringLiteral("Nie wybrano hasła do poprawienia!"));
        return false;
    }
    m_was = *entry;
    m_headwordField->setText(entry->headword);
    m_descriptionBox->setPlainText(entry->description);
    m_authorBox->setText(QString());
    open();
    return true;
}

void CorrectEntryDialog::showEvent(QShowEvent* event) {
    // The description is what is most often corrected: the cursor waits at its end.
    m_descriptionBox->setFocus();
    m_descriptionBox->moveCursor(QTextCursor::End);
    EntryForm::showEvent(event);
}

void CorrectEntryDialog::confirm() {
    saveCorrection();
}

// The model words every refusal but the headword in use, which is the new-entry dialog's own.
QString CorrectEntryDialog::refusalText(const model::Refusal& refusal) const {
    return model::messageOf(refusal, QStringLiteral("Hasło"))
        .value_or(QStringLiteral("Podane hasło już istnieje!"));
}

void CorrectEntryDialog::saveCorrection() {
    const QString headword = m_headwordField->text();
    const QString description = m_descriptionBox->toPlainText();
    if (headword.isEmpty() || description.isEmpty()) {
        return;
    }
    model::Outcome outcome =
        m_model.correctEntry(m_was, headword, singleLine(description), m_authorBox->text());
    if (const auto* elsewhere =
            outcome.ok() ? nullptr : outcome.refusal->as<model::Refusal::ChangedElsewhere>()) {
        // Another copy corrected the same entry meanwhile: the user says whose stays, seeing
        // both whole. From now on the form corrects the entry as the other copy left it.
        const model::SlotEntry theirs = elsewhere->current;
        m_was = theirs;
        const QString mine = headword == theirs.headword
                                 ? QStringLiteral("Twoja poprawka:")
                                 : QStringLiteral("Twoja poprawka (hasło „%1”):").arg(headword);
        if (!m_messages.askAbout(this, Title, refusalText(*outcome.refusal),
                                 {{QStringLiteral("Opis zapisany przez tamtą kopię:"),
                                   model::withCodes(theirs.description)},
                                  {mine, singleLine(description)}})) {
            // Theirs stays; what was typed stays in the form.
            return;
        }
        outcome =
            m_model.correctEntry(m_was, headword, singleLine(description), m_authorBox->text());
    }
    if (!outcome.ok()) {
        // Nothing was saved: the fields keep what was typed.
        m_messages.refuse(this, Title, refusalText(*outcome.refusal));
        return;
    }
    if (outcome.notice) {
        m_messages.tell(this, Title, model::messageOf(*outcome.notice));
    }
    closeSaved();
}

// Closes as a saved new entry closes the new-entry dialog.
void CorrectEntryDialog::closeSaved() {
    clearFields();
    closeInOrder({Step::EnableMain, Step::ShowMain, Step::HideDialog});
}

void CorrectEntryDialog::cancel() {
    clearFields();
    closeInOrder({Step::EnableMain, Step::HideDialog, Step::ShowMain});
}

} // namespace editing
