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
    void dismiss();
    void writeToFirst();
    void writeToSecond();
    // Hands "mailto:" and the link's caption to the mail program, then closes like OK.
    void writeTo(const toolkit::LabelButton* link);

    toolkit::AddressOpener& m_opener;
    toolkit::CaptionLabel* m_caption;
    toolkit::LabelButton* m_firstAddress;
    toolkit::LabelButton* m_secondAddress;
    toolkit::LabelButton* m_okButton;
    toolkit::Outline* m_outline;
};

} // namespace info
