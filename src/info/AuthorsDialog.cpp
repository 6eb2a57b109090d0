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
    Label = new toolkit::CaptionLabel(this);
    Label->setObjectName(QStringLiteral("Label"));
    Label->setGeometry(place(120, 120, 4335, 4695));
    Label->setFont(toolkit::formFont(9.75));
    Label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label->setFrameShape(QFrame::Box);
    toolkit::blackAndWhite(Label);

    lblOK = toolkit::makeButtonLabel(QStringLiteral("OK"), this);
    lblOK->setObjectName(QStringLiteral("lblOK"));
    lblOK->setGeometry(place(1620, 4920, 1215, 375));
    Shape1 = new toolkit::Outline(Qt::white, 3, this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(place(0, 0, 4575, 5415));
    // OK has the keyboard; Enter and Esc press it too.
    setKeyButtons(lblOK, nullptr);
    setFirstFocus(lblOK);

    connect(lblOK, &toolkit::LabelButton::clicked, this, &AuthorsDialog::lblOK_Click);
    // No close box: a close request from the window system is taken as OK.
    connect(this, &BorderlessDialog::closeRequested, this, &AuthorsDialog::lblOK_Click);
}

void AuthorsDialog::fillList() {
    const QString lineBreak = QStringLiteral("\n\r"); // LF then CR, as the list was always made
    QString names;
    for (const QString& author : m_model.authors()) {
        names += author + lineBreak;
    }
    Label->setText(lineBreak + QStringLiteral("Autorami haseł są:") + lineBreak + lineBreak +
                   names);
}

void AuthorsDialog::lblOK_Click() {
    closeInOrder({Step::EnableMain, Step::ShowMain, Step::HideDialog});
}

} // namespace info
