// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// An older file put in the database's place from outside (a program keeping the folder equal to
// another computer's copies the newer file over the older) takes back changes this copy saved:
// the copy says which, and puts them back or forgets them as the user says. Another copy's own
// changes are never taken for such a loss.
#include "model/EntryDatabase.h"
#include "store/Durable.h"
#include "store/EntryStore.h"
#include "support/DatabaseFiles.h"
#include "support/StoreReports.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>

using model::EntryDatabase;
using model::LostChange;

namespace {

QString nameOf(const LostChange& change) {
    switch (change.kind) {
    case LostChange::Kind::Added:
        return QStringLiteral("added ") + change.entry.headword;
    case LostChange::Kind::Deleted:
        return QStringLiteral("deleted ") + change.entry.headword;
    case LostChange::Kind::Corrected:
        return QStringLiteral("corrected ") + change.entry.headword;
    }
    return {};
}

QStringList entriesOnDisk(const QString& folder) {
    store::EntryStore reader(folder);
    if (storeReport(reader.load())) {
        return {QStringLiteral("unreadable")};
    }
    QStringList out;
    for (int i = 1; i <= reader.tables().entryCount; ++i) {
        out << reader.tables().headwords[i] + QLatin1Char('=') + reader.tables().descriptions[i];
    }
    return out;
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Puts the bytes in the database's place as a sync program does: a file of its own, renamed
// over it.
void putInPlace(const QString& database, const QByteArray& bytes) {
    QFile file(database + QStringLiteral(".sync"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    QVERIFY(store::replaceFile(file.fileName(), database).ok());
}

// One copy on a folder of its own, with what it tells of lost changes.
struct OneCopy {
    explicit OneCopy(const QStringList& plain) {
        writeDatabaseFile(database, plain);
        QObject::connect(&a, &EntryDatabase::changesLost, &a,
                         [this](const QList<LostChange>& changes) { told.append(changes); });
    }
    QTemporaryDir dir;
    QString database = dir.filePath(QStringLiteral("dane.kvx"));
    EntryDatabase a{dir.path()};
    QList<QList<LostChange>> told;
};

} // namespace

class TestSavedChanges : public QObject {
    Q_OBJECT

private slots:
    // Steps of this copy ("a") and of another ("b") on one folder; "keep" notes the file as it
    // is, "put back" puts the file noted in the database's place as a sync program does. Then
    // copy a looks at the disk: what it finds lost, and what the disk holds once it put that
    // back.
    void replacedFilesTakeBackOnlyThisCopysChanges_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("lost");
        QTest::addColumn<QStringList>("restored");
        const QString start = QStringLiteral("Dąb=Drzewo.");
        QTest::newRow("an add") << QStringList{"keep", "a add Klon", "put back"}
                                << QStringList{"added Klon"} << QStringList{start, "Klon=Nowe."};
        QTest::newRow("a deletion") << QStringList{"keep", "a delete Dąb", "put back"}
                                    << QStringList{"deleted Dąb"} << QStringList{};
        QTest::newRow("a correction")
            << QStringList{"keep", "a correct Dąb=Dąb|Drzewo liściaste.", "put back"}
            << QStringList{"corrected Dąb"} << QStringList{"Dąb=Drzewo liściaste."};
        QTest::newRow("a renaming")
            << QStringList{"keep", "a correct Dąb=Buk|Inne drzewo.", "put back"}
            << QStringList{"corrected Buk"} << QStringList{"Buk=Inne drzewo."};
        QTest::newRow("an import") << QStringList{"keep", "a import", "put back"}
                                   << QStringList{"added Jarzębina", "added Jodła"}
                                   << QStringList{start, "Jarzębina=Owoce.", "Jodła=Iglaste."};
        QTest::newRow("an undone add that comes back")
            << QStringList{"a add Klon", "keep", "a undo", "put back"}
            << QStringList{"deleted Klon"} << QStringList{start};
        QTest::newRow("only what the older file lacks")
            << QStringList{"a add Klon", "keep", "a add Lipa", "put back"}
            << QStringList{"added Lipa"} << QStringList{start, "Klon=Nowe.", "Lipa=Nowe."};
        QTest::newRow("another copy's correction and add are no loss")
            << QStringList{"a add Klon", "b correct Klon=Klon|Poprawione.", "b add Wiąz"}
            << QStringList{} << QStringList{start, "Klon=Poprawione.", "Wiąz=Nowe."};
        QTest::newRow("another copy's deletion is asked about")
            << QStringList{"a add Klon", "b delete Klon"} << QStringList{"added Klon"}
            << QStringList{start, "Klon=Nowe."};
        QTest::newRow("an add whose headword another copy took meanwhile stays out")
            << QStringList{"keep", "a add Klon", "put back", "b add KLON"}
            << QStringList{"added Klon"} << QStringList{start, "KLON=Nowe."};
    }

    void replacedFilesTakeBackOnlyThisCopysChanges() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, lost);
        QFETCH(QStringList, restored);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString database = dir.filePath(QStringLiteral("dane.kvx"));
        writeDatabaseFile(database, {"Anna Kowal", "", "Dąb", "Drzewo.", ""});
        writeDatabaseFile(dir.filePath(QStringLiteral("inne.kvx")),
                          {"Jan Nowak", "", "Jodła", "Iglaste.", "", "Jarzębina", "Owoce.", ""});
        EntryDatabase a(dir.path());
        EntryDatabase b(dir.path());
        QVERIFY(a.load().ok() && b.load().ok());
        QList<QList<LostChange>> told;
        connect(&a, &EntryDatabase::changesLost, this,
                [&](const QList<LostChange>& changes) { told.append(changes); });
        QByteArray kept;
        for (const QString& step : steps) {
            if (step == QLatin1String("keep")) {
                QFile file(database);
                QVERIFY(file.open(QIODevice::ReadOnly));
                kept = file.readAll();
                continue;
            }
            if (step == QLatin1String("put back")) {
                QFile file(database + QStringLiteral(".sync"));
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(kept) == kept.size());
                file.close();
                QVERIFY(store::replaceFile(file.fileName(), database).ok());
                continue;
            }
            EntryDatabase& m = step.startsWith(QLatin1String("a ")) ? a : b;
            QVERIFY(m.refresh().ok());
            const QString what = step.mid(2);
            const QString verb = what.section(QLatin1Char(' '), 0, 0);
            const QString rest = what.section(QLatin1Char(' '), 1);
            model::Outcome outcome;
            if (verb == QLatin1String("add")) {
                outcome = m.addEntry(rest, QStringLiteral("Nowe."), QStringLiteral("Anna Kowal"));
            } else if (verb == QLatin1String("delete")) {
                outcome = m.deleteEntry(rest);
            } else if (verb == QLatin1String("import")) {
                outcome = m.mergeFile(QStringLiteral("inne.kvx"));
            } else if (verb == QLatin1String("undo")) {
                outcome = m.undoLastChange();
            } else {
                const QString old = rest.section(QLatin1Char('='), 0, 0);
                const QStringList now = rest.section(QLatin1Char('='), 1).split(QLatin1Char('|'));
                const auto was = m.entryNamed(old);
                QVERIFY(was);
                outcome = m.correctEntry(*was, now[0], now[1], QString());
            }
            QVERIFY2(outcome.ok(), qPrintable(step));
        }
        QVERIFY(told.isEmpty()); // copy a has not looked since
        QVERIFY(a.refresh().ok());
        QStringList found;
        if (!told.isEmpty()) {
            for (const LostChange& change : told.first()) {
                found << nameOf(change);
            }
        }
        QCOMPARE(found, lost);
        if (lost.isEmpty()) {
            return;
        }
        const QStringList beforeRestoring = entriesOnDisk(dir.path());
        QVERIFY(a.restoreLostChanges(told.first()).ok());
        QCOMPARE(entriesOnDisk(dir.path()), restored);
        QCOMPARE(told.size(), 1); // nothing else lost, nothing asked again

        // The same file put back once more is told again; once the user keeps it as it is,
        // those changes are no longer looked for.
        const auto putBack = [&] { putInPlace(database, kept); };
        if (!steps.contains(QStringLiteral("keep"))) {
            return; // no older file to put back
        }
        told.clear();
        putBack();
        QVERIFY(a.refresh().ok());
        if (beforeRestoring == restored) {
            // Nothing could be put back (the headword was taken): it is not asked about again.
            QVERIFY(told.isEmpty());
            return;
        }
        QCOMPARE(told.size(), 1);
        const QList<LostChange> keptAsItIs = told.first();
        a.keepLostChanges(keptAsItIs);
        told.clear();
        putBack();
        QVERIFY(a.refresh().ok());
        for (const QList<LostChange>& changes : told) {
            for (const LostChange& change : changes) {
                QVERIFY2(!keptAsItIs.contains(change), qPrintable(nameOf(change)));
            }
        }
    }

    // A putting back whose save fails forgets nothing: the next reading finds the loss again.
    void aFailedPuttingBackIsAskedAgain() {
        OneCopy copy(QStringList{"Anna Kowal", "", "Dąb", "Drzewo.", ""});
        QVERIFY(copy.dir.isValid());
        const QString& database = copy.database;
        EntryDatabase& a = copy.a;
        QList<QList<LostChange>>& told = copy.told;
        const QByteArray kept = bytesOf(database);
        QVERIFY(a.load().ok());
        QVERIFY(a.addEntry(QStringLiteral("Klon"), QStringLiteral("Nowe."), QString()).ok());
        const auto putBack = [&] { putInPlace(database, kept); };
        putBack();
        QVERIFY(a.refresh().ok());
        QCOMPARE(told.size(), 1);
        a.setFaultForTesting([](store::FileStep step) {
            return step == store::FileStep::WriteDatabase ? ENOSPC : 0;
        });
        QVERIFY(!a.restoreLostChanges(told.first()).ok());
        a.setFaultForTesting({});
        told.clear();
        putBack();
        QVERIFY(a.refresh().ok());
        QCOMPARE(told.size(), 1);
        QCOMPARE(nameOf(told.first().value(0)), QStringLiteral("added Klon"));
    }

    // A loss the disk mends by itself before it is put back (the sync brings this copy's newer
    // file back) is still looked for: the older file coming once more takes it again.
    void aLossMendedMeanwhileIsStillLookedFor() {
        OneCopy copy({"Anna Kowal", "", "Dąb", "Drzewo.", "", "Jesion", "Drzewo.", ""});
        QVERIFY(copy.dir.isValid());
        const QString& database = copy.database;
        EntryDatabase& a = copy.a;
        QList<QList<LostChange>>& told = copy.told;
        const QByteArray older = bytesOf(database);
        QVERIFY(a.load().ok());
        QVERIFY(a.addEntry(QStringLiteral("Klon"), QStringLiteral("Nowe."), QString()).ok());
        QVERIFY(a.deleteEntry(QStringLiteral("Jesion")).ok());
        const QByteArray newer = bytesOf(database);

        putInPlace(database, older);
        QVERIFY(a.refresh().ok());
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().size(), 2);
        putInPlace(database, newer); // mended before the user answered
        QVERIFY(a.restoreLostChanges(told.first()).ok());
        QCOMPARE(entriesOnDisk(copy.dir.path()),
                 (QStringList{QStringLiteral("Dąb=Drzewo."), QStringLiteral("Klon=Nowe.")}));

        told.clear();
        putInPlace(database, older);
        QVERIFY(a.refresh().ok());
        QCOMPARE(told.size(), 1);
        QStringList found;
        for (const LostChange& change : told.first()) {
            found << nameOf(change);
        }
        QCOMPARE(found,
                 (QStringList{QStringLiteral("deleted Jesion"), QStringLiteral("added Klon")}));
    }

    // The user deletes an entry whose add a file put in the database's place had taken back,
    // before this copy looked: it stays deleted, and is not offered back as a lost add; the
    // newer file coming back brings it back as a lost deletion.
    void aDeletionOfAnAddTakenBackStaysADeletion() {
        OneCopy copy(QStringList{"Anna Kowal", "", "Dąb", "Drzewo.", ""});
        QVERIFY(copy.dir.isValid());
        const QString& database = copy.database;
        EntryDatabase& a = copy.a;
        QList<QList<LostChange>>& told = copy.told;
        const QByteArray older = bytesOf(database);
        QVERIFY(a.load().ok());
        QVERIFY(a.addEntry(QStringLiteral("Klon"), QStringLiteral("Nowe."), QString()).ok());
        const QByteArray newer = bytesOf(database);
        putInPlace(database, older);
        QVERIFY(a.deleteEntry(QStringLiteral("Klon")).ok());
        QVERIFY2(told.isEmpty(), qPrintable(told.isEmpty() ? QString() : nameOf(told[0][0])));
        QVERIFY(!a.contains(QStringLiteral("Klon")));
        putInPlace(database, newer);
        QVERIFY(a.refresh().ok());
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().size(), 1);
        QCOMPARE(nameOf(told.first().first()), QStringLiteral("deleted Klon"));
    }

    // Another program's file put in the new one's place just after this copy's rename, with the
    // older times a sync program gives it, and looked at only once the clock has moved on: it is
    // not taken for the file this copy wrote, so what it took back is found.
    void aFileReplacedJustAfterTheSaveIsRead() {
        OneCopy copy(QStringList{"Anna Kowal", "", "Dąb", "Drzewo.", ""});
        QVERIFY(copy.dir.isValid());
        const QString& database = copy.database;
        EntryDatabase& a = copy.a;
        QList<QList<LostChange>>& told = copy.told;
        const QByteArray kept = bytesOf(database);
        QVERIFY(a.load().ok());
        bool replaced = false;
        a.setFaultForTesting([&](store::FileStep step) {
            if (step != store::FileStep::Replaced || replaced) {
                return 0;
            }
            replaced = true;
            QFile file(database + QStringLiteral(".sync"));
            if (file.open(QIODevice::WriteOnly) && file.write(kept) == kept.size() &&
                file.flush()) {
                file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60),
                                 QFileDevice::FileModificationTime);
                file.close();
                (void)store::replaceFile(file.fileName(), database);
            }
            QThread::msleep(300); // the times of the change are well past when it is looked at
            return 0;
        });
        QVERIFY(a.addEntry(QStringLiteral("Klon"), QStringLiteral("Nowe."), QString()).ok());
        QVERIFY(replaced);
        a.setFaultForTesting({});
        QVERIFY(told.isEmpty());
        QVERIFY(a.refresh().ok());
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().size(), 1);
        QCOMPARE(nameOf(told.first().first()), QStringLiteral("added Klon"));
    }
};

QTEST_GUILESS_MAIN(TestSavedChanges)
#include "tst_savedchanges.moc"
