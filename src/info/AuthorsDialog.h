// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "toolkit/BorderlessDialog.h"
#include "toolkit/CaptionLabel.h"

namespace model {
class EntryDatabase;
}

namespace toolkit {
class LabelButton;
class Outline;
} // namespace toolkit

namespace info {

// Lists the authors of the entries, built afresh from the model each time it is opened.
class AuthorsDialog : public toolkit::BorderlessDialog {
    Q_OBJECT

public:
    explicit AuthorsDialog(const model::EntryDatabase& model);

    // The first steps of opening the list: its text is built afresh and put into the label.
    void fillList();

private:
    void dismiss();

    const model::EntryDatabase& m_model;
    toolkit::CaptionLabel* m_caption;
    toolkit::LabelButton* m_okButton;
    toolkit::Outline* m_outline;
};

} // namespace info
