// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// Saves generation after generation of a database into a folder, as fast as it can, and
// says "saved N" after each save has returned. The crash test kills it at random moments.
#include "store/EntryStore.h"

#include <QCoreApplication>

#include <cstdio>

#include "Generations.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: save_worker FOLDER FIRST_GENERATION\n");
        return 2;
    }
    store::EntryStore store(QString::fromLocal8Bit(argv[1]));
    // A notice counts as a failure here too: every save is to go through cleanly.
    const auto cleanly = [](const store::Result<store::Done>& result) {
        return result.ok() && !result.value().notice;
    };
    if (!cleanly(store.load())) {
        std::fprintf(stderr, "save_worker: the database could not be read\n");
        return 1;
    }
    for (int generation = std::atoi(argv[2]);; ++generation) {
        fillGeneration(store.tables(), generation);
        if (!cleanly(store.save())) {
            std::fprintf(stderr, "save_worker: a save failed\n");
            return 1;
        }
        std::printf("saved %d\n", generation);
        std::fflush(stdout);
    }
}
