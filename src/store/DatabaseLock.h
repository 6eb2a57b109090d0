// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "store/StoreError.h"

#include <QString>

#include <functional>

#ifdef Q_OS_WIN
#include <QLockFile>
#endif

namespace store {

// The lock of the database's folder that copies of the program (and korvalen-kvx) take around
// a whole load and a whole save sequence, so that they never interleave: a save never reads a
// plain file another copy is writing, and a change is always made to what the disk holds.
// It is held only while one of those runs. A lock left behind by a copy that was killed is
// taken over at once. The copies take turns: one that let the lock go a moment ago waits a
// little before it takes it again, so a copy saving again and again cannot keep another out.
class DatabaseLock {
public:
#ifdef Q_OS_WIN
    // Hidden, beside dane.kvx.
    static inline const QString FileName = QStringLiteral(".dane.kvx.lock");
#endif
    // How long a change waits for another copy's load or save to end.
    static constexpr int WaitMs = 4000;

    enum class State {
        Held,        // this copy holds the lock
        Busy,        // another copy held it all the while
        Unavailable, // the folder cannot be locked (errorNumber() says why)
    };

    explicit DatabaseLock(const QString& folder);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    [[nodiscard]] State acquire(int waitMs = WaitMs);

    // Why the lock was unavailable: the system's error number.
    int errorNumber() const {
        return m_error;
    }
    // What kept the lock from this copy, once acquire has not given it: LockBusy, or
    // LockUnavailable with what could not be locked (the folder; on Windows the lock file) and
    // why.
    StoreError failure() const;

    // Runs a step between the opening of the folder and its locking, as another program
    // might move the folder in between. For tests.
    static void setBetweenOpenAndLockForTesting(std::function<void()> step);

private:
    State take(int waitMs);

    QString m_folder;
#ifdef Q_OS_WIN
    // QLockFile: the lock file is there while the lock is held; one left by a copy that was
    // killed is known by the copy's process and removed.
    QLockFile m_file;
#else
    // The system's lock (flock) on the folder itself, opened for reading: nothing is made in
    // the folder, so nothing that stands there (a file, a link, a folder of that name, another
    // user's leftover) can keep it from working, and a read-only folder can be locked too. The
    // system lets it go when the copy that holds it ends, killed or not.
    int m_fd = -1;
#endif
    bool m_held = false;
    State m_state = State::Busy; // as the last acquire said
    int m_error = 0;
};

} // namespace store
