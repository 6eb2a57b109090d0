// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "info/CaptionLabel.h"
#include "toolkit/BorderlessDialog.h"

namespace model {
class EntryDatabase;
}

namespace toolkit {
class LabelButton;
class Outline;
} // namespace toolkit

// Lists the authors of the entries, built afresh from the model each time it is opened.
class Autorzy : public toolkit::BorderlessDialog {
    Q_OBJECT

public:
    explicit Autorzy(const model::EntryDatabase& model);

    // The first steps of opening the list: its text is built afresh and put into the label.
    void fillList();

private:
    void lblOK_Click();

    const model::EntryDatabase& m_model;
    info::CaptionLabel* Label;
    toolkit::LabelButton* lblOK;
    toolkit::Outline* Shape1;
};
