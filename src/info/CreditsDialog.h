// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "toolkit/BorderlessDialog.h"
#include "toolkit/CaptionLabel.h"

namespace toolkit {
class AddressOpener;
class LabelButton;
class Outline;
} // namespace toolkit

namespace info {

// The credits, with two e-mail addresses as links.
class CreditsDialog : public toolkit::BorderlessDialog {
    Q_OBJECT

public:
    explicit CreditsDialog(toolkit::AddressOpener& opener);

    // The credits as the label holds them: lines joined by CR LF, none after the last.
    static QString credits();

private:
    void lblOK_Click();
    void Adres1_Click();
    void Adres2_Click();
    // Hands "mailto:" and the link's caption to the mail program, then closes like OK.
    void writeTo(const toolkit::LabelButton* link);

    toolkit::AddressOpener& m_opener;
    toolkit::CaptionLabel* Label;
    toolkit::LabelButton* Adres1;
    toolkit::LabelButton* Adres2;
    toolkit::LabelButton* lblOK;
    toolkit::Outline* Shape1;
};

} // namespace info
