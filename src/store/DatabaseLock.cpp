// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/DatabaseLock.h"

namespace store {

DatabaseLock::DatabaseLock(const QString& folder)
    : m_file(folder + QLatin1Char('/') + FileName) {}

DatabaseLock::~DatabaseLock() {
    if (m_held) {
        m_file.unlock();
    }
}

DatabaseLock::State DatabaseLock::acquire(int waitMs) {
    if (m_held) {
        return State::Held;
    }
    m_held = m_file.tryLock(waitMs);
    if (m_held) {
        return State::Held;
    }
    // Without a lock file nothing else can be written there either; what follows meets the
    // folder's own refusal and says so.
    return m_file.error() == QLockFile::LockFailedError ? State::Busy : State::Unavailable;
}

QString DatabaseLock::busyMessage() {
    return QStringLiteral("Baza haseł jest właśnie wczytywana albo zapisywana przez inną kopię "
                          "programu Korvalen. Spróbuj ponownie za chwilę. Nic nie zostało "
                          "zmienione.");
}

} // namespace store
