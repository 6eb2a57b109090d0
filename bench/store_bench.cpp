// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// The program's changes that save, against the durable-write floor: the same bytes written to a
// new file, fsync'd, renamed over the old one and the folder fsync'd, with plain system calls
// and the bytes made beforehand. Each change goes through the model as a window makes it (the
// lock, the look at the disk, the tables changed, the save with its plain hand-over file), at
// 1000 entries of 300 characters and at the largest database (999 entries of 32 766 characters,
// then the 1000th added). Both run in the same process, on the same disk, turn about, each
// after a pause that lets the disk come to rest. The saves hold the file they replace open over
// the rename and let it go on another thread, so that freeing its blocks is not waited for;
// each change is therefore also set against the floor that does the same (the replaced file
// closed after the timing). Then the looks at the disk that follow a save, and how many bytes
// they read.
#include "model/EntryDatabase.h"
#include "store/EntryStore.h"
#include "store/FileStamp.h"
#include "store/LineScrambler.h"
#include "store/RecordFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A load or a save that went through with nothing to tell.
bool cleanly(const store::Result<store::Done>& result) {
    return result.ok() && !result.value().notice;
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double elapsedMs(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// What the process has read from files and pipes so far (rchar of /proc/self/io).
qint64 bytesRead() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray text = io.readAll();
    const qsizetype at = text.indexOf("rchar: ");
    return at < 0 ? -1 : text.mid(at + 7, text.indexOf('\n', at) - at - 7).toLongLong();
}

QString textOf(int length, int seed) {
    const QString filler = QStringLiteral("Opis hasła numer %1, z polskimi literami: zażółć gęślą "
                                          "jaźń. ")
                               .arg(seed);
    QString text;
    text.reserve(length + filler.size());
    while (text.size() < length) {
        text += filler;
    }
    text.truncate(length);
    return text;
}

bool writeAll(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ok = ::fsync(fd) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

// The floor: the bytes of the database made durable in a new file in its place. With held,
// the file replaced is held open over the rename and given back in *held, so that freeing its
// blocks comes once it is closed, after the timing, as the program's saves do.
bool floorWrite(const QString& folder, const QByteArray& bytes, int* held = nullptr) {
    const QByteArray dir = QFile::encodeName(folder);
    const QByteArray temporary = dir + "/.floor-temporary";
    const QByteArray database = dir + "/floor.kvx";
    if (!writeAll(temporary, bytes)) {
        return false;
    }
    if (held) {
        *held = ::open(database.constData(), O_RDONLY | O_CLOEXEC);
    }
    if (::rename(temporary.constData(), database.constData()) != 0) {
        return false;
    }
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return synced;
}

QByteArray databaseBytes(const QString& folder) {
    QFile file(folder + QStringLiteral("/dane.kvx"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Op {
    const char* name;
    std::vector<double> times;
    std::vector<double> floors;
    std::vector<double> heldFloors; // the replaced file let go after the timing
};

// One size: 999 entries of `length` characters saved, then per run an entry added, corrected,
// the correction undone and the addition undone, each followed or preceded by its floor.
bool benchSize(int length, int runs) {
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/store-bench-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create a folder for the benchmark\n");
        return false;
    }
    {
        store::EntryStore maker(dir.path());
        for (int i = 1; i < store::EntryTables::EntryCapacity; ++i) {
            (void)maker.tables().appendEntry(QStringLiteral("Hasło %1").arg(i), textOf(length, i));
        }
        for (int i = 1; i <= 6; ++i) {
            (void)maker.tables().appendAuthor(QStringLiteral("Autor numer %1").arg(i));
        }
        if (!cleanly(maker.save())) {
            std::fprintf(stderr, "the database could not be made\n");
            return false;
        }
    }
    model::EntryDatabase db(dir.path());
    bool failed = !db.load().ok();
    const QString headword = QStringLiteral("Nowe hasło");
    const QString added = textOf(length, 1000);
    QString corrected = added;
    corrected[length / 2] = QLatin1Char('#');
    const QString author = QStringLiteral("Autor numer 1");

    Op add{"an add", {}, {}, {}}, correct{"a correction", {}, {}, {}},
        undoCorrect{"an undo", {}, {}, {}}, undoAdd{"an undo of the add", {}, {}, {}};
    std::vector<double> looks, stats;
    qint64 lookBytes = 0;
    const auto timed = [&](Op& op, int run, const std::function<bool()>& change) {
        // A user's changes come seconds apart; the lock gives other copies a turn after one.
        // Each write starts with the disk at rest, nothing of the one before still under way.
        const auto time = [&] {
            QThread::msleep(10);
            op.times.push_back(elapsedMs([&] { failed |= !change(); }));
        };
        // The floors write the bytes this change leaves, made before they are timed.
        const auto floors = [&] {
            const QByteArray bytes = databaseBytes(dir.path());
            QThread::msleep(10);
            op.floors.push_back(elapsedMs([&] { failed |= !floorWrite(dir.path(), bytes); }));
            QThread::msleep(10);
            int held = -1;
            op.heldFloors.push_back(
                elapsedMs([&] { failed |= !floorWrite(dir.path(), bytes, &held); }));
            if (held >= 0) {
                ::close(held);
            }
        };
        if (run % 2 == 0) {
            time();
            floors();
        } else {
            floors(); // of the bytes of the same change in the run before
            time();
        }
        // The window's look at the disk once a second, right after the save.
        const qint64 start = bytesRead();
        const qint64 before = bytesRead(); // what reading the count reads is start to before
        looks.push_back(elapsedMs([&] { failed |= db.diskChanged(); }));
        lookBytes = std::max(lookBytes, bytesRead() - before - (before - start));
        stats.push_back(elapsedMs(
            [&] { (void)store::FileStamp::of(dir.path() + QStringLiteral("/dane.kvx")); }));
    };
    for (int run = -1; run < runs; ++run) { // the first run warms up
        timed(add, run, [&] { return db.addEntry(headword, added, author).ok(); });
        timed(correct, run, [&] {
            const auto was = db.entryAt(store::EntryTables::EntryCapacity);
            return was && db.correctEntry(*was, headword, corrected, author).ok();
        });
        timed(undoCorrect, run, [&] { return db.undoLastChange().ok(); });
        timed(undoAdd, run, [&] { return db.undoLastChange().ok(); });
        if (run < 0) {
            for (Op* op : {&add, &correct, &undoCorrect, &undoAdd}) {
                op->times.clear();
                op->floors.clear();
                op->heldFloors.clear();
            }
            looks.clear();
            stats.clear();
            lookBytes = 0;
        }
    }
    // The store's save alone, without the model's lock and look at the disk, an entry added.
    std::vector<double> storeSaves, storeFloors;
    {
        store::EntryStore saver(dir.path());
        failed |= !cleanly(saver.load());
        for (int run = -1; run < runs; ++run) {
            (void)saver.tables().appendEntry(headword, added);
            QThread::msleep(10);
            storeSaves.push_back(elapsedMs([&] { failed |= !cleanly(saver.save()); }));
            const QByteArray bytes = databaseBytes(dir.path());
            QThread::msleep(10);
            storeFloors.push_back(elapsedMs([&] { failed |= !floorWrite(dir.path(), bytes); }));
            saver.tables().removeEntry(saver.tables().entryCount);
            failed |= !cleanly(saver.save());
        }
    }
    if (failed || db.count() != store::EntryTables::EntryCapacity - 1) {
        std::fprintf(stderr, "a change or a look at the disk failed\n");
        return false;
    }
    const qint64 size = databaseBytes(dir.path()).size();
    std::printf("1000 entries of %d characters (%lld bytes on the disk at 999); medians of %d "
                "runs\n",
                length, static_cast<long long>(size), runs);
    const double target = length <= 300 ? 1.25 : 2.0;
    for (const Op* op : {&add, &correct, &undoCorrect, &undoAdd}) {
        const double time = median(op->times);
        const double floor = median(op->floors);
        const double held = median(op->heldFloors);
        std::printf("  %s %.2f ms, floor %.2f ms: %.2f x floor (target <= %.2f); %.2f x the "
                    "floor whose replaced file is let go after it (%.2f ms)\n",
                    op->name, time, floor, time / floor, target, time / held, held);
    }
    std::printf("  the store's save alone (an entry added) %.2f ms: %.2f x floor\n",
                median(storeSaves), median(storeSaves) / median(storeFloors));
    std::printf("  a look at the disk after a save %.4f ms, a stat %.4f ms; at most %lld bytes "
                "read by one (target 0)\n",
                median(looks), median(stats), static_cast<long long>(lookBytes));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // On the working folder's disk, not /tmp, which may live in memory.
    // STORE_BENCH_LARGEST=0 leaves out the largest database.
    const bool largest = qEnvironmentVariable("STORE_BENCH_LARGEST") != QStringLiteral("0");
    if (!benchSize(300, 101) || (largest && !benchSize(store::EntryTables::TextLength, 21))) {
        return 1;
    }
    return 0;
}
