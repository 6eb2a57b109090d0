// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "info/CaptionLabel.h"
#include "toolkit/BorderlessDialog.h"

class Program;

namespace toolkit {
class LabelButton;
class Outline;
} // namespace toolkit

// The credits, with two e-mail addresses as links.
class Info : public toolkit::BorderlessDialog {
    Q_OBJECT

public:
    explicit Info(Program& program);

    // The credits as the label holds them: lines joined by CR LF, none after the last.
    static QString credits();

    info::CaptionLabel* Label;
    toolkit::LabelButton* Adres1;
    toolkit::LabelButton* Adres2;
    toolkit::LabelButton* lblOK;
    toolkit::Outline* Shape1;

    void lblOK_Click();
    void Adres1_Click();
    void Adres2_Click();

private:
    // Hands "mailto:" and the link's caption to the mail program, then closes like OK.
    void writeTo(const toolkit::LabelButton* link);

    Program& m_program;
};
