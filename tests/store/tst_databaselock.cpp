// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/DatabaseLock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

class TestDatabaseLock : public QObject {
    Q_OBJECT

private slots:
    // Copies that take and let go the lock as fast as they can never hold it at once.
    void neverTwoHoldersAtOnce() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        std::atomic<int> inside{0};
        std::atomic<int> overlaps{0};
        std::atomic<int> held{0};
        std::atomic<int> busy{0};
        std::vector<std::thread> copies;
        for (int copy = 0; copy < 4; ++copy) {
            copies.emplace_back([&] {
                for (int i = 0; i < 60; ++i) {
                    store::DatabaseLock lock(dir.path());
                    if (lock.acquire() != store::DatabaseLock::State::Held) {
                        ++busy;
                        continue;
                    }
                    ++held;
                    if (inside.fetch_add(1) != 0) {
                        ++overlaps;
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                    inside.fetch_sub(1);
                }
            });
        }
        for (std::thread& copy : copies) {
            copy.join();
        }
        QCOMPARE(overlaps.load(), 0);
        QCOMPARE(busy.load(), 0);
        QCOMPARE(held.load(), 4 * 60);
#ifndef Q_OS_WIN
        // Nothing is made in the folder for it.
        QCOMPARE(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList());
#endif
    }

    void aSecondCopyIsToldItIsBusy() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        store::DatabaseLock first(dir.path());
        QCOMPARE(first.acquire(0), store::DatabaseLock::State::Held);
        store::DatabaseLock second(dir.path());
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(second.acquire(300), store::DatabaseLock::State::Busy);
        QVERIFY2(waited.elapsed() >= 250, qPrintable(QString::number(waited.elapsed())));
    }

    void aFolderThatCannotBeWrittenHasNoLock() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        store::DatabaseLock lock(dir.filePath(QStringLiteral("brak")));
        QCOMPARE(lock.acquire(0), store::DatabaseLock::State::Unavailable);
    }

#ifndef Q_OS_WIN
    // Another program moves the folder away and makes a new one of the same name between this
    // copy's opening of the folder and its locking, and another copy locks the new one: this
    // copy does not hold a lock of the old folder in the belief that it holds the lock; it
    // waits for the new folder's, as every copy working there does.
    void aFolderReplacedWhileBeingLockedIsLockedAnew() {
        QTemporaryDir top;
        QVERIFY(top.isValid());
        const QString folder = top.filePath(QStringLiteral("baza"));
        QVERIFY(QDir().mkdir(folder));
        store::DatabaseLock other(folder);
        store::DatabaseLock::setBetweenOpenAndLockForTesting([&] {
            store::DatabaseLock::setBetweenOpenAndLockForTesting({});
            QVERIFY(QDir().rename(folder, folder + QStringLiteral(".stary")));
            QVERIFY(QDir().mkdir(folder));
            QCOMPARE(other.acquire(0), store::DatabaseLock::State::Held);
        });
        store::DatabaseLock lock(folder);
        QCOMPARE(lock.acquire(300), store::DatabaseLock::State::Busy);
        store::DatabaseLock::setBetweenOpenAndLockForTesting({});
    }
#endif
};

QTEST_GUILESS_MAIN(TestDatabaseLock)
#include "tst_databaselock.moc"
