// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "info/Autorzy.h"

#include "app/Program.h"
#include "info/CaptionLabel.h"
#include "main_window/Zor.h"
#include "toolkit/LabelButton.h"
#include "toolkit/Look.h"
#include "toolkit/Outline.h"

Autorzy::Autorzy(Program& program)
    : BorderlessDialog(4575, 5430)
    , m_program(program) {
    // The caption comes from the main window each time it opens the list; the list starts
    // at the top and whatever does not fit is cut off below.
    Label = new info::CaptionLabel(this);
    Label->setGeometry(place(120, 120, 4335, 4695));
    Label->setFont(toolkit::formFont(9.75));
    Label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label->setFrameShape(QFrame::Box);
    toolkit::blackAndWhite(Label);

    lblOK = toolkit::makeButtonLabel(QStringLiteral("OK"), this);
    lblOK->setGeometry(place(1620, 4920, 1215, 375));
    Shape1 = new toolkit::Outline(Qt::white, 3, this);
    Shape1->setGeometry(place(0, 0, 4575, 5415));

    connect(lblOK, &toolkit::LabelButton::clicked, this, &Autorzy::lblOK_Click);
    // No close box: a close request from the window system is taken as OK.
    connect(this, &BorderlessDialog::closeRequested, this, &Autorzy::lblOK_Click);
}

void Autorzy::lblOK_Click() {
    Zor& zor = m_program.zor();
    zor.setEnabled(true);
    zor.Show();
    hide();
}
