// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "info/CreditsDialog.h"

#include "toolkit/AddressOpener.h"
#include "toolkit/CaptionLabel.h"
#include "toolkit/LabelButton.h"
#include "toolkit/Look.h"
#include "toolkit/Outline.h"

#include <QStringList>

namespace info {

namespace {

// The people are listed six blanks in, with the nickname they signed with.
QString person(const QString& name) {
    return QStringLiteral("      ") + name;
}

} // namespace

QString CreditsDialog::credits() {
    const QString blank = QStringLiteral(" ");
    return QStringList{
        QString(),
        QString(25, QLatin1Char(' ')) + QStringLiteral("Autorzy:"),
        blank,
        QStringLiteral("Organizacja i grafika:"),
        person(QStringLiteral("Ewa Jarzębska (Jeżyna)")),
        blank, // the lines under a name leave room for the address link
        QString(),
        blank,
        QStringLiteral("Programowanie:"),
        person(QStringLiteral("Tomasz Wierzbicki (Wiórek)")),
        blank,
        QString(),
        blank,
        QStringLiteral("Hasła:"),
        person(QStringLiteral("Agnieszka Stępień (Kropka)")),
        person(QStringLiteral("Marek Lisowiecki (Borsuk)")),
        blank,
        QStringLiteral("Programowanie wersji beta:"),
        person(QStringLiteral("Paweł Grądzki")),
        QString(),
        QStringLiteral("Muzyka:"),
        person(QStringLiteral("Joanna Wilczak (Nutka)")),
        QString(),
        QStringLiteral("Strona WWW:"),
        person(QStringLiteral("Krzysztof Dębowiak (Kret)")),
    }
        .join(QStringLiteral("\r\n"));
}

CreditsDialog::CreditsDialog(toolkit::AddressOpener& opener)
    : BorderlessDialog(4110, 7590)
    , m_opener(opener) {
    setObjectName(QStringLiteral("Info"));
    setAccessibleName(QStringLiteral("Info: twórcy programu"));
    Label = new toolkit::CaptionLabel(this);
    Label->setObjectName(QStringLiteral("Label"));
    Label->setGeometry(place(240, 240, 3615, 6495));
    Label->setFont(toolkit::formFont(9.75, true));
    Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label->setFrameShape(QFrame::Box);
    toolkit::blackAndWhite(Label);
    Label->setText(credits());

    // Each address stands on the blank lines under its person's name.
    Adres1 = toolkit::makeLinkLabel(QStringLiteral("ewa.j@korvalen.example"), this);
    Adres1->setObjectName(QStringLiteral("Adres1"));
    Adres1->setGeometry(place(840, 1560, 2895, 255));
    Adres1->raise();
    Adres2 = toolkit::makeLinkLabel(QStringLiteral("tomek.w@korvalen.example"), this);
    Adres2->setObjectName(QStringLiteral("Adres2"));
    Adres2->setGeometry(place(840, 2760, 2895, 255));
    Adres2->raise();
    // A screen reader says whom a link writes to.
    Adres1->setAccessibleName(QStringLiteral("Napisz e-mail do Ewy Jarzębskiej"));
    Adres1->setAccessibleDescription(Adres1->text());
    Adres2->setAccessibleName(QStringLiteral("Napisz e-mail do Tomasza Wierzbickiego"));
    Adres2->setAccessibleDescription(Adres2->text());

    lblOK = toolkit::makeButtonLabel(QStringLiteral("OK"), this);
    lblOK->setObjectName(QStringLiteral("lblOK"));
    lblOK->setGeometry(place(1440, 6960, 1215, 375));
    Shape1 = new toolkit::Outline(QColor(0xE0, 0xE0, 0xE0), 3, this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(place(0, 0, 4095, 7575));
    // OK has the keyboard when the dialog opens, Enter and Esc press it; Tab reaches the links.
    setTabOrder(Adres1, Adres2);
    setTabOrder(Adres2, lblOK);
    setKeyButtons(lblOK, nullptr);
    setFirstFocus(lblOK);

    connect(lblOK, &toolkit::LabelButton::clicked, this, &CreditsDialog::lblOK_Click);
    connect(Adres1, &toolkit::LabelButton::clicked, this, &CreditsDialog::Adres1_Click);
    connect(Adres2, &toolkit::LabelButton::clicked, this, &CreditsDialog::Adres2_Click);
    // No close box: a close request from the window system is taken as OK.
    connect(this, &BorderlessDialog::closeRequested, this, &CreditsDialog::lblOK_Click);
}

void CreditsDialog::lblOK_Click() {
    closeInOrder({Step::EnableMain, Step::ShowMain, Step::HideDialog});
}

void CreditsDialog::Adres1_Click() {
    writeTo(Adres1);
}

void CreditsDialog::Adres2_Click() {
    writeTo(Adres2);
}

void CreditsDialog::writeTo(const toolkit::LabelButton* link) {
    m_opener.open(this, QStringLiteral("mailto:") + link->text());
    lblOK_Click();
}

} // namespace info
