// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/NoweHaslo.h"

#include "model/EntryDatabase.h"
#include "model/HeadwordMatcher.h"
#include "model/Messages.h"
#include "model/PolishOrder.h"
#include "toolkit/LabelButton.h"
#include "toolkit/Look.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/Outline.h"
#include "toolkit/SimpleComboBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QStringListModel>

namespace {

const QString Title = QStringLiteral("Nowe hasło");

QLabel* caption(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(toolkit::formFont(9.75, true));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Each CR and each LF becomes one blank: the stored description is a single line. A line
// break in the box counts as CR LF, the line end of the program's files, so Enter gives two.
QString singleLine(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    for (QChar& c : out) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            c = QLatin1Char(' ');
        }
    }
    return out;
}

} // namespace

NoweHaslo::NoweHaslo(model::EntryDatabase& model, toolkit::MessageBoxes& messages)
    : BorderlessDialog(4575, 6990)
    , m_model(model)
    , m_messages(messages) {
    setObjectName(QStringLiteral("NoweHaslo"));
    setAccessibleName(Title);
    Label1 = caption(QStringLiteral("Nowe hasło:"), QStringLiteral("Label1"), this);
    Label1->setGeometry(place(1200, 240, 2055, 255));

    Text = new QLineEdit(this);
    Text->setObjectName(QStringLiteral("Text"));
    Text->setGeometry(place(240, 600, 3975, 375));
    Text->setAlignment(Qt::AlignCenter);
    Text->setMaxLength(model::EntryDatabase::HeadwordLength);

    Label2 = caption(QStringLiteral("Opis:"), QStringLiteral("Label2"), this);
    Label2->setGeometry(place(1200, 1200, 2055, 255));

    Opis = new QPlainTextEdit(this);
    Opis->setObjectName(QStringLiteral("Opis"));
    Opis->setGeometry(place(240, 1560, 3975, 2895));
    Opis->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Opis->setTabChangesFocus(true);

    Label3 = caption(QStringLiteral("Autor:"), QStringLiteral("Label3"), this);
    Label3->setGeometry(place(1200, 4680, 2055, 255));

    Autorzy = new toolkit::SimpleComboBox(this);
    Autorzy->setObjectName(QStringLiteral("Autorzy"));
    Autorzy->setGeometry(place(240, 5040, 3975, 765));
    m_authors = new QStringListModel(this);
    Autorzy->setModel(m_authors);
    Autorzy->setMatcher(model::findTyped);
    Autorzy->setFont(toolkit::formFont(8)); // the window's default font, smaller than the rest

    for (QWidget* field :
         {static_cast<QWidget*>(Text), static_cast<QWidget*>(Opis),
          static_cast<QWidget*>(Autorzy->editField()), static_cast<QWidget*>(Autorzy->listBox())}) {
        toolkit::blackAndWhite(field);
        toolkit::frameField(field);
    }
    // Screen readers name each field by its caption.
    Text->setAccessibleName(QStringLiteral("Nowe hasło"));
    Opis->setAccessibleName(QStringLiteral("Opis"));
    Autorzy->setAccessibleName(QStringLiteral("Autor"));
    Autorzy->editField()->setAccessibleName(QStringLiteral("Autor"));
    Autorzy->listBox()->setAccessibleName(QStringLiteral("Znani autorzy"));
    Label1->setBuddy(Text);
    Label2->setBuddy(Opis);
    Label3->setBuddy(Autorzy->editField());

    lblOK = toolkit::makeButtonLabel(QStringLiteral("OK"), this);
    lblOK->setObjectName(QStringLiteral("lblOK"));
    lblOK->setGeometry(place(840, 6000, 1215, 375));
    lblAnuluj = toolkit::makeButtonLabel(QStringLiteral("Anuluj"), this);
    lblAnuluj->setObjectName(QStringLiteral("lblAnuluj"));
    lblAnuluj->setGeometry(place(2400, 6000, 1215, 375));
    Shape1 = new toolkit::Outline(Qt::white, 3, this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(place(0, 0, 4560, 6975));

    // The focus moves through the headword, the description, the author and then OK and
    // Anuluj, which Enter and Esc also stand for.
    setTabOrder(Text, Opis);
    setTabOrder(Opis, Autorzy->editField());
    setTabOrder(Autorzy->editField(), Autorzy->listBox());
    setTabOrder(Autorzy->listBox(), lblOK);
    setTabOrder(lblOK, lblAnuluj);
    setKeyButtons(lblOK, lblAnuluj);

    connect(lblOK, &toolkit::LabelButton::clicked, this, &NoweHaslo::lblOK_Click);
    connect(lblAnuluj, &toolkit::LabelButton::clicked, this, &NoweHaslo::lblAnuluj_Click);
    // No close box: a close request from the window system is taken as Anuluj.
    connect(this, &BorderlessDialog::closeRequested, this, &NoweHaslo::lblAnuluj_Click);

    // The list offers the authors of the last full load of the database.
    connect(&m_model, &model::EntryDatabase::reloaded, this, &NoweHaslo::fillAuthorList);
    connect(&m_model, &model::EntryDatabase::refreshed, this, &NoweHaslo::fillAuthorList);
    fillAuthorList();
}

void NoweHaslo::fillAuthorList() {
    // Sorted like the headwords. The database may be read again while the dialog is open;
    // what was typed stays.
    m_authors->setStringList(model::PolishOrder().sorted(m_model.authorsAtLastLoad()));
}

void NoweHaslo::clearFields() {
    Text->clear();
    Opis->clear();
    Autorzy->setText(QString());
}

void NoweHaslo::showEvent(QShowEvent* event) {
    // Each opening starts in the headword field, wherever the cursor was when it closed.
    Text->setFocus();
    BorderlessDialog::showEvent(event);
}

void NoweHaslo::lblOK_Click() {
    DodajNoweHaslo();
}

// The model words every refusal but the headword in use, which is the dialog's own.
QString NoweHaslo::refusalText(const model::Refusal& refusal) const {
    return model::messageOf(refusal).value_or(QStringLiteral("Podane hasło już istnieje!"));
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
        m_messages.tell(this, Title, model::messageOf(*outcome.notice));
    }
    clearFields();
    closeInOrder({Step::EnableMain, Step::ShowMain, Step::HideDialog});
}

void NoweHaslo::lblAnuluj_Click() {
    clearFields();
    closeInOrder({Step::EnableMain, Step::HideDialog, Step::ShowMain});
}
