// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/AddressOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace toolkit {

void DesktopAddressOpener::open(QWidget*, const QString& address) {
    QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

} // namespace toolkit
