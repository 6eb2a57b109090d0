// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "support/RecordingMidiPlayer.h"
#include "toolkit/AddressOpener.h"

#include <QList>
#include <QStringList>

// Notes each request instead of opening anything. Both lists grow together, so the same index in
// each belongs to the same call.
class RecordingAddressOpener : public toolkit::AddressOpener {
public:
    void open(QWidget* owner, const QString& address) override {
        owners.append(owner);
        addresses.append(address);
    }
    QList<QWidget*> owners;
    QStringList addresses;
};
