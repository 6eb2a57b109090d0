// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// Linked into every test program. Qt's raster painting fills large areas on threads of Qt's
// global thread pool. At exit the pool wakes those threads and waits for them, but only until
// each has run its last line of Qt code: the thread still has to give back its Qt thread data
// as it ends, and if the process gets to Qt's own last clean-up first, that data is never
// given back and LeakSanitizer reports it (152 bytes from libQt6Core, now and then, on a busy
// machine). Under the address sanitizer this object, made before Qt's pool and so destroyed
// after it, waits until those threads have really ended.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#if defined(__SANITIZE_ADDRESS__) && defined(__linux__)

namespace {

bool poolThreadsLeft() {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "Thread (pooled)") {
            return true;
        }
    }
    return false;
}

struct PoolThreadsAtExit {
    ~PoolThreadsAtExit() {
        QElapsedTimer clock;
        clock.start();
        while (poolThreadsLeft() && clock.elapsed() < 2000) {
            QThread::msleep(1);
        }
    }
} poolThreadsAtExit;

} // namespace

#endif
