// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/EntryForm.h"

#include "model/EntryDatabase.h"
#include "model/HeadwordMatcher.h"
#include "model/PolishOrder.h"
#include "toolkit/LabelButton.h"
#include "toolkit/Look.h"
#include "toolkit/Outline.h"
#include "toolkit/SimpleComboBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QStringListModel>

namespace {

QLabel* caption(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(toolkit::formFont(9.75, true));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

QString EntryForm::singleLine(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    for (QChar& c : out) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            c = QLatin1Char(' ');
        }
    }
    return out;
}

EntryForm::EntryForm(model::EntryDatabase& model, const Names& names)
    : BorderlessDialog(4575, 6990)
    , m_model(model) {
    setObjectName(names.objectName);
    setAccessibleName(names.title);
    Label1 = caption(names.caption, QStringLiteral("Label1"), this);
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
    Text->setAccessibleName(names.headwordField);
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

    connect(lblOK, &toolkit::LabelButton::clicked, this, &EntryForm::lblOK_Click);
    connect(lblAnuluj, &toolkit::LabelButton::clicked, this, &EntryForm::lblAnuluj_Click);
    // No close box: a close request from the window system is taken as Anuluj.
    connect(this, &BorderlessDialog::closeRequested, this, &EntryForm::lblAnuluj_Click);

    // The list offers the authors of the last full load of the database.
    connect(&m_model, &model::EntryDatabase::changed, this, &EntryForm::followDatabase);
    fillAuthorList();
}

// The authors of the last full load change only when the database is read.
void EntryForm::followDatabase(const model::DatabaseChange& change) {
    switch (change.kind) {
    case model::DatabaseChange::Kind::Loaded:
    case model::DatabaseChange::Kind::Refreshed:
        fillAuthorList();
        return;
    case model::DatabaseChange::Kind::Added:
    case model::DatabaseChange::Kind::Deleted:
    case model::DatabaseChange::Kind::Corrected:
    case model::DatabaseChange::Kind::Imported:
    case model::DatabaseChange::Kind::Undone:
    case model::DatabaseChange::Kind::Redone:
        return;
    }
}

void EntryForm::fillAuthorList() {
    // Sorted like the headwords. The database may be read again while the dialog is open;
    // what was typed stays.
    m_authors->setStringList(model::PolishOrder().sorted(m_model.authorsAtLastLoad()));
}

void EntryForm::clearFields() {
    Text->clear();
    Opis->clear();
    Autorzy->setText(QString());
}
