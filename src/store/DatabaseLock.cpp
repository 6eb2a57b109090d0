// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/DatabaseLock.h"

#include "store/Durable.h"
#include "store/RegularFile.h"
#include "store/StoreLog.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <cerrno>

#ifndef Q_OS_WIN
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

// Whether the name still stands for the file that is open.
bool stillTheFile(const QString& path, int fd) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}
#endif

std::function<void()>& betweenOpenAndLock() {
    static std::function<void()> step;
    return step;
}

// Errors of the folder itself, which no waiting mends: it does not let this user make a file.
bool folderRefuses(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return true;
    default:
        return false;
    }
}

// Removes the lock file's name. On Windows a copy reading whose lock it is keeps it from being
// removed for that moment: the removal is tried again for a while.
FileResult removeLockFile(const QString& path) {
    FileResult removed = removeFile(path);
    for (int tries = 0; !removed.ok() && removed.error().errorNumber == EBUSY && tries < 200;
         ++tries) {
        QThread::msleep(1);
        removed = removeFile(path);
    }
    return removed;
}

} // namespace

void DatabaseLock::setBetweenOpenAndLockForTesting(std::function<void()> step) {
    betweenOpenAndLock() = std::move(step);
}

DatabaseLock::DatabaseLock(const QString& folder)
    : m_folder(folder)
    , m_lockPath(folder + QLatin1Char('/') + FileName)
    , m_fileSystem(fileSystemOf(folder)) {}

DatabaseLock::~DatabaseLock() {
    releaseLockFile();
#ifndef Q_OS_WIN
    if (m_fd >= 0) {
        ::close(m_fd); // lets the lock go
    }
#endif
    if (m_held) {
        sinceLastRelease().start();
    }
}

void DatabaseLock::releaseLockFile() {
    if (!m_lockFile) {
        return;
    }
#ifndef Q_OS_WIN
    // Only the file this copy made: had someone put another in its place meanwhile, that one
    // stays.
    const bool own = stillTheFile(m_lockPath, m_lockFile->handle());
#else
    // An open file's name cannot be given to another file there. It is closed first: removed
    // while open, its name would stay, pending, and keep every other copy from making it anew.
    const bool own = true;
    m_lockFile->close();
#endif
    if (own) {
        // One that stays names this process, which has ended by the time anyone looks: it is
        // taken over on this computer, and named to the user on another.
        if (auto removed = removeLockFile(m_lockPath); !removed.ok()) {
            noteDropped("cannot remove the lock file", m_lockPath, removed.error().errorNumber);
        }
    }
    m_lockFile->close();
    m_lockFile.reset();
}

Result<void> DatabaseLock::acquire(int waitMs) {
    m_state = take(waitMs);
    if (m_state == State::Held) {
        return {};
    }
    return failure();
}

#ifndef Q_OS_WIN
DatabaseLock::FolderTry DatabaseLock::lockFolder() {
    const QByteArray path = QFile::encodeName(m_folder);
    for (;;) {
        if (m_fd < 0) {
            m_fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (m_fd < 0) {
                m_error = errno;
                return FolderTry::Failed;
            }
            if (const auto step = betweenOpenAndLock()) {
                step();
            }
        }
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK || error == EINTR) {
                return FolderTry::Busy;
            }
            m_error = error; // a file system without locks
            ::close(m_fd);
            m_fd = -1;
            return FolderTry::Failed;
        }
        if (stillTheFolder(path, m_fd)) {
            return FolderTry::Locked;
        }
        // Locked a folder that no longer has this name (moved away, another made in its
        // place): the copies working there lock the new one, so this one does too.
        ::close(m_fd);
        m_fd = -1;
    }
}
#endif

DatabaseLock::FileTry DatabaseLock::makeLockFile() {
    auto file = std::make_unique<QFile>();
    if (auto made = createNewFile(*file, m_lockPath, NewFileAccess::Usual); !made.ok()) {
        const int error = made.error().errorNumber;
        if (error == EEXIST) {
            return lookAtLockFile();
        }
        // A name taken by something createNewFile cannot say EEXIST for (a link on some
        // systems, a folder on Windows) is looked at as any other.
        if (QFileInfo::exists(m_lockPath) || QFileInfo(m_lockPath).isSymbolicLink()) {
            return lookAtLockFile();
        }
        m_error = error;
        m_lockFileRefused = folderRefuses(error);
        return FileTry::Failed;
    }
#ifndef Q_OS_WIN
    // Readable by every user of the folder, whatever the umask: the copies of other users read
    // whose lock it is.
    if (::fchmod(file->handle(), 0644) != 0) {
        noteDropped("cannot make readable to all the lock file", m_lockPath, errno);
    }
#endif
    if (auto written = writeWhole(*file, LockHolder::thisProcess().toText()); !written.ok()) {
        file->close();
        if (auto removed = removeFile(m_lockPath); !removed.ok()) {
            noteDropped("cannot remove the lock file left half written", m_lockPath,
                        removed.error().errorNumber);
        }
        m_error = written.error().errorNumber;
        m_lockFileRefused = folderRefuses(m_error);
        return FileTry::Failed;
    }
#ifndef Q_OS_WIN
    if (m_fileSystem.byteRangeLockReaches) {
        // Kept by the server too. A server that keeps none is no reason to refuse: the file
        // itself was made for this copy alone.
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        if (::fcntl(file->handle(), F_SETLK, &range) != 0) {
            noteDropped("no byte-range lock on the lock file", m_lockPath, errno);
        }
    }
#endif
    m_lockFile = std::move(file);
    return FileTry::Made;
}

DatabaseLock::FileTry DatabaseLock::lookAtLockFile() {
    if (notRegularFile(m_lockPath) || QFileInfo(m_lockPath).isSymbolicLink()) {
        return FileTry::Obstacle; // a folder, a link, a FIFO: no lock file of a copy's
    }
    QFile found;
    if (const auto fault = openRegularFile(m_lockPath, found)) {
        if (fault->errorNumber == ENOENT) {
            return FileTry::Taken; // let go just now: the next try makes it
        }
#ifdef Q_OS_WIN
        if (fault->errorNumber == EACCES || fault->errorNumber == EBUSY) {
            // Being removed by the copy that let it go this moment, or still being made.
            return FileTry::Taken;
        }
#endif
        return FileTry::Obstacle; // the copies make it readable by all
    }
    QByteArray text;
    if (!readToEnd(found, text, 4096).ok()) {
        return FileTry::Obstacle;
    }
    m_holder = LockHolder::fromText(text);
    if (m_holder) {
        if (!m_holder->onThisComputer() || !m_holder->processGone()) {
            return FileTry::Taken;
        }
    } else {
        // Not all of a lock file: one being written this very moment, or one whose maker was
        // killed before it wrote its lines. Anything else is some other file under that name.
        const QByteArray start("Korvalen lock");
        if (!start.startsWith(text.left(start.size())) && !text.startsWith(start)) {
            return FileTry::Obstacle;
        }
        const QDateTime modified = QFileInfo(m_lockPath).lastModified();
        if (!modified.isValid() || modified.msecsTo(QDateTime::currentDateTimeUtc()) < HalfMadeMs) {
            return FileTry::Taken;
        }
    }
    // Left by a copy of this computer that has ended, or by one killed while it wrote it. It
    // is taken away only if it is still the very file looked at.
#ifndef Q_OS_WIN
    if (!stillTheFile(m_lockPath, found.handle())) {
        return FileTry::Taken;
    }
#endif
    found.close();
    m_holder.reset();
    if (auto removed = removeLockFile(m_lockPath);
        !removed.ok() && removed.error().errorNumber != ENOENT) {
        m_error = removed.error().errorNumber;
        return FileTry::Obstacle;
    }
    return makeLockFile();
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
    m_holder.reset();
    m_obstacle = false;
    m_lockFileRefused = false;
    for (;;) {
#ifndef Q_OS_WIN
        switch (lockFolder()) {
        case FolderTry::Locked:
            break;
        case FolderTry::Busy:
            if (deadline.hasExpired()) {
                ::close(m_fd);
                m_fd = -1;
                return State::Busy;
            }
            QThread::msleep(2);
            continue;
        case FolderTry::Failed:
            return State::Unavailable;
        }
#endif
        switch (makeLockFile()) {
        case FileTry::Made:
            m_held = true;
            return State::Held;
        case FileTry::Obstacle:
#ifndef Q_OS_WIN
            if (m_fileSystem.kind == FileSystemInfo::Kind::Local) {
                // Every copy that reaches this folder runs on this computer, and shares the
                // folder's flock.
                m_held = true;
                return State::Held;
            }
#endif
            m_obstacle = true;
            return State::Unavailable;
        case FileTry::Failed:
            return State::Unavailable;
        case FileTry::Taken:
            break;
        }
        if (deadline.hasExpired()) {
#ifndef Q_OS_WIN
            ::close(m_fd);
            m_fd = -1;
#endif
            return State::Busy;
        }
        QThread::msleep(2);
    }
}

StoreError DatabaseLock::failure() const {
    if (m_state == State::Busy) {
        StoreError error(StoreError::Cause::LockBusy);
        if (m_holder) {
            error.file = m_lockPath;
            error.host = m_holder->host;
            error.user = m_holder->user;
            error.process = m_holder->process;
            error.sinceMs = m_holder->sinceMs;
            error.holderHere = m_holder->onThisComputer();
        }
        return error;
    }
    if (m_lockFileRefused) {
        // Where the lock file cannot be made, neither can the save's files: the folder is
        // what stands in the way.
        StoreError error(StoreError::Cause::CannotSave);
        error.folder = m_folder;
        error.fault.errorNumber = m_error;
        return error;
    }
    if (m_obstacle) {
        StoreError error(StoreError::Cause::LockObstacle);
        error.file = m_lockPath;
        if (const auto found = notRegularFile(m_lockPath)) {
            error.fault.found = *found;
        }
        return error;
    }
    StoreError error(StoreError::Cause::LockUnavailable);
#ifdef Q_OS_WIN
    error.file = m_lockPath;
#else
    error.file = m_folder;
#endif
    error.fault.errorNumber = m_error;
    return error;
}

} // namespace store
