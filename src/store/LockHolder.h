// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace store {

// Who holds the database's lock file, as the file says of its maker: the computer, the
// process and the user, and since when. Written by the copy that makes the file, read by the
// copies that find it there, on this computer or on another that uses the same folder.
struct LockHolder {
    QString host;    // the computer's name, as its user knows it
    QString machine; // the computer's unique id, where the system has one
    qint64 process = 0;
    QString started; // when that process started, as its own system tells it
    QString user;
    qint64 sinceMs = 0; // when it took the lock, in milliseconds since 1970 (UTC)

    static LockHolder thisProcess();

    QByteArray toText() const;
    // What a lock file holds; nothing when it is no lock file of this program's.
    static std::optional<LockHolder> fromText(const QByteArray& text);

    // Whether it was made on this computer, where whether its process still runs can be known.
    bool onThisComputer() const;
    // On this computer: whether the process that made it has ended (a process that now has
    // its number but started at another time is another process).
    bool processGone() const;
};

} // namespace store
