// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "info/AuthorsDialog.h"

#include "model/EntryDatabase.h"
#include "toolkit/CaptionLabel.h"
#include "toolkit/LabelButton.h"
#include "toolkit/Look.h"
#include "toolkit/Outline.h"

namespace info {

AuthorsDialog::AuthorsDialog(const model::EntryDatabase& model)
    : BorderlessDialog(4575, 5430)
    , m_model(model) {
    setObjectName(QStringLiteral("Autorzy"));
    setAccessibleName(QStringLiteral("Autorzy haseł"));
    // The list starts at the top and whatever does not fit is cut off below.
    m_caption = new toolkit::CaptionLabel(this);
    m_caption->setObjectName(QStringLiteral("Label"));
    m_caption->setGeometry(place(120, 120, 4335, 4695));
    m_caption->setFont(toolkit::formFont(9.75));
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_caption->setFrameShape(QFrame::Box);
    toolkit::blackAndWhite(m_caption);

    m_okButton = toolkit::makeButtonLabel(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("lblOK"));
    m_okButton->setGeometry(place(1620, 4920, 1215, 375));
    m_outline = new toolkit::Outline(Qt::white, 3, this);
    m_outline->setObjectName(QStringLiteral("Shape1"));
    m_outline->setGeometry(place(0, 0, 4575, 5415));
    // OK has the keyboard; Enter and Esc press it too.
    setKeyButtons(m_okButton, nullptr);
    setFirstFocus(m_okButton);

    connect(m_okButton, &toolkit::LabelButton::clicked, this, &AuthorsDialog::dismiss);
    // No close box: a close request from the window system is taken as OK.
    connect(this, &BorderlessDialog::closeRequested, this, &AuthorsDialog::dismiss);
}

void AuthorsDialog::fillList() {
    const QString lineBreak = QStringLiteral("\n\r"); // LF then CR, as the list was always made
    QString names;
    for (const QString& author : m_model.authors()) {
        names += author + lineBreak;
    }
    m_caption->setText(lineBreak + QStringLiteral("Autorami haseł są:") + lineBreak + lineBreak +
                       names);
}

void AuthorsDialog::dismiss() {
    closeInOrder({Step::EnableMain, Step::ShowMain, Step::HideDialog});
}

} // namespace info
