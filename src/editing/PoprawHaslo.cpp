// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/PoprawHaslo.h"

#include "model/EntryDatabase.h"
#include "model/EntryTexts.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/SimpleComboBox.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const QString Title = QStringLiteral("Popraw hasło");

QString fieldName(model::Field field) {
    switch (field) {
    case model::Field::Headword:
        return QStringLiteral("Hasło");
    case model::Field::Description:
        return QStringLiteral("Opis");
    case model::Field::Author:
        return QStringLiteral("Autor");
    }
    return {};
}

} // namespace

PoprawHaslo::PoprawHaslo(model::EntryDatabase& model, toolkit::MessageBoxes& messages)
    : EntryForm(model, {QStringLiteral("PoprawHaslo"), Title, QStringLiteral("Popraw hasło:"),
                        QStringLiteral("Hasło")})
    , m_messages(messages) {}

void PoprawHaslo::edit(const model::SlotEntry& entry) {
    m_was = entry;
    Text->setText(entry.headword);
    Opis->setPlainText(entry.description);
    Autorzy->setText(QString());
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

QString PoprawHaslo::refusalText(const model::Refusal& refusal) const {
    using Reason = model::Refusal::Reason;
    switch (refusal.reason) {
    case Reason::HeadwordInUse:
        return QStringLiteral("Podane hasło już istnieje!");
    case Reason::NotStorable:
        return QStringLiteral("Pole „%1”: %2")
            .arg(fieldName(refusal.field), model::describe(*refusal.problem));
    case Reason::TooLong:
        return QStringLiteral("Pole „%1”: tekst ma %2 znaków, a baza haseł mieści w tym polu "
                              "najwyżej %3 znaków.")
            .arg(fieldName(refusal.field))
            .arg(refusal.length)
            .arg(refusal.field == model::Field::Headword ? model::EntryDatabase::HeadwordLength
                                                         : model::EntryDatabase::TextLength);
    case Reason::AuthorsFull:
        return QStringLiteral("Lista autorów jest pełna: mieści najwyżej %1 autorów. "
                              "Wybierz autora z listy albo zostaw to pole puste.")
            .arg(model::EntryDatabase::AuthorCapacity);
    case Reason::Gone:
        return QStringLiteral("Hasła „%1” nie ma już w bazie: w tym czasie usunęła je albo "
                              "zmieniła inna kopia programu. Nic nie zostało zapisane; "
                              "poprawiony tekst jest wciąż w okienku.")
            .arg(m_was.headword);
    default:
        return refusal.message;
    }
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
        // Another copy corrected the same entry meanwhile: the user says whose stays.
        const model::SlotEntry theirs = *outcome.refusal->current;
        if (!m_messages.ask(this, Title,
                            QStringLiteral("Hasło „%1” zostało w tym czasie zmienione w innej "
                                           "kopii programu. Jego opis brzmi teraz:\n\n%2\n\n"
                                           "Zapisać Twoją poprawkę zamiast tamtej zmiany? "
                                           "Tak: zapisz Twoją poprawkę. Nie: zostaw hasło tak, "
                                           "jak zmieniła je tamta kopia.")
                                .arg(theirs.headword, theirs.description))) {
            closeSaved();
            return;
        }
        m_was = theirs;
        outcome = m_model.correctEntry(m_was, headword, singleLine(description), Autorzy->text());
    }
    if (!outcome.ok()) {
        // Nothing was saved: the fields keep what was typed.
        m_messages.refuse(this, Title, refusalText(*outcome.refusal));
        return;
    }
    if (outcome.notice) {
        m_messages.tell(this, Title, *outcome.notice);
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
