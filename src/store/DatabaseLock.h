// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QString>

#ifdef Q_OS_WIN
#include <QLockFile>
#endif

namespace store {

// The lock beside the database that copies of the program (and korvalen-kvx) take around a
// whole load and a whole save sequence, so that they never interleave: a save never reads a
// plain file another copy is writing, and a change is always made to what the disk holds.
// It is held only while one of those runs. A lock left behind by a copy that was killed is
// taken over at once. The copies take turns: one that let the lock go a moment ago waits a
// little before it takes it again, so a copy saving again and again cannot keep another out.
class DatabaseLock {
public:
    // Hidden, beside dane.kvx.
    static inline const QString FileName = QStringLiteral(".dane.kvx.lock");
    // How long a change waits for another copy's load or save to end.
    static constexpr int WaitMs = 4000;

    enum class State {
        Held,        // this copy holds the lock
        Busy,        // another copy held it all the while
        Unavailable, // no lock file can be made there (a read-only folder, a full disk)
    };

    explicit DatabaseLock(const QString& folder);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    State acquire(int waitMs = WaitMs);

    // What a copy that cannot get the lock tells the user.
    static QString busyMessage();

private:
#ifdef Q_OS_WIN
    // QLockFile: the lock file is there while the lock is held; one left by a copy that was
    // killed is known by the copy's process and removed.
    QLockFile m_file;
#else
    // The system's lock (flock) on the lock file: the system lets it go when the copy that
    // holds it ends, killed or not, and a lock file left behind is simply taken again. Taking
    // it writes nothing and waits for no disk, where QLockFile writes its file and syncs it to
    // the disk at every load and every change.
    QString m_path;
    int m_fd = -1;
#endif
    bool m_held = false;
};

} // namespace store
