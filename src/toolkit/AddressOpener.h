// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QString>

class QWidget;

namespace toolkit {

// Hands a web or mailto: address to the user's own program for it and does not wait.
class AddressOpener {
public:
    virtual ~AddressOpener() = default;
    virtual void open(QWidget* owner, const QString& address) = 0;
};

class DesktopAddressOpener : public AddressOpener {
public:
    void open(QWidget* owner, const QString& address) override;
};

} // namespace toolkit
