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

    // The comparison made without lower-case strings says what comparing them would.
    void lowerCaseComparisonAgreesWithToLower_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("other");
        QTest::newRow("Polish letters")
            << QStringLiteral("ŻÓŁW Źdźbło") << QStringLiteral("żółw ŹDŹBŁO");
        QTest::newRow("one letter other") << QStringLiteral("Łódź") << QStringLiteral("Łodź");
        QTest::newRow("lengths differ") << QStringLiteral("Łódź") << QStringLiteral("Łódź ");
        QTest::newRow("dotted capital I, two in lower case")
            << QStringLiteral("\u0130stanbul") << QStringLiteral("i\u0307stanbul");
        QTest::newRow("dotted capital I against a plain i")
            << QStringLiteral("\u0130stanbul") << QStringLiteral("istanbul");
        QTest::newRow("two dotted capitals against plain letters")
            << QStringLiteral("K\u0130L\u0130M") << QStringLiteral("ki\u0307li\u0307m");
        QTest::newRow("a combining dot typed after an i")
            << QStringLiteral("Kilim") << QStringLiteral("ki\u0307lim");
        QTest::newRow("another plane")
            << QStringLiteral("\U00010400x") << QStringLiteral("\U00010428X");
        QTest::newRow("another plane, another letter")
            << QStringLiteral("\U00010400x") << QStringLiteral("\U00010429x");
        QTest::newRow("sharp s and micro sign")
            << QStringLiteral("Maß µ") << QStringLiteral("MASS \u03BC");
        QTest::newRow("empty") << QString() << QStringLiteral("");
    }

    void lowerCaseComparisonAgreesWithToLower() {
        QFETCH(QString, text);
        QFETCH(QString, other);
        for (const auto& [a, b] : {std::pair{text, other}, std::pair{other, text}}) {
            QCOMPARE(store::sameInLowerCase(a, b.toLower()), a.toLower() == b.toLower());
        }
        // Every character of the basic plane against itself and its neighbours in lower case.
        if (QTest::currentDataTag() == QByteArrayLiteral("empty")) {
            for (char32_t c = 0; c < 0x10000; ++c) {
                if (QChar::isSurrogate(c)) {
                    continue;
                }
                const QString one{QChar{char16_t(c)}};
                for (const char32_t d : {c, char32_t(c + 1), char32_t(c + 32)}) {
                    const QString lowered = QString{QChar{char16_t(d & 0xFFFF)}}.toLower();
                    if (store::sameInLowerCase(one, lowered) != (one.toLower() == lowered)) {
                        QFAIL(qPrintable(QStringLiteral("U+%1 against U+%2")
                                             .arg(uint(c), 4, 16, QLatin1Char('0'))
                                             .arg(uint(d), 4, 16, QLatin1Char('0'))));
                    }
                }
            }
        }
    }

    void countsHeadwordsIgnoringCase() {
        EntryTables tables;
        for (const char* headword : {"Łódź", "ŁÓDŹ", "łódź ", "Lodz", "łódź"}) {
            QVERIFY(tables.appendEntry(QString::fromUtf8(headword), QStringLiteral("x")));
        }
        QCOMPARE(tables.countHeadwordIgnoringCase(QStringLiteral("łÓdŹ")), 3);
        QCOMPARE(tables.countHeadwordIgnoringCase(QStringLiteral("Kraków")), 0);
        QCOMPARE(tables.findHeadwordIgnoringCase(QStringLiteral("łódź"), 1), 2);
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
