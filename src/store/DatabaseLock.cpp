// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/DatabaseLock.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

namespace store {
namespace {

// When this process last let the lock go. A copy that takes it again at once would leave a
// waiting copy no gap to get in through; it first gives the others a moment.
QElapsedTimer& sinceLastRelease() {
    static QElapsedTimer timer;
    return timer;
}
constexpr qint64 TurnMs = 8;

} // namespace

DatabaseLock::DatabaseLock(const QString& folder)
    : m_file(folder + QLatin1Char('/') + FileName) {}

DatabaseLock::~DatabaseLock() {
    if (m_held) {
        m_file.unlock();
        sinceLastRelease().start();
    }
}

DatabaseLock::State DatabaseLock::acquire(int waitMs) {
    if (m_held) {
        return State::Held;
    }
    // QLockFile's own waiting backs off to seconds between tries; a copy that saves again and
    // again would then always be first. Short, even tries find the gaps between its saves.
    const QDeadlineTimer deadline(waitMs);
    if (sinceLastRelease().isValid() && sinceLastRelease().elapsed() < TurnMs && waitMs > 0) {
        QThread::msleep(static_cast<unsigned long>(TurnMs - sinceLastRelease().elapsed()));
    }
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
