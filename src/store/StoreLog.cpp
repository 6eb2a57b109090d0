// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/StoreLog.h"

namespace store {

Q_LOGGING_CATEGORY(storeLog, "korvalen.store", QtInfoMsg)

void noteDropped(const char* what, const QString& file, int errorNumber) {
    qCDebug(storeLog, "%s %s: errno %d (%s)", what, qUtf8Printable(file), errorNumber,
            qUtf8Printable(qt_error_string(errorNumber)));
}

void noteDropped(const char* what, const StoreError& error) {
    qCDebug(storeLog, "%s %s: cause %d, errno %d (%s)", what,
            qUtf8Printable(error.file.isEmpty() ? error.folder : error.file), int(error.cause),
            error.fault.errorNumber, qUtf8Printable(qt_error_string(error.fault.errorNumber)));
}

} // namespace store
