// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/EntryDatabase.h"
#include "model/HeadwordList.h"
#include "support/DatabaseFiles.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using model::EntryDatabase;
using model::HeadwordList;

namespace {

using Entries = QList<QPair<QString, QString>>;

QStringList plainOf(const Entries& entries, const QStringList& authors = {"Anna Kowal"}) {
    QStringList lines;
    for (const QString& author : authors) {
        lines << author << QString();
    }
    for (const auto& [headword, description] : entries) {
        lines << headword << description << QString();
    }
    return lines;
}

// Each row as "headword=description".
QStringList rowsOf(const HeadwordList& list) {
    QStringList rows;
    for (int row = 0; row < list.rowCount(); ++row) {
        const QModelIndex index = list.index(row);
        rows << index.data().toString() + QLatin1Char('=') +
                    index.data(HeadwordList::DescriptionRole).toString();
    }
    return rows;
}

// A list over a database, watched by Qt's own checker of item models, and what it signalled.
struct Watched {
    EntryDatabase database;
    HeadwordList list{database};
    QAbstractItemModelTester tester{&list, QAbstractItemModelTester::FailureReportingMode::QtTest};
    QSignalSpy resets{&list, &QAbstractItemModel::modelReset};
    QSignalSpy inserted{&list, &QAbstractItemModel::rowsInserted};
    QSignalSpy removed{&list, &QAbstractItemModel::rowsRemoved};
    QSignalSpy changed{&list, &QAbstractItemModel::dataChanged};

    explicit Watched(const QString& folder)
        : database(folder) {}
};

} // namespace

class TestHeadwordList : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    void writeEntries(const Entries& entries) {
        writeDatabaseFile(path("dane.kvx"), plainOf(entries));
    }

private slots:
    // One row per entry in the Polish order; a shared headword shows its first description on
    // every row; letter case and a trailing blank make headwords of their own.
    void rowsAreTheEntriesInPolishOrder() {
        writeEntries({{"żaba", "1"},
                      {"Zamek", "pierwszy"},
                      {"łoś", "3"},
                      {"zamek", "mały"},
                      {"Ala", "5"},
                      {"Zamek ", "ze spacją"},
                      {"Zamek", "drugi"}});
        Watched w(m_dir.path());
        QCOMPARE(w.list.rowCount(), 0);
        QVERIFY(w.database.load().ok());
        QCOMPARE(w.resets.size(), 1);
        QCOMPARE(rowsOf(w.list), (QStringList{"Ala=5", "łoś=3", "zamek=mały", "Zamek=pierwszy",
                                              "Zamek=pierwszy", "Zamek =ze spacją", "żaba=1"}));
        QCOMPARE(w.list.roleNames().value(HeadwordList::DescriptionRole), "description");
        QVERIFY(!w.list.index(7).data().isValid());
    }

    // Changes made here and by another copy move only the rows that changed: the rows chosen
    // elsewhere stay where a view holds them.
    void changesMoveOnlyTheirRows_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::newRow("added here")
            << "add Cis" << QStringList{"Buk=2", "Cis=Drzewo.", "Dąb=1", "Dąb=1", "Wisła=3"} << 1
            << 0;
        QTest::newRow("deleted here")
            << "delete Buk" << QStringList{"Dąb=1", "Dąb=1", "Wisła=3"} << 0 << 1;
        QTest::newRow("the first of a shared headword deleted here")
            << "delete Dąb" << QStringList{"Buk=2", "Dąb=4", "Wisła=3"} << 0 << 1;
        QTest::newRow("added by another copy")
            << "other add Akacja"
            << QStringList{"Akacja=Drzewo.", "Buk=2", "Dąb=1", "Dąb=1", "Wisła=3"} << 1 << 0;
        QTest::newRow("deleted by another copy")
            << "other delete Wisła" << QStringList{"Buk=2", "Dąb=1", "Dąb=1"} << 0 << 1;
        // Brought in before the change made here; the row added comes once.
        QTest::newRow("added here after another copy's addition")
            << "other add Akacja, add Cis"
            << QStringList{"Akacja=Drzewo.", "Buk=2", "Cis=Drzewo.", "Dąb=1", "Dąb=1", "Wisła=3"}
            << 2 << 0;
    }

    void changesMoveOnlyTheirRows() {
        QFETCH(QString, change);
        QFETCH(QStringList, rows);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        writeEntries({{"Dąb", "1"}, {"Buk", "2"}, {"Wisła", "3"}, {"Dąb", "4"}});
        Watched w(m_dir.path());
        QVERIFY(w.database.load().ok());
        EntryDatabase other(m_dir.path());
        QVERIFY(other.load().ok());
        // Rows a view might hold: the last one, and the second of the shared headword.
        const QPersistentModelIndex wisla = w.list.index(3);
        const QPersistentModelIndex secondDab = w.list.index(2);
        QCOMPARE(wisla.data().toString(), QStringLiteral("Wisła"));
        QCOMPARE(secondDab.data().toString(), QStringLiteral("Dąb"));

        for (const QString& step : change.split(QStringLiteral(", "))) {
            QStringList words = step.split(QLatin1Char(' '));
            EntryDatabase& on = words.first() == QLatin1String("other") ? other : w.database;
            if (&on == &other) {
                words.removeFirst();
            }
            const QString headword = words.mid(1).join(QLatin1Char(' '));
            const model::Outcome outcome =
                words.first() == QLatin1String("add")
                    ? on.addEntry(headword, QStringLiteral("Drzewo."), QStringLiteral("Anna Kowal"))
                    : on.deleteEntry(headword);
            QVERIFY(outcome.ok());
        }
        if (w.database.diskChanged()) {
            QVERIFY(w.database.refresh().ok());
        }

        QCOMPARE(rowsOf(w.list), rows);
        QCOMPARE(w.resets.size(), 1); // the load only
        QCOMPARE(w.inserted.size(), inserted);
        QCOMPARE(w.removed.size(), removed);
        if (rows.contains(QStringLiteral("Wisła=3"))) {
            QCOMPARE(wisla.data().toString(), QStringLiteral("Wisła"));
        } else {
            QVERIFY(!wisla.isValid());
        }
        // Of a shared headword's rows the later one goes when the first entry is deleted.
        QCOMPARE(secondDab.isValid(), change != QStringLiteral("delete Dąb"));
    }

    // A description changed by another program is told as changed data, the row kept.
    void aDescriptionChangedOutsideIsTold() {
        writeEntries({{"Dąb", "1"}, {"Buk", "2"}});
        Watched w(m_dir.path());
        QVERIFY(w.database.load().ok());
        const QPersistentModelIndex dab = w.list.index(1);
        QTest::qWait(10); // a file written in the same instant is looked at anyway, but later
        writeEntries({{"Dąb", "nowy opis"}, {"Buk", "2"}});
        QVERIFY(w.database.diskChanged());
        QVERIFY(w.database.refresh().ok());
        QCOMPARE(rowsOf(w.list), (QStringList{"Buk=2", "Dąb=nowy opis"}));
        QCOMPARE(dab.row(), 1);
        QCOMPARE(w.changed.size(), 1);
        QCOMPARE(w.inserted.size() + w.removed.size(), 0);
    }

    // Whatever another program puts in place of the database, the rows followed step by step
    // are the rows a fresh list reads, and Qt's checker finds every step consistent. The pool
    // holds shared headwords and texts that sort as equal (a soft hyphen counts for nothing).
    void followingEndsAsAFreshLoad_data() {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
            QTest::addRow("seed %u", seed) << seed;
        }
    }

    void followingEndsAsAFreshLoad() {
        QFETCH(quint32, seed);
        const QStringList pool = {"Dom",  "Do\u00ADm", "dom", "Dom", "Łódź", "Lodz", "Ala", "ala",
                                  "Żaba", "Zebra",     "Ćma", "Cma", "Dom ", "Buk",  "Dąb", "Dąb"};
        QRandomGenerator random(seed);
        const auto anyEntries = [&] {
            Entries entries;
            for (int i = 0; i < pool.size(); ++i) {
                if (random.bounded(2) == 1) {
                    entries.append({pool[i], QString::number(random.bounded(3))});
                }
            }
            return entries;
        };
        writeEntries(anyEntries());
        Watched w(m_dir.path());
        QVERIFY(w.database.load().ok());
        const auto headwordsOf = [](const HeadwordList& list) {
            QStringList headwords;
            for (int row = 0; row < list.rowCount(); ++row) {
                headwords << list.index(row).data().toString();
            }
            return headwords;
        };
        for (int round = 0; round < 6; ++round) {
            const QStringList before = headwordsOf(w.list);
            QList<QPersistentModelIndex> held;
            for (int row = 0; row < w.list.rowCount(); ++row) {
                held << QPersistentModelIndex(w.list.index(row));
            }
            writeEntries(anyEntries());
            QVERIFY(w.database.diskChanged());
            QVERIFY(w.database.refresh().ok());
            EntryDatabase fresh(m_dir.path());
            QVERIFY(fresh.load().ok());
            const HeadwordList freshList(fresh);
            QCOMPARE(rowsOf(w.list), rowsOf(freshList));
            // A row whose headword is still there as often as before is still held, as it was
            // (of the two that sort as equal one may have to move: the next test).
            const QStringList after = headwordsOf(w.list);
            for (int row = 0; row < before.size(); ++row) {
                if (after.count(before[row]) >= before.count(before[row]) &&
                    !before[row].startsWith(QStringLiteral("Do"))) {
                    QVERIFY2(held[row].isValid(), qPrintable(before[row]));
                    QCOMPARE(held[row].data().toString(), before[row]);
                }
            }
        }
        QCOMPARE(w.resets.size(), 1);
    }

    // A headword that sorts as equal to one shown, put before it in the database by another
    // program, comes in before its row, which stays.
    void anEqualHeadwordPutInFrontKeepsTheRow() {
        writeEntries({{"Dąb", "1"}, {"Dom", "2"}});
        Watched w(m_dir.path());
        QVERIFY(w.database.load().ok());
        const QPersistentModelIndex dom = w.list.index(1);
        QTest::qWait(10);
        writeEntries({{"Dąb", "1"}, {"Do\u00ADm", "3"}, {"Dom", "2"}});
        QVERIFY(w.database.diskChanged());
        QVERIFY(w.database.refresh().ok());
        QCOMPARE(rowsOf(w.list), (QStringList{"Dąb=1", "Do\u00ADm=3", "Dom=2"}));
        QVERIFY(dom.isValid());
        QCOMPARE(dom.row(), 2);
        QCOMPARE(w.inserted.size(), 1);
        QCOMPARE(w.removed.size(), 0);
    }

    // Entries added one by one come in the order a full load gives them.
    void addingOneByOneGivesTheLoadsOrder() {
        writeEntries({});
        Watched w(m_dir.path());
        QVERIFY(w.database.load().ok());
        const QStringList words = {"żaba", "Zebra",     "łoś", "Lis",    "ala",  "Ąbc",
                                   "ćma",  "Cyna",      "bąk", "źrebię", "Lis ", "zz",
                                   "lz",   "Do\u00ADm", "Dom", "cz",     "ąb",   "az"};
        for (const QString& word : words) {
            QVERIFY(w.database.addEntry(word, QStringLiteral("Opis."), QStringLiteral("Anna Kowal"))
                        .ok());
        }
        EntryDatabase fresh(m_dir.path());
        QVERIFY(fresh.load().ok());
        const HeadwordList freshList(fresh);
        QCOMPARE(rowsOf(w.list), rowsOf(freshList));
        QCOMPARE(w.inserted.size(), words.size());
    }

    // An import reads the database anew: the list is reset, and rows made since are gone.
    void anImportResets() {
        writeEntries({{"Dąb", "1"}});
        writeDatabaseFile(path("inne.kvx"), plainOf({{"Buk", "2"}}, {}));
        Watched w(m_dir.path());
        QVERIFY(w.database.load().ok());
        const QPersistentModelIndex dab = w.list.index(0);
        QVERIFY(w.database.mergeFile(QStringLiteral("inne.kvx")).ok());
        QCOMPARE(w.resets.size(), 2);
        QCOMPARE(rowsOf(w.list), (QStringList{"Buk=2", "Dąb=1"}));
        QVERIFY(!dab.isValid());
    }
};

QTEST_MAIN(TestHeadwordList)
#include "tst_headwordlist.moc"
