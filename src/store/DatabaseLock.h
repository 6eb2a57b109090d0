// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "store/FileSystem.h"
#include "store/LockHolder.h"
#include "store/StoreError.h"

#include <QFile>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace store {

// The lock of the database's folder that copies of the program (and korvalen-kvx) take around
// a whole load and a whole save sequence, so that they never interleave: a save never reads a
// plain file another copy is writing, and a change is always made to what the disk holds.
// It is held only while one of those runs. The copies take turns: one that let the lock go a
// moment ago waits a little before it takes it again, so a copy saving again and again cannot
// keep another out.
//
// It is two locks, held together:
// - on Linux, the system's lock (flock) on the folder itself, opened for reading, which the
//   copies of this computer share and which the system lets go when a copy ends, killed or
//   not;
// - the lock file FileName, made new with O_CREAT|O_EXCL (CREATE_NEW on Windows) in the
//   folder and removed when the lock is let go, naming the computer, the process, the user and
//   the time (LockHolder). The server of a shared folder makes a file new for one computer
//   only, so this lock reaches the copies of every computer that uses the folder, on Linux and
//   on Windows alike; where the server keeps byte-range locks too, the file also carries one.
// A lock file left by a copy of this computer that has ended is taken over; one of another
// computer is never broken: the copy waiting for it is told whose it is (acquire's StoreError).
// Where something that cannot be a lock file stands under its name (a folder, a link, a file
// nobody may read), a folder of this computer's own disks is locked by flock alone, which
// reaches every copy that can reach such a folder; a shared folder is then not locked at all.
class DatabaseLock {
public:
    // Hidden, beside dane.kvx.
    static inline const QString FileName = QStringLiteral(".dane.kvx.lock");
    // How long a change waits for another copy's load or save to end.
    static constexpr int WaitMs = 4000;
    // A lock file without its holder's lines is one being written at this moment, or one whose
    // maker was killed before it wrote them: taken over once it is this old.
    static constexpr qint64 HalfMadeMs = 10000;

    explicit DatabaseLock(const QString& folder);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    // Takes the lock, waiting up to waitMs for another copy to let it go. When it is not
    // taken, the StoreError says what kept it from this copy: LockBusy, of kind Busy, when
    // another copy held it all the while (with the holder of the lock file, when one was
    // found); when the folder cannot be locked, LockUnavailable with what could not be locked
    // and why, LockObstacle, or CannotSave when the folder does not let this user make a file
    // in it.
    [[nodiscard]] Result<void> acquire(int waitMs = WaitMs);

    // The file system of the folder, as the lock found it.
    const FileSystemInfo& fileSystem() const { return m_fileSystem; }
    // Whether the lock held reaches the copies of other computers that use the folder (the
    // lock file was made), and not only those of this one.
    bool reachesOtherComputers() const { return m_lockFile != nullptr; }

    // Runs a step between the opening of the folder and its locking, as another program
    // might move the folder in between. For tests.
    static void setBetweenOpenAndLockForTesting(std::function<void()> step);

private:
    enum class State {
        Held,        // this copy holds the lock
        Busy,        // another copy held it all the while
        Unavailable, // the folder cannot be locked (failure() says why)
    };
    enum class FileTry { Made, Taken, Obstacle, Failed };
    State take(int waitMs);
    // What kept the lock from this copy, once take has not given it (see acquire).
    StoreError failure() const;
    FileTry makeLockFile();
    // What stands under the lock file's name, once making it found the name taken: Taken by a
    // holder (m_holder), an Obstacle, or Made after taking over a stale one.
    FileTry lookAtLockFile();
    void releaseLockFile();
#ifndef Q_OS_WIN
    enum class FolderTry { Locked, Busy, Failed };
    FolderTry lockFolder();
#endif

    QString m_folder;
    QString m_lockPath;
    FileSystemInfo m_fileSystem;
#ifndef Q_OS_WIN
    int m_fd = -1; // the folder, locked with flock
#endif
    std::unique_ptr<QFile> m_lockFile; // the lock file this copy made, while it holds it
    bool m_held = false;
    State m_state = State::Busy; // as the last acquire said
    int m_error = 0;
    bool m_obstacle = false;
    bool m_lockFileRefused = false;     // the folder did not let this user make the lock file
    std::optional<LockHolder> m_holder; // of the lock file found in the way
};

} // namespace store
