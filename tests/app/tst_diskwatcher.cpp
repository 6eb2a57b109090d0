// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "app/DiskWatcher.h"
#include "model/EntryDatabase.h"
#include "support/DatabaseFiles.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The look at the disk that every window follows: it reads the database again only while it
// may, and what keeps it from reading is left in the debug category korvalen.disk.
class TestDiskWatcher : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString database() const { return dir.filePath(QStringLiteral("dane.kvx")); }

private slots:
    void initTestCase() {
        QLoggingCategory::setFilterRules(QStringLiteral("korvalen.disk.debug=true"));
    }

    void init() {
        QVERIFY(dir.isValid());
        QDir(database()).removeRecursively();
        QFile::remove(database());
        writeDatabaseFile(database(), {"Anna Kowal", "", "Dąb", "Drzewo.", ""});
    }

    void anotherCopysChangeIsReadOnlyWhileTheWindowsMayLook() {
        model::EntryDatabase model(dir.path());
        QVERIFY(model.load().ok());
        QSignalSpy changed(&model, &model::EntryDatabase::changed);
        bool mayLook = false;
        app::DiskWatcher watcher(model, [&mayLook] { return mayLook; });
        {
            model::EntryDatabase other(dir.path());
            QVERIFY(other.load().ok());
            QVERIFY(other.addEntry(QStringLiteral("Klon"), QStringLiteral("Drzewo."), {}).ok());
        }
        watcher.look();
        QCOMPARE(model.count(), 1);
        QCOMPARE(changed.size(), 0);

        mayLook = true;
        watcher.look(); // nothing to tell: no debug line is expected
        QCOMPARE(model.count(), 2);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().value<model::DatabaseChange>().kind,
                 model::DatabaseChange::Kind::Refreshed);
        watcher.look(); // the disk is as read now
        QCOMPARE(changed.size(), 1);
    }

    void whatKeepsALookFromReadingIsLeftInTheDebugLine() {
        model::EntryDatabase model(dir.path());
        QVERIFY(model.load().ok());
        // A folder stands where the database was: it cannot be read.
        QVERIFY(QFile::remove(database()));
        QVERIFY(QDir().mkdir(database()));
        app::DiskWatcher watcher(model, [] { return true; });
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral(
                                 "^the database was not read again: reason \\d+, store error "
                                 "kind \\d+ cause \\d+, errno \\d+.*, found a folder, file "
                                 "dane\\.kvx")));
        watcher.look();
        QCOMPARE(model.count(), 1); // the entries held stay
    }
};

QTEST_GUILESS_MAIN(TestDiskWatcher)
#include "tst_diskwatcher.moc"
