// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/DatabaseLock.h"

#include <QDeadlineTimer>
#include <QThread>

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
    // QLockFile's own waiting backs off to seconds between tries; a copy that saves again and
    // again would then always be first. Short, even tries find the gaps between its saves.
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        m_held = m_file.tryLock(0);
        if (m_held) {
            return State::Held;
        }
        if (m_file.error() != QLockFile::LockFailedError || deadline.hasExpired()) {
            break;
        }
        QThread::msleep(2);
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
