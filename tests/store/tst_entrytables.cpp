// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/EntryTables.h"

#include <QTest>

using store::EntryTables;

class TestEntryTables : public QObject {
    Q_OBJECT

private slots:
    void appendRefusesAtCapacity() {
        auto tables = std::make_unique<EntryTables>();
        for (int i = 1; i <= EntryTables::EntryCapacity; ++i) {
            QVERIFY(tables->appendEntry(QString::number(i), QStringLiteral("x")));
        }
        QVERIFY(!tables->appendEntry(QStringLiteral("one more"), QStringLiteral("x")));
        QCOMPARE(tables->entryCount, EntryTables::EntryCapacity);
        QCOMPARE(tables->headwords[EntryTables::EntryCapacity], QStringLiteral("1000"));

        for (int i = 1; i <= EntryTables::AuthorCapacity; ++i) {
            QVERIFY(tables->appendAuthor(QString::number(i)));
        }
        QVERIFY(!tables->appendAuthor(QStringLiteral("one more")));
        QCOMPARE(tables->authorCount, EntryTables::AuthorCapacity);
    }

    void findMatchesExactlyOrIgnoringCase() {
        EntryTables tables;
        QVERIFY(tables.appendEntry(QStringLiteral("Łódź"), QStringLiteral("a")));
        QVERIFY(tables.appendEntry(QStringLiteral("łódź "), QStringLiteral("b")));
        QVERIFY(tables.appendEntry(QStringLiteral("Łódź"), QStringLiteral("c")));
        QCOMPARE(tables.findHeadword(QStringLiteral("Łódź")), 1);
        QCOMPARE(tables.findHeadword(QStringLiteral("łódź")), 0);
        QCOMPARE(tables.findHeadword(QStringLiteral("łódź ")), 2);
        QCOMPARE(tables.findHeadwordIgnoringCase(QStringLiteral("ŁÓDŹ")), 1);
        QCOMPARE(tables.findHeadwordIgnoringCase(QStringLiteral("ŁÓDŹ ")), 2);
        QCOMPARE(tables.findHeadwordIgnoringCase(QStringLiteral("Lodz")), 0);
        QVERIFY(tables.appendAuthor(QStringLiteral("Ann")));
        QCOMPARE(tables.findAuthor(QStringLiteral("Ann")), 1);
        QCOMPARE(tables.findAuthor(QStringLiteral("ann")), 0);
    }

    void removeClosesTheGap_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("first") << 1 << QStringList{"b", "c"};
        QTest::newRow("middle") << 2 << QStringList{"a", "c"};
        QTest::newRow("last moves nothing") << 3 << QStringList{"a", "b"};
    }

    void removeClosesTheGap() {
        QFETCH(int, slot);
        QFETCH(QStringList, left);
        EntryTables tables;
        for (const char* name : {"a", "b", "c"}) {
            QVERIFY(tables.appendEntry(QString::fromLatin1(name),
                                       QStringLiteral("text of ") + QString::fromLatin1(name)));
        }
        tables.removeEntry(slot);
        QCOMPARE(tables.entryCount, 2);
        for (int i = 1; i <= 2; ++i) {
            QCOMPARE(tables.headwords[i], left[i - 1]);
            QCOMPARE(tables.descriptions[i], QStringLiteral("text of ") + left[i - 1]);
        }
        // The slot above the count still holds the old last entry; it carries no meaning.
        QCOMPARE(tables.headwords[3], QStringLiteral("c"));
    }
};

QTEST_APPLESS_MAIN(TestEntryTables)
#include "tst_entrytables.moc"
