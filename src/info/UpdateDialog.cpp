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
    m_caption = new toolkit::CaptionLabel(this);
    m_caption->setObjectName(QStringLiteral("Label"));
    m_caption->setGeometry(place(240, 240, 4815, 2295));
    m_caption->setFont(toolkit::formFont(9.75, true));
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_caption->setWordWrap(true);
    m_caption->setFrameShape(QFrame::Box);
    toolkit::blackAndWhite(m_caption);
    // "uaktualniąjce" is spelt as it has always been shown.
    m_caption->setText(QStringList{
        QString(), QStringLiteral(" "),
        QStringLiteral("Aby pobrać nową wersję programu lub pliki uaktualniąjce bazę haseł"),
        QStringLiteral("odwiedź stronę:")}
                           .join(QStringLiteral("\r\n")));

    // The link lies on the blank lines under the text.
    m_address = toolkit::makeLinkLabel(UpdateAddress, this);
    m_address->setObjectName(QStringLiteral("Adres1"));
    m_address->setGeometry(place(420, 1680, 4455, 255));
    m_address->raise();
    m_address->setAccessibleName(QStringLiteral("Strona z aktualizacjami"));
    m_address->setAccessibleDescription(UpdateAddress);

    m_okButton = toolkit::makeButtonLabel(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("lblOK"));
    m_okButton->setGeometry(place(2040, 2640, 1215, 375));
    m_outline = new toolkit::Outline(Qt::white, 3, this);
    m_outline->setObjectName(QStringLiteral("Shape1"));
    m_outline->setGeometry(place(0, 0, 5295, 3195));
    // OK has the keyboard when the dialog opens, Enter and Esc press it; Tab reaches the link.
    setTabOrder(m_address, m_okButton);
    setKeyButtons(m_okButton, nullptr);
    setFirstFocus(m_okButton);

    connect(m_okButton, &toolkit::LabelButton::clicked, this, &UpdateDialog::dismiss);
    connect(m_address, &toolkit::LabelButton::clicked, this, &UpdateDialog::openUpdatePage);
    // No close box: a close request from the window system is taken as OK.
    connect(this, &BorderlessDialog::closeRequested, this, &UpdateDialog::dismiss);
}

void UpdateDialog::dismiss() {
    closeInOrder({Step::EnableMain, Step::HideDialog, Step::ShowMain});
}

void UpdateDialog::openUpdatePage() {
    // The browser comes up in front; the main window is enabled again but not brought back.
    m_opener.open(this, m_address->text());
    closeInOrder({Step::EnableMain, Step::HideDialog});
}

} // namespace info
