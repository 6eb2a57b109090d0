// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/LockHolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace store {
namespace {

constexpr char FirstLine[] = "Korvalen lock 1";

#ifndef Q_OS_WIN
QByteArray bootId() {
    QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// The start of a process in clock ticks after the boot (the 22nd field of its stat, counted
// after the command name, which may hold spaces and brackets); empty when it does not run.
QByteArray startOf(qint64 process) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(process));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray stat = file.readAll();
    const qsizetype name = stat.lastIndexOf(')');
    if (name < 0) {
        return {};
    }
    const QList<QByteArray> fields = stat.mid(name + 2).split(' ');
    // After the name: state is the 3rd field of the line, the start the 22nd.
    return fields.size() > 19 ? fields[19] : QByteArray();
}

QString startedText(qint64 process) {
    const QByteArray start = startOf(process);
    return start.isEmpty() ? QString() : QString::fromLatin1(bootId() + '/' + start);
}
#else
QString startedText(qint64 process) {
    const HANDLE handle = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(process));
    if (!handle) {
        return {};
    }
    FILETIME created{}, exited{}, kernel{}, user{};
    DWORD code = 0;
    const bool running = ::GetExitCodeProcess(handle, &code) && code == STILL_ACTIVE;
    const bool known = ::GetProcessTimes(handle, &created, &exited, &kernel, &user);
    ::CloseHandle(handle);
    if (!running || !known) {
        return {};
    }
    const quint64 ticks = (quint64(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    return QString::number(ticks);
}
#endif

QString userName() {
#ifdef Q_OS_WIN
    return qEnvironmentVariable("USERNAME");
#else
    if (const passwd* account = ::getpwuid(::geteuid())) {
        return QString::fromLocal8Bit(account->pw_name);
    }
    return QString::number(::geteuid());
#endif
}

qint64 thisProcessNumber() {
    return QCoreApplication::applicationPid();
}

// One line of the file: no line end or control character of a name can break its layout.
QString oneLine(QString text) {
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            c = QLatin1Char(' ');
        }
    }
    return text;
}

} // namespace

LockHolder LockHolder::thisProcess() {
    // Asked of the system once for each process and user (a user's name may come from a
    // directory server), and again in a child made by fork or a process that became another
    // user, so that its lock names it and not its parent.
    static QMutex guard;
    static LockHolder self;
    static qint64 selfUser = -1;
    const QMutexLocker locked(&guard);
#ifdef Q_OS_WIN
    const qint64 user = 0;
#else
    const qint64 user = qint64(::geteuid());
#endif
    const qint64 process = thisProcessNumber();
    if (self.process != process || selfUser != user) {
        self.host = QSysInfo::machineHostName();
        self.machine = QString::fromLatin1(QSysInfo::machineUniqueId());
        self.process = process;
        self.started = startedText(process);
        self.user = userName();
        selfUser = user;
    }
    LockHolder holder = self;
    holder.sinceMs = QDateTime::currentMSecsSinceEpoch();
    return holder;
}

QByteArray LockHolder::toText() const {
    QByteArray out(FirstLine);
    out += "\nhost=" + oneLine(host).toUtf8();
    out += "\nmachine=" + oneLine(machine).toUtf8();
    out += "\nprocess=" + QByteArray::number(process);
    out += "\nstarted=" + oneLine(started).toUtf8();
    out += "\nuser=" + oneLine(user).toUtf8();
    out += "\nsince=" + QByteArray::number(sinceMs) + '\n';
    return out;
}

std::optional<LockHolder> LockHolder::fromText(const QByteArray& text) {
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != FirstLine) {
        return std::nullopt;
    }
    LockHolder holder;
    bool complete = false;
    for (const QByteArray& line : lines) {
        const qsizetype equals = line.indexOf('=');
        if (equals < 0) {
            continue;
        }
        const QByteArray key = line.left(equals);
        const QString value = QString::fromUtf8(line.mid(equals + 1)).trimmed();
        if (key == "host") {
            holder.host = value;
        } else if (key == "machine") {
            holder.machine = value;
        } else if (key == "process") {
            holder.process = value.toLongLong();
        } else if (key == "started") {
            holder.started = value;
        } else if (key == "user") {
            holder.user = value;
        } else if (key == "since") {
            holder.sinceMs = value.toLongLong();
            complete = true; // the last line: the file was written to its end
        }
    }
    if (!complete || holder.process <= 0) {
        return std::nullopt;
    }
    return holder;
}

bool LockHolder::onThisComputer() const {
    const LockHolder here = thisProcess();
    if (!machine.isEmpty() && !here.machine.isEmpty()) {
        return machine == here.machine && host == here.host;
    }
    return host == here.host;
}

bool LockHolder::processGone() const {
#ifndef Q_OS_WIN
    if (::kill(pid_t(process), 0) != 0 && errno == ESRCH) {
        return true;
    }
#endif
    const QString now = startedText(process);
    if (now.isEmpty()) {
        return true;
    }
    return !started.isEmpty() && now != started;
}

} // namespace store
