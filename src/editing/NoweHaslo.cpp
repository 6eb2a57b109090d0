// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/NoweHaslo.h"

#include "model/EntryDatabase.h"
#include "model/EntryTexts.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/SimpleComboBox.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const QString Title = QStringLiteral("Nowe hasło");

QString fieldName(model::Field field) {
    switch (field) {
    case model::Field::Headword:
        return QStringLiteral("Nowe hasło");
    case model::Field::Description:
        return QStringLiteral("Opis");
    case model::Field::Author:
        return QStringLiteral("Autor");
    }
    return {};
}

} // namespace

NoweHaslo::NoweHaslo(model::EntryDatabase& model, toolkit::MessageBoxes& messages)
    : EntryForm(model, {QStringLiteral("NoweHaslo"), Title, QStringLiteral("Nowe hasło:"),
                        QStringLiteral("Nowe hasło")})
    , m_messages(messages) {}

void NoweHaslo::showEvent(QShowEvent* event) {
    // Each opening starts in the headword field, wherever the cursor was when it closed.
    Text->setFocus();
    BorderlessDialog::showEvent(event);
}

void NoweHaslo::lblOK_Click() {
    DodajNoweHaslo();
}

QString NoweHaslo::refusalText(const model::Refusal& refusal) const {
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
    case Reason::EntriesFull:
        return QStringLiteral("Baza haseł jest pełna: mieści najwyżej %1 haseł.")
            .arg(model::EntryDatabase::EntryCapacity);
    case Reason::AuthorsFull:
        return QStringLiteral("Lista autorów jest pełna: mieści najwyżej %1 autorów. "
                              "Wybierz autora z listy.")
            .arg(model::EntryDatabase::AuthorCapacity);
    default:
        return refusal.message;
    }
}

void NoweHaslo::DodajNoweHaslo() {
    const QString headword = Text->text();
    const QString description = Opis->toPlainText();
    const QString author = Autorzy->text();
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
        m_messages.tell(this, Title, *outcome.notice);
    }
    clearFields();
    closeInOrder({Step::EnableMain, Step::ShowMain, Step::HideDialog});
}

void NoweHaslo::lblAnuluj_Click() {
    clearFields();
    closeInOrder({Step::EnableMain, Step::HideDialog, Step::ShowMain});
}
