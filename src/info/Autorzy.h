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

// Lists the authors of the entries; the main window fills the list each time it opens it.
class Autorzy : public toolkit::BorderlessDialog {
    Q_OBJECT

public:
    explicit Autorzy(Program& program);

    info::CaptionLabel* Label;
    toolkit::LabelButton* lblOK;
    toolkit::Outline* Shape1;

    void lblOK_Click();

private:
    Program& m_program;
};
