// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// A save killed at any moment leaves the database as it was before or after that save.
#include "model/Messages.h"
#include "store/EntryStore.h"
#include "support/StoreReports.h"

#include "Generations.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class TestCrashSafety : public QObject {
    Q_OBJECT

private slots:
    void killedSavesLoseNothing() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        {
            store::EntryStore first(dir.path());
            fillGeneration(first.tables(), 0);
            QVERIFY(!storeReport(first.save()));
        }
        QRandomGenerator random(4242);
        int kills = 0;
        int lost = 0;
        int lastSaved = 0;
        QStringList strays;
        QElapsedTimer clock;
        clock.start();
        while (kills < 250 && clock.elapsed() < 120000) {
            QProcess worker;
            worker.start(QStringLiteral(SAVE_WORKER), {dir.path(), QString::number(lastSaved + 1)});
            QVERIFY(worker.waitForStarted());
            // Let it get going (one save done, however slow the machine is today), then kill
            // it somewhere inside one of the saves that follow.
            QVERIFY(QTest::qWaitFor(
                [&worker] {
                    worker.waitForReadyRead(10);
                    return worker.canReadLine();
                },
                30000));
            QTest::qWait(random.bounded(0, 40));
            ::kill(pid_t(worker.processId()), SIGKILL);
            QVERIFY(worker.waitForFinished());
            ++kills;
            int reported = lastSaved;
            for (const QByteArray& line : worker.readAllStandardOutput().split('\n')) {
                if (line.startsWith("saved ")) {
                    reported = line.mid(6).toInt();
                }
            }

            store::EntryStore reader(dir.path());
            const auto error = storeReport(reader.load());
            const int onDisk = error ? -1 : generationOf(reader.tables());
            // The last save it reported is there, or the one it was in the middle of.
            if (onDisk != reported && onDisk != reported + 1) {
                ++lost;
                qWarning("kill %d: worker reported %d, disk holds %d (%s)", kills, reported, onDisk,
                         error ? qPrintable(model::messageOf(*error)) : "");
            }
            lastSaved = std::max(onDisk, reported);
            const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            for (const QString& name : files) {
                if (name != QLatin1String("dane.kvx") && name != QLatin1String("hasla.xxx") &&
                    !strays.contains(name)) {
                    strays << name;
                }
            }
        }
        std::printf("kills %d, lost %d\n", kills, lost);
        QCOMPARE(lost, 0);
        QVERIFY2(kills >= 200, qPrintable(QString::number(kills)));
        QVERIFY2(lastSaved >= kills, "the worker must have saved between the kills");
        // Leftovers of killed saves never pile up beside the database.
        QVERIFY2(strays.isEmpty(), qPrintable(strays.join(QLatin1String(", "))));
    }
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
