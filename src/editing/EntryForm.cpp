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

namespace editing {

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
    m_headwordCaption = caption(names.caption, QStringLiteral("Label1"), this);
    m_headwordCaption->setGeometry(place(1200, 240, 2055, 255));

    m_headwordField = new QLineEdit(this);
    m_headwordField->setObjectName(QStringLiteral("Text"));
    m_headwordField->setGeometry(place(240, 600, 3975, 375));
    m_headwordField->setAlignment(Qt::AlignCenter);
    m_headwordField->setMaxLength(model::EntryDatabase::HeadwordLength);

    m_descriptionCaption = caption(QStringLiteral("Opis:"), QStringLiteral("Label2"), this);
    m_descriptionCaption->setGeometry(place(1200, 1200, 2055, 255));

    m_descriptionBox = new QPlainTextEdit(this);
    m_descriptionBox->setObjectName(QStringLiteral("Opis"));
    m_descriptionBox->setGeometry(place(240, 1560, 3975, 2895));
    m_descriptionBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_descriptionBox->setTabChangesFocus(true);

    m_authorCaption = caption(QStringLiteral("Autor:"), QStringLiteral("Label3"), this);
    m_authorCaption->setGeometry(place(1200, 4680, 2055, 255));

    m_authorBox = new toolkit::SimpleComboBox(this);
    m_authorBox->setObjectName(QStringLiteral("Autorzy"));
    m_authorBox->setGeometry(place(240, 5040, 3975, 765));
    m_authors = new QStringListModel(this);
    m_authorBox->setModel(m_authors);
    m_authorBox->setMatcher(model::findTyped);
    m_authorBox->setFont(toolkit::formFont(8)); // the window's default font, smaller than the rest

    for (QWidget* field :
         {static_cast<QWidget*>(m_headwordField), static_cast<QWidget*>(m_descriptionBox),
          static_cast<QWidget*>(m_authorBox->editField()),
          static_cast<QWidget*>(m_authorBox->listBox())}) {
        toolkit::blackAndWhite(field);
        toolkit::frameField(field);
    }
    // Screen readers name each field by its caption.
    m_headwordField->setAccessibleName(names.headwordField);
    m_descriptionBox->setAccessibleName(QStringLiteral("Opis"));
    m_authorBox->setAccessibleName(QStringLiteral("Autor"));
    m_authorBox->editField()->setAccessibleName(QStringLiteral("Autor"));
    m_authorBox->listBox()->setAccessibleName(QStringLiteral("Znani autorzy"));
    m_headwordCaption->setBuddy(m_headwordField);
    m_descriptionCaption->setBuddy(m_descriptionBox);
    m_authorCaption->setBuddy(m_authorBox->editField());

    m_okButton = toolkit::makeButtonLabel(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("lblOK"));
    m_okButton->setGeometry(place(840, 6000, 1215, 375));
    m_cancelButton = toolkit::makeButtonLabel(QStringLiteral("Anuluj"), this);
    m_cancelButton->setObjectName(QStringLiteral("lblAnuluj"));
    m_cancelButton->setGeometry(place(2400, 6000, 1215, 375));
    m_outline = new toolkit::Outline(Qt::white, 3, this);
    m_outline->setObjectName(QStringLiteral("Shape1"));
    m_outline->setGeometry(place(0, 0, 4560, 6975));

    // The focus moves through the headword, the description, the author and then OK and
    // Anuluj, which Enter and Esc also stand for.
    setTabOrder(m_headwordField, m_descriptionBox);
    setTabOrder(m_descriptionBox, m_authorBox->editField());
    setTabOrder(m_authorBox->editField(), m_authorBox->listBox());
    setTabOrder(m_authorBox->listBox(), m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    setKeyButtons(m_okButton, m_cancelButton);

    connect(m_okButton, &toolkit::LabelButton::clicked, this, &EntryForm::confirm);
    connect(m_cancelButton, &toolkit::LabelButton::clicked, this, &EntryForm::cancel);
    // No close box: a close request from the window system is taken as Anuluj.
    connect(this, &BorderlessDialog::closeRequested, this, &EntryForm::cancel);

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
    m_headwordField->clear();
    m_descriptionBox->clear();
    m_authorBox->setText(QString());
}

} // namespace editing
