// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// Save and load of a full database against the least any safe save must do: one QSaveFile
// write of the same bytes with fsync. Both run here, in the same process, on the same disk.
#include "store/EntryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

double medianMs(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    work(); // warm-up
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void fillToCapacity(store::EntryTables& t) {
    const QString filler = QStringLiteral("Opis hasła o długości około trzystu znaków, z polskimi "
                                          "literami: zażółć gęślą jaźń. ");
    for (int i = 1; i <= store::EntryTables::AuthorCapacity; ++i) {
        t.appendAuthor(QStringLiteral("Autor numer %1").arg(i));
    }
    for (int i = 1; i <= store::EntryTables::PhraseCapacity; ++i) {
        QString text;
        while (text.size() < 300) {
            text += filler;
        }
        t.appendPhrase(QStringLiteral("Hasło %1").arg(i), text.left(300));
    }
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
    const int runs = 41;

    store::EntryStore saver(dir.path());
    fillToCapacity(saver.tables());
    bool failed = false;
    const double save = medianMs(runs, [&] { failed |= saver.save().has_value(); });

    QFile written(dir.filePath(QStringLiteral("dane.kvx")));
    written.open(QIODevice::ReadOnly);
    const QByteArray bytes = written.readAll();

    const double baseline = medianMs(runs, [&] {
        QSaveFile f(dir.filePath(QStringLiteral("baseline.kvx")));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.flush();
        ::fsync(f.handle());
        failed |= !f.commit();
    });

    store::EntryStore loader(dir.path());
    const double load = medianMs(runs, [&] { failed |= loader.load().has_value(); });
    if (failed || loader.tables().PhraseCount != store::EntryTables::PhraseCapacity) {
        std::fprintf(stderr, "a save or load failed\n");
        return 1;
    }

    std::printf("database: %d entries, %d authors, %lld bytes; median of %d runs\n",
                loader.tables().PhraseCount, loader.tables().AuthorCount, (long long)bytes.size(),
                runs);
    std::printf("save sequence        %8.3f ms\n", save);
    std::printf("QSaveFile + fsync    %8.3f ms  (baseline)\n", baseline);
    std::printf("load                 %8.3f ms  (ratio to baseline %.2f)\n", load, load / baseline);
    std::printf("save ratio %.2f (target <= 1.30)\n", save / baseline);
    return 0;
}
