// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "store/StoreError.h"

#include <QLoggingCategory>
#include <QString>

namespace store {

// The debug category korvalen.store: where the store leaves a trace of each failure it drops
// on purpose (a clean-up that did not work, a hand-over file the folder would not take), which
// changes nothing the user is told. Shown with QT_LOGGING_RULES="korvalen.store.debug=true".
Q_DECLARE_LOGGING_CATEGORY(storeLog)

// One line: what was not done, the file, and the error number with the system's words for it,
// "cannot remove the lock file /srv/korvalen/.dane.kvx.lock: errno 13 (Permission denied)".
void noteDropped(const char* what, const QString& file, int errorNumber);
// The same for a StoreError: its cause (as its number in StoreError::Cause), the file or folder
// it names, and its error number.
void noteDropped(const char* what, const StoreError& error);

} // namespace store
