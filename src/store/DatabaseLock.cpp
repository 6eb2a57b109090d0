// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/DatabaseLock.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <cerrno>

#ifndef Q_OS_WIN
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace store {
namespace {

// When this process last let the lock go. A copy that takes it again at once would leave a
// waiting copy no gap to get in through; it first gives the others a moment.
QElapsedTimer& sinceLastRelease() {
    static QElapsedTimer timer;
    return timer;
}
constexpr qint64 TurnMs = 8;

#ifndef Q_OS_WIN
// Whether the name still leads to the folder that was opened.
bool stillTheFolder(const QByteArray& path, int fd) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}
#endif

std::function<void()>& betweenOpenAndLock() {
    static std::function<void()> step;
    return step;
}

} // namespace

void DatabaseLock::setBetweenOpenAndLockForTesting(std::function<void()> step) {
    betweenOpenAndLock() = std::move(step);
}

#ifdef Q_OS_WIN

DatabaseLock::DatabaseLock(const QString& folder)
    : m_folder(folder)
    , m_file(folder + QLatin1Char('/') + FileName) {}

DatabaseLock::~DatabaseLock() {
    if (m_held) {
        m_file.unlock();
        sinceLastRelease().start();
    }
}

#else

DatabaseLock::DatabaseLock(const QString& folder)
    : m_folder(folder) {}

DatabaseLock::~DatabaseLock() {
    if (m_fd >= 0) {
        ::close(m_fd); // lets the lock go
        sinceLastRelease().start();
    }
}

#endif

DatabaseLock::State DatabaseLock::acquire(int waitMs) {
    m_state = take(waitMs);
    return m_state;
}

DatabaseLock::State DatabaseLock::take(int waitMs) {
    if (m_held) {
        return State::Held;
    }
    // A wait that backs off to seconds between tries (as QLockFile's does) would let a copy
    // that saves again and again always be first. Short, even tries find the gaps between its
    // saves.
    const QDeadlineTimer deadline(waitMs);
    if (sinceLastRelease().isValid() && sinceLastRelease().elapsed() < TurnMs && waitMs > 0) {
        QThread::msleep(static_cast<unsigned long>(TurnMs - sinceLastRelease().elapsed()));
    }
#ifdef Q_OS_WIN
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
    if (m_file.error() == QLockFile::LockFailedError) {
        return State::Busy;
    }
    // QLockFile keeps the system's code to itself; its kind of error is all there is to go by.
    m_error = m_file.error() == QLockFile::PermissionError ? EACCES : 0;
    return State::Unavailable;
#else
    const QByteArray path = QFile::encodeName(m_folder);
    for (;;) {
        m_fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) {
            m_error = errno;
            return State::Unavailable;
        }
        if (const auto step = betweenOpenAndLock()) {
            step();
        }
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error != EWOULDBLOCK && error != EINTR) {
                m_error = error; // a file system without locks
                ::close(m_fd);
                m_fd = -1;
                return State::Unavailable;
            }
            if (deadline.hasExpired()) {
                ::close(m_fd);
                m_fd = -1;
                return State::Busy;
            }
            QThread::msleep(2);
        }
        if (stillTheFolder(path, m_fd)) {
            m_held = true;
            return State::Held;
        }
        // Locked a folder that no longer has this name (moved away, another made in its
        // place): the copies working there lock the new one, so this one does too.
        ::close(m_fd);
        m_fd = -1;
    }
#endif
}

StoreError DatabaseLock::failure() const {
    if (m_state != State::Unavailable) {
        return StoreError(StoreError::Cause::LockBusy);
    }
    StoreError error(StoreError::Cause::LockUnavailable);
#ifdef Q_OS_WIN
    error.file = m_folder + QLatin1Char('/') + FileName;
#else
    error.file = m_folder;
#endif
    error.fault.errorNumber = m_error;
    return error;
}

} // namespace store
