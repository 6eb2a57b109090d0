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
    m_caption = new toolkit::CaptionLabel(this);
    m_caption->setObjectName(QStringLiteral("Label"));
    m_caption->setGeometry(place(240, 240, 3615, 6495));
    m_caption->setFont(toolkit::formFont(9.75, true));
    m_caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_caption->setFrameShape(QFrame::Box);
    toolkit::blackAndWhite(m_caption);
    m_caption->setText(credits());

    // Each address stands on the blank lines under its person's name.
    m_firstAddress = toolkit::makeLinkLabel(QStringLiteral("ewa.j@korvalen.example"), this);
    m_firstAddress->setObjectName(QStringLiteral("Adres1"));
    m_firstAddress->setGeometry(place(840, 1560, 2895, 255));
    m_firstAddress->raise();
    m_secondAddress = toolkit::makeLinkLabel(QStringLiteral("tomek.w@korvalen.example"), this);
    m_secondAddress->setObjectName(QStringLiteral("Adres2"));
    m_secondAddress->setGeometry(place(840, 2760, 2895, 255));
    m_secondAddress->raise();
    // A screen reader says whom a link writes to.
    m_firstAddress->setAccessibleName(QStringLiteral("Napisz e-mail do Ewy Jarzębskiej"));
    m_firstAddress->setAccessibleDescription(m_firstAddress->text());
    m_secondAddress->setAccessibleName(QStringLiteral("Napisz e-mail do Tomasza Wierzbickiego"));
    m_secondAddress->setAccessibleDescription(m_secondAddress->text());

    m_okButton = toolkit::makeButtonLabel(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("lblOK"));
    m_okButton->setGeometry(place(1440, 6960, 1215, 375));
    m_outline = new toolkit::Outline(QColor(0xE0, 0xE0, 0xE0), 3, this);
    m_outline->setObjectName(QStringLiteral("Shape1"));
    m_outline->setGeometry(place(0, 0, 4095, 7575));
    // OK has the keyboard when the dialog opens, Enter and Esc press it; Tab reaches the links.
    setTabOrder(m_firstAddress, m_secondAddress);
    setTabOrder(m_secondAddress, m_okButton);
    setKeyButtons(m_okButton, nullptr);
    setFirstFocus(m_okButton);

    connect(m_okButton, &toolkit::LabelButton::clicked, this, &CreditsDialog::dismiss);
    connect(m_firstAddress, &toolkit::LabelButton::clicked, this, &CreditsDialog::writeToFirst);
    connect(m_secondAddress, &toolkit::LabelButton::clicked, this, &CreditsDialog::writeToSecond);
    // No close box: a close request from the window system is taken as OK.
    connect(this, &BorderlessDialog::closeRequested, this, &CreditsDialog::dismiss);
}

void CreditsDialog::dismiss() {
    closeInOrder({Step::EnableMain, Step::ShowMain, Step::HideDialog});
}

void CreditsDialog::writeToFirst() {
    writeTo(m_firstAddress);
}

void CreditsDialog::writeToSecond() {
    writeTo(m_secondAddress);
}

void CreditsDialog::writeTo(const toolkit::LabelButton* link) {
    m_opener.open(this, QStringLiteral("mailto:") + link->text());
    dismiss();
}

} // namespace info
