// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/EntryTables.h"

#include <QTest>

using store::EntryTables;

// Pins down how the fixed-size entry tables behave when they are filled, searched and cut. Slots
// count from 1, so 0 is free to mean that a search found nothing, and PhraseCount is both the
// number of phrases held and the last slot in use. Each test fills tables of its own, so the tests
// share no state and can run in any order.
class TestEntryTables : public QObject {
    Q_OBJECT

private slots:
    void appendRefusesAtCapacity() {
        auto tables = std::make_unique<EntryTables>();
        for (int i = 1; i <= EntryTables::PhraseCapacity; ++i) {
            QVERIFY(tables->appendPhrase(QString::number(i), QStringLiteral("x")));
        }
        QVERIFY(!tables->appendPhrase(QStringLiteral("one more"), QStringLiteral("x")));
        QCOMPARE(tables->PhraseCount, EntryTables::PhraseCapacity);
        // Name i sits in slot i, so reading 1000 here shows that the refused append left the last
        // slot alone and that the capacity is 1000.
        QCOMPARE(tables->PhraseNames[EntryTables::PhraseCapacity], QStringLiteral("1000"));

        for (int i = 1; i <= EntryTables::AuthorCapacity; ++i) {
            QVERIFY(tables->appendAuthor(QString::number(i)));
        }
        QVERIFY(!tables->appendAuthor(QStringLiteral("one more")));
        QCOMPARE(tables->AuthorCount, EntryTables::AuthorCapacity);
    }

    void findMatchesExactlyOrIgnoringCase() {
        EntryTables tables;
        QVERIFY(tables.appendPhrase(QStringLiteral("Łódź"), QStringLiteral("a")));
        QVERIFY(tables.appendPhrase(QStringLiteral("łódź "), QStringLiteral("b")));
        // A duplicate name is accepted and takes slot 3. The searches below still give slot 1, so
        // the lowest matching slot wins.
        QVERIFY(tables.appendPhrase(QStringLiteral("Łódź"), QStringLiteral("c")));
        QCOMPARE(tables.findPhrase(QStringLiteral("Łódź")), 1);
        QCOMPARE(tables.findPhrase(QStringLiteral("łódź")), 0);
        QCOMPARE(tables.findPhrase(QStringLiteral("łódź ")), 2);
        // Ignoring case covers the Polish letters too, but a trailing space still counts, and Ł
        // does not match a plain L.
        QCOMPARE(tables.findPhraseIgnoringCase(QStringLiteral("ŁÓDŹ")), 1);
        QCOMPARE(tables.findPhraseIgnoringCase(QStringLiteral("ŁÓDŹ ")), 2);
        QCOMPARE(tables.findPhraseIgnoringCase(QStringLiteral("Lodz")), 0);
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
            QVERIFY(tables.appendPhrase(QString::fromLatin1(name),
                                        QStringLiteral("text of ") + QString::fromLatin1(name)));
        }
        tables.removePhrase(slot);
        QCOMPARE(tables.PhraseCount, 2);
        // Slots count from 1 and the list from 0. With slot 2 removed, c has to arrive in slot 2
        // together with its own text.
        for (int i = 1; i <= 2; ++i) {
            QCOMPARE(tables.PhraseNames[i], left[i - 1]);
            QCOMPARE(tables.PhraseTexts[i], QStringLiteral("text of ") + left[i - 1]);
        }
        // The slot above the count still holds the old last entry; it carries no meaning.
        QCOMPARE(tables.PhraseNames[3], QStringLiteral("c"));
    }
};

QTEST_APPLESS_MAIN(TestEntryTables)
#include "tst_entrytables.moc"
