// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/AddressOpener.h"

#include "toolkit/MessageBoxes.h"

#include <QDesktopServices>
#include <QUrl>

namespace toolkit {

// Passes an address to the desktop and, when that fails, shows it in a refusal box; strict parsing
// makes a malformed address invalid, which ends in the same box.
void DesktopAddressOpener::open(QWidget* owner, const QString& address) {
    if (QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode))) {
        return;
    }
    // Decides both the text shown and the program named: mailto:x is shown as x, while a web
    // address stays whole.
    const bool mail = address.startsWith(QLatin1String("mailto:"));
    m_messages.refuse(
        owner, QStringLiteral("Otwieranie adresu"),
        QStringLiteral("Nie można otworzyć adresu:\n\n%1\n\nW systemie nie ma programu, który "
                       "otwiera takie adresy (%2). Zaznacz adres w tym oknie, skopiuj go (Ctrl+C) "
                       "i otwórz samodzielnie.")
            .arg(mail ? address.mid(int(qstrlen("mailto:"))) : address,
                 mail ? QStringLiteral("programu pocztowego")
                      : QStringLiteral("przeglądarki internetowej")));
}

} // namespace toolkit
