// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// The save of a full database against the format's own floor: the least any durable save of
// this format does. The floor writes, reads back and deletes the plain hand-over file,
// scrambles, then writes a temporary file, fsyncs it, renames it over the database and
// fsyncs the folder, with plain system calls and the plain bytes made beforehand. Both run
// here, in the same process, on the same disk, turn about.
#include "store/EntryStore.h"
#include "store/LineScrambler.h"
#include "store/RecordFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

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

// Exactly as many as the tables hold, so every one fits.
void fillToCapacity(store::EntryTables& t) {
    const QString filler = QStringLiteral("Opis hasła o długości około trzystu znaków, z polskimi "
                                          "literami: zażółć gęślą jaźń. ");
    for (int i = 1; i <= store::EntryTables::AuthorCapacity; ++i) {
        (void)t.appendAuthor(QStringLiteral("Autor numer %1").arg(i));
    }
    for (int i = 1; i <= store::EntryTables::PhraseCapacity; ++i) {
        QString text;
        while (text.size() < 300) {
            text += filler;
        }
        (void)t.appendPhrase(QStringLiteral("Hasło %1").arg(i), text.left(300));
    }
}

bool writeAll(const QByteArray& path, const QByteArray& bytes, bool durable) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ok = (!durable || ::fsync(fd) == 0) && ok;
    return ::close(fd) == 0 && ok;
}

QByteArray readAll(const QByteArray& path) {
    QByteArray out;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return out;
    }
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        out.append(buffer, n);
    }
    ::close(fd);
    return out;
}

// The floor of a save: the format's steps and nothing else.
bool floorSave(const QString& folder, const QByteArray& plain) {
    const QByteArray dir = QFile::encodeName(folder);
    const QByteArray hand = dir + "/hasla.xxx";
    const QByteArray temporary = dir + "/.floor-temporary";
    const QByteArray database = dir + "/floor.kvx";
    if (!writeAll(hand, plain, false)) {
        return false;
    }
    QByteArray back = readAll(hand);
    ::unlink(hand.constData());
    const QByteArray scrambled = store::scrambleFile(std::move(back), store::ProgramCodeKey);
    if (!writeAll(temporary, scrambled, true) ||
        ::rename(temporary.constData(), database.constData()) != 0) {
        return false;
    }
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return synced;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // On the working folder's disk, not /tmp, which may live in memory.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/store-bench-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create a folder for the benchmark\n");
        return 1;
    }
    const int runs = 101;

    store::EntryStore saver(dir.path());
    fillToCapacity(saver.tables());
    const QByteArray plain = *store::writeRecords(saver.tables());

    bool failed = false;
    std::vector<double> saves, floors, makes, remakes;
    store::EncodedTexts cache;
    (void)store::writeRecords(saver.tables(), &cache); // fills the cache; the texts fit
    failed |= saver.save().has_value();                // warm-up
    failed |= !floorSave(dir.path(), plain);
    for (int i = 0; i < runs; ++i) {
        // Turn about which goes first, so neither always follows the other's syncs.
        const auto save = [&] {
            saves.push_back(elapsedMs([&] { failed |= saver.save().has_value(); }));
        };
        const auto floor = [&] {
            floors.push_back(elapsedMs([&] { failed |= !floorSave(dir.path(), plain); }));
        };
        if (i % 2 == 0) {
            save();
            floor();
        } else {
            floor();
            save();
        }
        makes.push_back(elapsedMs([&] { failed |= !store::writeRecords(saver.tables()); }));
        remakes.push_back(
            elapsedMs([&] { failed |= !store::writeRecords(saver.tables(), &cache); }));
    }
    store::EntryStore loader(dir.path());
    std::vector<double> loads;
    for (int i = 0; i < runs; ++i) {
        loads.push_back(elapsedMs([&] { failed |= loader.load().has_value(); }));
    }
    if (failed || loader.tables().PhraseCount != store::EntryTables::PhraseCapacity) {
        std::fprintf(stderr, "a save or load failed\n");
        return 1;
    }
    const double save = median(saves);
    const double floor = median(floors);
    std::printf("database: %d entries, %d authors, %lld plain bytes; medians of %d runs\n",
                loader.tables().PhraseCount, loader.tables().AuthorCount,
                static_cast<long long>(plain.size()), runs);
    std::printf("save %.3f ms, floor %.3f ms; making the bytes %.3f ms afresh, %.3f ms when only "
                "what changed is converted (as a save after a save does); load %.3f ms\n",
                save, floor, median(makes), median(remakes), median(loads));
    std::printf("save ratio %.2f x floor (target <= 1.10)\n", save / floor);
    return 0;
}
