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

class MessageBoxes;

// On the desktop's own opener (xdg-open and the like; the shell on Windows). Where the system
// has nothing that opens such an address, a refusal says so and shows the address, so that
// it can be copied from the box and opened by hand.
class DesktopAddressOpener : public AddressOpener {
public:
    explicit DesktopAddressOpener(MessageBoxes& messages)
        : m_messages(messages) {}
    void open(QWidget* owner, const QString& address) override;

private:
    MessageBoxes& m_messages;
};

} // namespace toolkit
