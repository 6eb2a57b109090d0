// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/NoweHaslo.h"

#include "app/Program.h"
#include "main_window/Zor.h"
#include "store/CodePage.h"
#include "toolkit/LabelButton.h"
#include "toolkit/Look.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/Outline.h"
#include "toolkit/SimpleComboBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace {

const QString Title = QStringLiteral("Nowe hasło");

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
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

NoweHaslo::NoweHaslo(Program& program)
    : BorderlessDialog(4575, 6990)
    , m_program(program) {
    Label1 = caption(QStringLiteral("Nowe hasło:"), this);
    Label1->setGeometry(place(1200, 240, 2055, 255));

    Text = new QLineEdit(this);
    Text->setGeometry(place(240, 600, 3975, 375));
    Text->setAlignment(Qt::AlignCenter);
    Text->setMaxLength(HeadwordMaxLength);

    Label2 = caption(QStringLiteral("Opis:"), this);
    Label2->setGeometry(place(1200, 1200, 2055, 255));

    Opis = new QPlainTextEdit(this);
    Opis->setGeometry(place(240, 1560, 3975, 2895));
    Opis->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Opis->setTabChangesFocus(true);

    Label3 = caption(QStringLiteral("Autor:"), this);
    Label3->setGeometry(place(1200, 4680, 2055, 255));

    Autorzy = new toolkit::SimpleComboBox(this);
    Autorzy->setGeometry(place(240, 5040, 3975, 765));
    Autorzy->setFont(toolkit::formFont(8)); // the window's default font, smaller than the rest

    for (QWidget* field :
         {static_cast<QWidget*>(Text), static_cast<QWidget*>(Opis),
          static_cast<QWidget*>(Autorzy->editField()), static_cast<QWidget*>(Autorzy->listBox())}) {
        toolkit::blackAndWhite(field);
        toolkit::frameField(field);
    }
    setTabOrder(Text, Opis);
    setTabOrder(Opis, Autorzy);

    lblOK = toolkit::makeButtonLabel(QStringLiteral("OK"), this);
    lblOK->setGeometry(place(840, 6000, 1215, 375));
    lblAnuluj = toolkit::makeButtonLabel(QStringLiteral("Anuluj"), this);
    lblAnuluj->setGeometry(place(2400, 6000, 1215, 375));
    Shape1 = new toolkit::Outline(Qt::white, 3, this);
    Shape1->setGeometry(place(0, 0, 4560, 6975));

    connect(lblOK, &toolkit::LabelButton::clicked, this, &NoweHaslo::lblOK_Click);
    connect(lblAnuluj, &toolkit::LabelButton::clicked, this, &NoweHaslo::lblAnuluj_Click);
    // No close box: a close request from the window system is taken as Anuluj.
    connect(this, &BorderlessDialog::closeRequested, this, &NoweHaslo::lblAnuluj_Click);
}

void NoweHaslo::lblOK_Click() {
    DodajNoweHaslo();
}

bool NoweHaslo::refusedForText(const QString& field, const QString& text) {
    const auto problem = store::findUnstorable(text);
    if (!problem) {
        return false;
    }
    m_program.messages().refuse(
        this, Title, QStringLiteral("Pole „%1”: %2").arg(field, store::describe(*problem)));
    return true;
}

void NoweHaslo::DodajNoweHaslo() {
    const QString headword = Text->text();
    const QString description = Opis->toPlainText();
    const QString author = Autorzy->text();
    if (headword.isEmpty() || description.isEmpty() || author.isEmpty()) {
        return;
    }
    store::EntryTables& tables = m_program.store().tables();
    if (tables.findPhraseIgnoringCase(headword) != 0) {
        m_program.messages().refuse(this, Title, QStringLiteral("Podane hasło już istnieje!"));
        return;
    }
    const QString converted = singleLine(description);
    if (refusedForText(QStringLiteral("Nowe hasło"), headword) ||
        refusedForText(QStringLiteral("Opis"), converted) ||
        refusedForText(QStringLiteral("Autor"), author)) {
        return;
    }
    const bool newAuthor = tables.findAuthor(author) == 0;
    if (tables.phrasesFull()) {
        m_program.messages().refuse(
            this, Title,
            QStringLiteral("Baza haseł jest pełna: mieści najwyżej %1 haseł.")
                .arg(store::EntryTables::PhraseCapacity));
        return;
    }
    if (newAuthor && tables.authorsFull()) {
        m_program.messages().refuse(
            this, Title,
            QStringLiteral("Lista autorów jest pełna: mieści najwyżej %1 autorów. "
                           "Wybierz autora z listy.")
                .arg(store::EntryTables::AuthorCapacity));
        return;
    }

    const store::EntryTables before = tables;
    tables.appendPhrase(headword, converted);
    Zor& zor = m_program.zor();
    zor.List->AddItem(headword);
    if (newAuthor) {
        tables.appendAuthor(author);
    }
    if (!m_program.runSaveSequence(this, Title, before)) {
        return; // nothing was saved: the fields keep what was typed
    }
    Text->clear();
    Opis->clear();
    Autorzy->setText(QString());
    zor.setEnabled(true);
    zor.Show();
    hide();
}

void NoweHaslo::lblAnuluj_Click() {
    Text->clear();
    Opis->clear();
    Autorzy->setText(QString());
    Zor& zor = m_program.zor();
    zor.setEnabled(true);
    hide();
    zor.Show();
}
