// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/PoprawHaslo.h"

#include "model/EntryDatabase.h"
#include "model/Messages.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/SimpleComboBox.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const QString Title = QStringLiteral("Popraw hasło");

} // namespace

PoprawHaslo::PoprawHaslo(model::EntryDatabase& model, toolkit::MessageBoxes& messages)
    : EntryForm(model, {QStringLiteral("PoprawHaslo"), Title, QStringLiteral("Popraw hasło:"),
                        QStringLiteral("Hasło")})
    , m_messages(messages) {}

bool PoprawHaslo::mnuPopraw_Click(QWidget* parent, const QString& chosen) {
    const std::optional<model::SlotEntry> entry =
        chosen.isEmpty() ? std::nullopt : m_model.entryNamed(chosen);
    if (!entry) {
        m_messages.refuse(parent, Title, QStringLiteral("Nie wybrano hasła do poprawienia!"));
        return false;
    }
    m_was = *entry;
    Text->setText(entry->headword);
    Opis->setPlainText(entry->description);
    Autorzy->setText(QString());
    open();
    return true;
}

void PoprawHaslo::showEvent(QShowEvent* event) {
    // The description is what is most often corrected: the cursor waits at its end.
    Opis->setFocus();
    Opis->moveCursor(QTextCursor::End);
    EntryForm::showEvent(event);
}

void PoprawHaslo::lblOK_Click() {
    PoprawHasloOK();
}

// The model words every refusal but the headword in use, which is the new-entry dialog's own.
QString PoprawHaslo::refusalText(const model::Refusal& refusal) const {
    return model::messageOf(refusal, QStringLiteral("Hasło"))
        .value_or(QStringLiteral("Podane hasło już istnieje!"));
}

void PoprawHaslo::PoprawHasloOK() {
    const QString headword = Text->text();
    const QString description = Opis->toPlainText();
    if (headword.isEmpty() || description.isEmpty()) {
        return;
    }
    model::Outcome outcome =
        m_model.correctEntry(m_was, headword, singleLine(description), Autorzy->text());
    if (!outcome.ok() && outcome.refusal->reason == model::Refusal::Reason::ChangedElsewhere) {
        // Another copy corrected the same entry meanwhile: the user says whose stays, seeing
        // both whole. From now on the form corrects the entry as the other copy left it.
        const model::SlotEntry theirs = *outcome.refusal->current;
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
        outcome = m_model.correctEntry(m_was, headword, singleLine(description), Autorzy->text());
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
void PoprawHaslo::closeSaved() {
    clearFields();
    closeInOrder({Step::EnableMain, Step::ShowMain, Step::HideDialog});
}

void PoprawHaslo::lblAnuluj_Click() {
    clearFields();
    closeInOrder({Step::EnableMain, Step::HideDialog, Step::ShowMain});
}
