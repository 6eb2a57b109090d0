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

// Tells where a newer version and update files can be got, with the address as a link.
class UpdateDialog : public toolkit::BorderlessDialog {
    Q_OBJECT

public:
    explicit UpdateDialog(toolkit::AddressOpener& opener);

    // The page with the newest version and the update files.
    static const QString UpdateAddress;

private:
    void dismiss();
    void openUpdatePage();

    toolkit::AddressOpener& m_opener;
    toolkit::CaptionLabel* m_caption;
    toolkit::LabelButton* m_address;
    toolkit::LabelButton* m_okButton;
    toolkit::Outline* m_outline;
};

} // namespace info
