// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "info/UpdateDialog.h"

#include "toolkit/AddressOpener.h"
#include "toolkit/CaptionLabel.h"
#include "toolkit/LabelButton.h"
#include "toolkit/Look.h"
#include "toolkit/Outline.h"

#include <QStringList>

namespace info {

const QString UpdateDialog::UpdateAddress =
    QStringLiteral("https://www.korvalen.example/aktualizacja/");

UpdateDialog::UpdateDialog(toolkit::AddressOpener& opener)
    : BorderlessDialog(5310, 3210)
    , m_opener(opener) {
    setObjectName(QStringLiteral("Aktualizacja"));
    setAccessibleName(QStringLiteral("Aktualizacja"));
    Label = new toolkit::CaptionLabel(this);
    Label->setObjectName(QStringLiteral("Label"));
    Label->setGeometry(place(240, 240, 4815, 2295));
    Label->setFont(toolkit::formFont(9.75, true));
    Label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label->setWordWrap(true);
    Label->setFrameShape(QFrame::Box);
    toolkit::blackAndWhite(Label);
    // "uaktualniąjce" is spelt as it has always been shown.
    Label->setText(QStringList{
        QString(), QStringLiteral(" "),
        QStringLiteral("Aby pobrać nową wersję programu lub pliki uaktualniąjce bazę haseł"),
        QStringLiteral("odwiedź stronę:")}
                       .join(QStringLiteral("\r\n")));

    // The link lies on the blank lines under the text.
    Adres1 = toolkit::makeLinkLabel(UpdateAddress, this);
    Adres1->setObjectName(QStringLiteral("Adres1"));
    Adres1->setGeometry(place(420, 1680, 4455, 255));
    Adres1->raise();
    Adres1->setAccessibleName(QStringLiteral("Strona z aktualizacjami"));
    Adres1->setAccessibleDescription(UpdateAddress);

    lblOK = toolkit::makeButtonLabel(QStringLiteral("OK"), this);
    lblOK->setObjectName(QStringLiteral("lblOK"));
    lblOK->setGeometry(place(2040, 2640, 1215, 375));
    Shape1 = new toolkit::Outline(Qt::white, 3, this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(place(0, 0, 5295, 3195));
    // OK has the keyboard when the dialog opens, Enter and Esc press it; Tab reaches the link.
    setTabOrder(Adres1, lblOK);
    setKeyButtons(lblOK, nullptr);
    setFirstFocus(lblOK);

    connect(lblOK, &toolkit::LabelButton::clicked, this, &UpdateDialog::lblOK_Click);
    connect(Adres1, &toolkit::LabelButton::clicked, this, &UpdateDialog::Adres1_Click);
    // No close box: a close request from the window system is taken as OK.
    connect(this, &BorderlessDialog::closeRequested, this, &UpdateDialog::lblOK_Click);
}

void UpdateDialog::lblOK_Click() {
    closeInOrder({Step::EnableMain, Step::HideDialog, Step::ShowMain});
}

void UpdateDialog::Adres1_Click() {
    // The browser comes up in front; the main window is enabled again but not brought back.
    m_opener.open(this, Adres1->text());
    closeInOrder({Step::EnableMain, Step::HideDialog});
}

} // namespace info
