// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/PolishOrder.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

using model::PolishOrder;

namespace {

// Shuffles with a seeded generator, so one seed gives the same arrangement on each run and a
// failure can be repeated. The list is taken by value: the caller's own stays as it was.
QStringList shuffled(QStringList texts, quint32 seed) {
    QRandomGenerator random(seed);
    // The index is signed, so an empty list starts at -1 and, like a list of one, skips the loop.
    for (qsizetype i = texts.size() - 1; i > 0; --i) {
        // The bound is exclusive: with i at 4 the draw is 0 to 4, so a text may also stay where it
        // is.
        texts.swapItemsAt(i, random.bounded(int(i + 1)));
    }
    return texts;
}

// About fifty words with accents, case variants, a trailing space and repeats.
QStringList polishWords() {
    return {QStringLiteral("ala"),   QStringLiteral("Ala"),    QStringLiteral("ala"),
            QStringLiteral("ąb"),    QStringLiteral("az"),     QStringLiteral("Ąbc"),
            QStringLiteral("bak"),   QStringLiteral("Bak"),    QStringLiteral("bąk"),
            QStringLiteral("BAK"),   QStringLiteral("cma"),    QStringLiteral("Cma"),
            QStringLiteral("ćma"),   QStringLiteral("cz"),     QStringLiteral("dom"),
            QStringLiteral("Dom"),   QStringLiteral("ę"),      QStringLiteral("e"),
            QStringLiteral("ez"),    QStringLiteral("gęś"),    QStringLiteral("gesz"),
            QStringLiteral("Lis"),   QStringLiteral("Lis "),   QStringLiteral("lis"),
            QStringLiteral("lz"),    QStringLiteral("łoś"),    QStringLiteral("Łódź"),
            QStringLiteral("łoś"),   QStringLiteral("ńa"),     QStringLiteral("nz"),
            QStringLiteral("óa"),    QStringLiteral("oz"),     QStringLiteral("Ósemka"),
            QStringLiteral("sowa"),  QStringLiteral("śa"),     QStringLiteral("sz"),
            QStringLiteral("Śląsk"), QStringLiteral("zebra"),  QStringLiteral("Zebra"),
            QStringLiteral("zz"),    QStringLiteral("źrebię"), QStringLiteral("żaba"),
            QStringLiteral("Żaba"),  QStringLiteral("żaba"),   QStringLiteral("Źródło"),
            QStringLiteral("kot"),   QStringLiteral("Kot"),    QStringLiteral("koty"),
            QStringLiteral("kot "),  QStringLiteral("mysz")};
}

} // namespace

// Checks the sort against a fixed list under several default locales, then against itself for
// different arrivals, and last for texts whose keys tie.
class TestPolishOrder : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row. The default locale belongs to
    // the whole process, so without this one row's choice would leak into the next test.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    // The expected order is the same for all rows: the default locale must have no say in it.
    void sortsThePolishWay_data() {
        QTest::addColumn<QLocale>("defaultLocale");
        QTest::newRow("C") << QLocale::c();
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("Polish") << QLocale(QLocale::Polish, QLocale::Poland);
    }

    void sortsThePolishWay() {
        QFETCH(QLocale, defaultLocale);
        // Set before the PolishOrder below is made, so that a default picked up at construction
        // would show too.
        QLocale::setDefault(defaultLocale);

        // Groups in the order they must come; within a group the words differ only in letter
        // case and may come in either order, but side by side.
        const QList<QStringList> expected = {
            {QStringLiteral("ala")},
            {QStringLiteral("az")},
            {QStringLiteral("ąb")},
            {QStringLiteral("Ąbc")},
            {QStringLiteral("bak"), QStringLiteral("Bak")},
            {QStringLiteral("bąk")},
            {QStringLiteral("Cma")},
            {QStringLiteral("cz")},
            {QStringLiteral("ćma")},
            {QStringLiteral("Lis")},
            {QStringLiteral("Lis ")},
            {QStringLiteral("lz")},
            {QStringLiteral("łoś")},
            {QStringLiteral("Zebra")},
            {QStringLiteral("zz")},
            {QStringLiteral("źrebię")},
            {QStringLiteral("żaba")},
        };
        // The same 18 words as in the groups above, each once. A word added to one list must be
        // added to the other.
        const QStringList scrambled = {
            QStringLiteral("żaba"), QStringLiteral("Zebra"),  QStringLiteral("łoś"),
            QStringLiteral("Lis"),  QStringLiteral("ala"),    QStringLiteral("Ąbc"),
            QStringLiteral("ćma"),  QStringLiteral("Cma"),    QStringLiteral("bąk"),
            QStringLiteral("bak"),  QStringLiteral("źrebię"), QStringLiteral("Lis "),
            QStringLiteral("zz"),   QStringLiteral("lz"),     QStringLiteral("Bak"),
            QStringLiteral("cz"),   QStringLiteral("ąb"),     QStringLiteral("az"),
        };

        const QStringList actual = PolishOrder().sorted(scrambled);
        QCOMPARE(actual.size(), scrambled.size());

        // Start of the current group in the result. The four single words before "bak" bring it to
        // 4, that group takes places 4 and 5, and "bąk" is looked for at 6.
        qsizetype at = 0;
        for (const QStringList& group : expected) {
            QStringList got = actual.mid(at, group.size());
            QStringList want = group;
            // Plain sorting of both sides by character code makes "bak, Bak" and "Bak, bak" the
            // same, so only membership of the group counts.
            got.sort();
            want.sort();
            if (got != want) {
                QFAIL(qPrintable(
                    QStringLiteral("at %1 expected %2, list is: %3")
                        .arg(at)
                        .arg(group.join(QLatin1Char('|')), actual.join(QLatin1Char('|')))));
            }
            at += group.size();
        }
    }

    // Whatever order the texts come in, they sort the same, each kept exactly as given,
    // repeats included; and the keys order them as sorted() does.
    void theOrderDoesNotDependOnArrival() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const PolishOrder order;
        const QStringList words = polishWords();
        const QStringList sorted = order.sorted(shuffled(words, 7));
        // Exact equality holds only if no two different words here have equal keys, since such
        // words would keep their shuffled order. Don't add a tying pair to polishWords().
        QCOMPARE(order.sorted(shuffled(words, 1234)), sorted);
        QCOMPARE(order.sorted(sorted), sorted);

        QStringList given = words;
        QStringList kept = sorted;
        // With both lists in plain code order, a word lost, doubled or altered by the sort shows
        // as a difference.
        given.sort();
        kept.sort();
        QCOMPARE(kept, given);
        for (qsizetype i = 1; i < sorted.size(); ++i) {
            // Equal keys are allowed because repeats such as the two "ala" stand side by side.
            QVERIFY2(order.key(sorted[i - 1]).compare(order.key(sorted[i])) <= 0,
                     qPrintable(sorted[i - 1] + QStringLiteral(" | ") + sorted[i]));
        }
    }

    // Texts that sort as equal (a soft hyphen counts for nothing) keep the order they came in.
    void equalTextsKeepTheirOrder() {
        const QString plain = QStringLiteral("Dom");
        const QString hyphened = QStringLiteral("Do\u00ADm");
        const PolishOrder order;
        // The tie itself is checked first; without it the comparisons below would say nothing
        // about ties.
        QCOMPARE(order.key(plain).compare(order.key(hyphened)), 0);
        // Both arrivals are tried, since a sort that broke ties by the text itself would still
        // pass one of them. "Ala" in between has to move to the front past the first of the pair.
        QCOMPARE(order.sorted({hyphened, QStringLiteral("Ala"), plain}),
                 (QStringList{QStringLiteral("Ala"), hyphened, plain}));
        QCOMPARE(order.sorted({plain, QStringLiteral("Ala"), hyphened}),
                 (QStringList{QStringLiteral("Ala"), plain, hyphened}));
    }
};

QTEST_MAIN(TestPolishOrder)
#include "tst_polishorder.moc"
