// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "info/CaptionLabel.h"
#include "toolkit/BorderlessDialog.h"

namespace toolkit {
class AddressOpener;
class LabelButton;
class Outline;
} // namespace toolkit

// Tells where a newer version and update files can be got, with the address as a link.
class Aktualizacja : public toolkit::BorderlessDialog {
    Q_OBJECT

public:
    explicit Aktualizacja(toolkit::AddressOpener& opener);

    // The page with the newest version and the update files.
    static const QString UpdateAddress;

private:
    void lblOK_Click();
    void Adres1_Click();

    toolkit::AddressOpener& m_opener;
    info::CaptionLabel* Label;
    toolkit::LabelButton* Adres1;
    toolkit::LabelButton* lblOK;
    toolkit::Outline* Shape1;
};
