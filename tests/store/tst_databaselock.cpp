// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/Messages.h"
#include "store/DatabaseLock.h"
#include "store/FileSystem.h"
#include "store/LockHolder.h"
#include "support/StoreReports.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
                    if (!lock.acquire().ok()) {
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
        QCOMPARE(lockTaken(first.acquire(0)), LockTaken::Held);
        store::DatabaseLock second(dir.path());
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(lockTaken(second.acquire(300)), LockTaken::Busy);
        QVERIFY2(waited.elapsed() >= 250, qPrintable(QString::number(waited.elapsed())));
    }

    void aFolderThatCannotBeWrittenHasNoLock() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        store::DatabaseLock lock(dir.filePath(QStringLiteral("brak")));
        QCOMPARE(lockTaken(lock.acquire(0)), LockTaken::Unavailable);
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
            QCOMPARE(lockTaken(other.acquire(0)), LockTaken::Held);
        });
        store::DatabaseLock lock(folder);
        QCOMPARE(lockTaken(lock.acquire(300)), LockTaken::Busy);
        store::DatabaseLock::setBetweenOpenAndLockForTesting({});
    }
#endif

    // The lock file is there while the lock is held, names this process, this computer and
    // this user, can be read by every user of the folder, and goes with the lock.
    void theLockFileNamesItsHolderAndGoesWithIt() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(store::DatabaseLock::FileName);
        {
            store::DatabaseLock lock(dir.path());
            QCOMPARE(lockTaken(lock.acquire(0)), LockTaken::Held);
            QVERIFY(lock.reachesOtherComputers());
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const auto holder = store::LockHolder::fromText(file.readAll());
            QVERIFY(holder);
            QCOMPARE(holder->process, QCoreApplication::applicationPid());
            QVERIFY(holder->onThisComputer());
            QVERIFY(!holder->processGone());
            QVERIFY(!holder->user.isEmpty());
            QVERIFY(qAbs(holder->sinceMs - QDateTime::currentMSecsSinceEpoch()) < 60000);
#ifndef Q_OS_WIN
            QVERIFY(file.permissions() & QFileDevice::ReadOther);
#endif
        }
        QVERIFY(!QFile::exists(path));
    }

    // What a lock file found under the name says decides: one of this computer whose process
    // has ended (or whose number another process has now), or one left half-written long ago,
    // is taken over at once; one of a process that runs, and one being written this moment,
    // keep the lock from this copy.
    void aLockFileIsTakenOverOnlyWhenItsCopyHasEnded_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("takenOver");
        store::LockHolder here = store::LockHolder::thisProcess();
        store::LockHolder ended = here;
        ended.process = 4194305; // above the largest number the system gives out
        QTest::newRow("a process that ended") << ended.toText() << 0 << true;
        store::LockHolder reused = here;
        reused.started = QStringLiteral("another start");
        QTest::newRow("its number taken by another process") << reused.toText() << 0 << true;
        QTest::newRow("a process that runs") << here.toText() << 0 << false;
        QTest::newRow("empty, just made") << QByteArray() << 0 << false;
        QTest::newRow("half-written, just made") << ended.toText().left(20) << 0 << false;
        QTest::newRow("empty, a minute old") << QByteArray() << 60 << true;
        QTest::newRow("half-written, a minute old") << ended.toText().left(20) << 60 << true;
    }

    void aLockFileIsTakenOverOnlyWhenItsCopyHasEnded() {
        QFETCH(QByteArray, text);
        QFETCH(int, ageSeconds);
        QFETCH(bool, takenOver);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(store::DatabaseLock::FileName);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(text), text.size());
            QVERIFY(file.flush());
            if (ageSeconds > 0) {
                QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds),
                                         QFileDevice::FileModificationTime));
            }
        }
        store::DatabaseLock lock(dir.path());
        QCOMPARE(lockTaken(lock.acquire(200)), takenOver ? LockTaken::Held : LockTaken::Busy);
        if (!takenOver) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), text); // never broken
        }
    }

    // Another computer's lock is never broken, however old: the copy waits, and is told which
    // computer and user hold it, since when, and which file to remove should that computer no
    // longer run the program.
    void anotherComputersLockIsNamedAndNeverBroken() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(store::DatabaseLock::FileName);
        store::LockHolder other;
        other.host = QStringLiteral("pracownia-2.example");
        other.machine = QStringLiteral("0123456789abcdef0123456789abcdef");
        other.process = 4194305;
        other.user = QStringLiteral("ola");
        other.sinceMs = QDateTime(QDate(2026, 12, 24), QTime(18, 5, 7)).toMSecsSinceEpoch();
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(other.toText());
            QVERIFY(file.flush());
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-3),
                                     QFileDevice::FileModificationTime));
        }
        store::DatabaseLock lock(dir.path());
        const store::Result<void> acquired = lock.acquire(200);
        QCOMPARE(lockTaken(acquired), LockTaken::Busy);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), other.toText());
        const store::StoreError failure = acquired.error();
        QCOMPARE(failure.cause, store::StoreError::Cause::LockBusy);
        QCOMPARE(
            model::messageOf(failure),
            QStringLiteral("Baza haseł jest w tej chwili zmieniana na komputerze "
                           "„pracownia-2.example” (użytkownik „ola”, od 24.12.2026 18:05:07). "
                           "Spróbuj ponownie za chwilę. Nic nie zostało zmienione. Jeśli na "
                           "tamtym komputerze program Korvalen już nie działa, a ten komunikat "
                           "się powtarza, usuń plik blokady „%1”.")
                .arg(QDir::toNativeSeparators(path)));
    }

    // Which file systems a lock file made here reaches other computers on, and where the
    // client may answer with times and sizes of a while ago.
    void fileSystemsAreToldApart_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("options");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("exclusive");
        QTest::addColumn<bool>("byteRange");
        QTest::addColumn<bool>("caches");
        const int local = int(store::FileSystemInfo::Kind::Local);
        const int network = int(store::FileSystemInfo::Kind::Network);
        const int unknown = int(store::FileSystemInfo::Kind::Unknown);
        QTest::newRow("ext4") << "ext4"
                              << "rw,relatime" << local << true << false << false;
        QTest::newRow("a FUSE driver of a disk") << "fuseblk"
                                                 << "rw" << local << true << false << false;
        QTest::newRow("NFS 4") << "nfs4"
                               << "rw,vers=4.2,local_lock=none" << network << true << true << true;
        QTest::newRow("NFS without its lock service")
            << "nfs"
            << "rw,vers=3,nolock" << network << true << false << true;
        QTest::newRow("NFS locking on the client alone")
            << "nfs"
            << "rw,vers=3,local_lock=all" << network << true << false << true;
        QTest::newRow("NFS 2") << "nfs"
                               << "rw,vers=2" << network << false << true << true;
        QTest::newRow("NFS without attribute caching")
            << "nfs4"
            << "rw,noac" << network << true << true << false;
        QTest::newRow("SMB") << "cifs"
                             << "rw,vers=3.1.1" << network << true << true << true;
        QTest::newRow("SMB without byte-range locks")
            << "cifs"
            << "rw,nobrl" << network << true << false << true;
        QTest::newRow("sshfs") << "fuse.sshfs"
                               << "rw" << network << true << false << true;
        QTest::newRow("bindfs") << "fuse.bindfs"
                                << "rw" << network << true << false << true;
        QTest::newRow("9p") << "9p"
                            << "rw,trans=virtio" << network << true << false << true;
        QTest::newRow("rclone") << "fuse.rclone"
                                << "rw" << unknown << false << false << true;
        QTest::newRow("another FUSE client") << "fuse.s3fs"
                                             << "rw" << unknown << false << false << true;
        QTest::newRow("AFS") << "afs"
                             << "rw" << unknown << false << false << true;
    }

    void fileSystemsAreToldApart() {
        QFETCH(QString, type);
        QFETCH(QString, options);
        QFETCH(int, kind);
        QFETCH(bool, exclusive);
        QFETCH(bool, byteRange);
        QFETCH(bool, caches);
        const store::FileSystemInfo info = store::fileSystemOfMount(type, options);
        QCOMPARE(int(info.kind), kind);
        QCOMPARE(info.type, type);
        QCOMPARE(info.exclusiveCreateReaches, exclusive);
        QCOMPARE(info.byteRangeLockReaches, byteRange);
        QCOMPARE(info.cachesAttributes, caches);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseLock)
#include "tst_databaselock.moc"
