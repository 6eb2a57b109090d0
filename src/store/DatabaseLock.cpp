// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/DatabaseLock.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#ifndef Q_OS_WIN
#include <QFile>

#include <cerrno>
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

} // namespace

#ifdef Q_OS_WIN

DatabaseLock::DatabaseLock(const QString& folder)
    : m_file(folder + QLatin1Char('/') + FileName) {}

DatabaseLock::~DatabaseLock() {
    if (m_held) {
        m_file.unlock();
        sinceLastRelease().start();
    }
}

#else

DatabaseLock::DatabaseLock(const QString& folder)
    : m_path(folder + QLatin1Char('/') + FileName) {}

DatabaseLock::~DatabaseLock() {
    if (m_held) {
        // Removed while still held, so a copy that takes the lock on this file afterwards
        // sees that the name no longer leads to it and starts again.
        ::unlink(QFile::encodeName(m_path).constData());
        ::close(m_fd);
        sinceLastRelease().start();
    }
}

namespace {

// Whether the name still leads to the file the lock was taken on: a copy that held it may
// have removed it in the meantime, and another copy made a new one.
bool stillTheLockFile(const QByteArray& path, int fd) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

#endif

DatabaseLock::State DatabaseLock::acquire(int waitMs) {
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
    // Without a lock file nothing else can be written there either; what follows meets the
    // folder's own refusal and says so.
    return m_file.error() == QLockFile::LockFailedError ? State::Busy : State::Unavailable;
#else
    const QByteArray path = QFile::encodeName(m_path);
    // Never through a link: the lock file is the folder's own.
    const int flags = O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    for (;;) {
        int fd = ::open(path.constData(), O_RDWR | flags, 0666);
        if (fd < 0 && errno == EACCES) {
            // Another user's lock file; reading is enough for the lock on a local disk.
            fd = ::open(path.constData(), O_RDONLY | flags, 0666);
        }
        if (fd < 0) {
            // Without a lock file nothing else can be written there either; what follows
            // meets the folder's own refusal and says so.
            return State::Unavailable;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (stillTheLockFile(path, fd)) {
                m_fd = fd;
                m_held = true;
                return State::Held;
            }
            ::close(fd); // taken on a file its holder had removed: once more, at once
            continue;
        }
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK && error != EINTR) {
            return State::Unavailable; // a file system without locks
        }
        if (deadline.hasExpired()) {
            return State::Busy;
        }
        QThread::msleep(2);
    }
#endif
}

QString DatabaseLock::busyMessage() {
    return QStringLiteral("Baza haseł jest właśnie wczytywana albo zapisywana przez inną kopię "
                          "programu Korvalen. Spróbuj ponownie za chwilę. Nic nie zostało "
                          "zmienione.");
}

} // namespace store
