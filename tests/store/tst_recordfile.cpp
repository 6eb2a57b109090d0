// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/Messages.h"
#include "store/RecordFile.h"

#include <QRandomGenerator>
#include <QTest>

using store::Record;

namespace {

// Checks how plain lines become author and entry records and how the tables are written back as
// lines. A name followed by an empty line is an author; a name followed by text is an entry, which
// a third, empty line closes. The reading tests put records through summary, so a single list
// comparison covers kind, name, text and order. The writing tests compare exact bytes, and the
// cached write is held against one made without a cache.
QList<QByteArray> lines(const QStringList& texts) {
    QList<QByteArray> out;
    for (const QString& t : texts) {
        // Latin-1 has no Polish letters such as Ż, and toLatin1 does not keep characters it lacks,
        // so file rows here have to stay within Latin-1.
        out.append(t.toLatin1());
    }
    return out;
}

// "A:name" for an author, "E:name=text" for an entry.
QStringList summary(const store::RecordList& list) {
    QStringList out;
    for (const Record& r : list.records) {
        out << (r.kind == Record::Kind::Author
                    ? QStringLiteral("A:") + r.name
                    : QStringLiteral("E:") + r.name + QLatin1Char('=') + r.text);
    }
    return out;
}

} // namespace

class TestRecordFile : public QObject {
    Q_OBJECT

private slots:
    void readRecords_data() {
        QTest::addColumn<QStringList>("file");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<int>("truncatedAt");
        QTest::newRow("empty file") << QStringList{} << QStringList{} << 0;
        // Ann and Bob take two lines each. Oak is followed by text, so it takes three, with the
        // last "" as its closing line.
        QTest::newRow("two authors and an entry")
            << QStringList{"Ann", "", "Bob", "", "Oak", "A tree.", ""}
            << QStringList{"A:Ann", "A:Bob", "E:Oak=A tree."} << 0;
        QTest::newRow("authors only")
            << QStringList{"Ann", "", "Bob", ""} << QStringList{"A:Ann", "A:Bob"} << 0;
        QTest::newRow("entries only") << QStringList{"Oak", "A tree.", "", "Elm", "Another.", ""}
                                      << QStringList{"E:Oak=A tree.", "E:Elm=Another."} << 0;
        // Only the closing line is missing, so the entry is complete and is kept, and truncatedAt
        // stays 0.
        QTest::newRow("last entry without its closing line")
            << QStringList{"Oak", "A tree.", "", "Elm", "Another."}
            << QStringList{"E:Oak=A tree.", "E:Elm=Another."} << 0;
        // A single space is not an empty line. Trimming before the test would turn this entry into
        // an author named Oak.
        QTest::newRow("blank description is an entry")
            << QStringList{"Oak", " ", ""} << QStringList{"E:Oak= "} << 0;
        QTest::newRow("mixed order") << QStringList{"Oak", "A tree.", "", "Ann", "", "Elm", "x", ""}
                                     << QStringList{"E:Oak=A tree.", "A:Ann", "E:Elm=x"} << 0;
        QTest::newRow("file ends after a first line")
            << QStringList{"Ann", "", "Oak", "A tree.", "", "Elm"}
            << QStringList{"A:Ann", "E:Oak=A tree."} << 6;
        QTest::newRow("one line only") << QStringList{"Ann"} << QStringList{} << 1;
    }

    void readRecords() {
        QFETCH(QStringList, file);
        QFETCH(QStringList, records);
        QFETCH(int, truncatedAt);
        const auto list = store::readRecords(lines(file));
        QCOMPARE(summary(list), records);
        QCOMPARE(list.truncatedAt, truncatedAt);
        // Each record is counted once, either as an author or as an entry.
        QCOMPARE(list.authors + list.entries, records.size());
    }

    void closingLineThatIsNotEmptyIsDroppedAndReported() {
        const auto list = store::readRecords(lines({"Oak", "A tree.", "stray", "Ann", ""}));
        QCOMPARE(summary(list), (QStringList{"E:Oak=A tree.", "A:Ann"}));
        QCOMPARE(list.nonEmptyClosingLines, QList<int>{3});
        QCOMPARE(list.records.last().line, 4);
    }

    void writeRecordsLaysAuthorsFirst() {
        store::EntryTables tables;
        QCOMPARE(store::writeRecords(tables), QByteArray()); // empty tables: a file of 0 bytes

        QVERIFY(tables.appendEntry(QStringLiteral("Żubr"), QStringLiteral("Ssak.")));
        QVERIFY(tables.appendAuthor(QStringLiteral("Ann")));
        QVERIFY(tables.appendEntry(QStringLiteral("Oak"), QStringLiteral("A tree.")));
        QVERIFY(tables.appendAuthor(QStringLiteral("Bob")));
        QCOMPARE(store::writeRecords(tables),
                 QByteArray("Ann\r\n\r\nBob\r\n\r\n\xaf"
                            "ubr\r\nSsak.\r\n\r\nOak\r\nA tree.\r\n\r\n"));

        store::EntryTables authorsOnly;
        QVERIFY(authorsOnly.appendAuthor(QStringLiteral("Ann")));
        QCOMPARE(store::writeRecords(authorsOnly), QByteArray("Ann\r\n\r\n"));
    }

    void writeRecordsRefusesTextOutsideTheCodePage() {
        store::EntryTables tables;
        QVERIFY(tables.appendEntry(QStringLiteral("Pi"), QStringLiteral("π")));
        QVERIFY(!store::writeRecords(tables));
    }

    // A save after a save converts only what changed; the bytes are always those of a fresh
    // conversion, whatever changed in between.
    void writeRecordsWithTheCacheWritesWhatAFreshWriteDoes() {
        store::EntryTables tables;
        QVERIFY(tables.appendAuthor(QStringLiteral("Anna Kowal")));
        for (int i = 1; i <= 6; ++i) {
            QVERIFY(tables.appendEntry(QStringLiteral("Hasło %1").arg(i),
                                       QStringLiteral("Opis %1").arg(i)));
        }
        store::EncodedTexts cache;
        // And as a save makes it: in the buffer of the last file, what still stands where it
        // stood left in place.
        store::EncodedTexts keptCache;
        QByteArray kept;
        bool holds = false;
        // What it says it left in place is the last file's, byte for byte.
        const auto same = [&] {
            const auto fresh = store::writeRecords(tables);
            const auto cached = store::writeRecords(tables, &cache);
            const QByteArray before = holds ? kept : QByteArray();
            holds = store::writeRecords(tables, kept, &keptCache, holds);
            const qsizetype left = keptCache.keptBytes();
            return cached && cached == fresh && holds && kept == *fresh && left <= before.size() &&
                   kept.left(left) == before.left(left);
        };
        QVERIFY(same());
        // A headword's very string made an author: where the headword's one line end stood,
        // the author has two.
        QVERIFY(tables.appendAuthor(tables.headwords[1]));
        QVERIFY(same());
        tables.removeAuthor(2);
        QVERIFY(same());
        QVERIFY(same());                                   // everything from the cache
        tables.descriptions[2] = QStringLiteral("Opis X"); // the same length, other letters
        QVERIFY(same());
        tables.removeEntry(3); // the rest shifts by one
        QVERIFY(same());
        tables.removeEntry(1);
        tables.removeEntry(1); // two in a row
        QVERIFY(same());
        QVERIFY(tables.appendEntry(QStringLiteral("Żubr"), QStringLiteral("Ssak.")));
        tables.authors[1] = QStringLiteral("Jan Zając");
        QVERIFY(same());
        QVERIFY(tables.appendEntry(QStringLiteral("Pi"), QStringLiteral("π")));
        QVERIFY(!store::writeRecords(tables, &cache)); // refused, and the cache still right
        QVERIFY(!store::writeRecords(tables, kept, &keptCache, holds));
        holds = false;
        tables.removeEntry(tables.entryCount);
        QVERIFY(same());
        // Changes of every kind anywhere, an author among them, a text of the same length and
        // the same string put where another stood.
        QRandomGenerator random(20270102);
        for (int round = 0; round < 400; ++round) {
            const int count = tables.entryCount;
            const int slot = count > 0 ? random.bounded(1, count + 1) : 0;
            switch (random.bounded(7)) {
            case 0:
                if (!tables.entriesFull()) {
                    QVERIFY(tables.insertEntry(random.bounded(1, count + 2),
                                               QStringLiteral("Nowe %1").arg(round),
                                               QStringLiteral("Opis nowy %1").arg(round)));
                }
                break;
            case 1:
                if (slot > 0) {
                    tables.removeEntry(slot);
                }
                break;
            case 2:
                if (slot > 0) {
                    tables.descriptions[slot] = QStringLiteral("Opis %1").arg(round % 10);
                }
                break;
            case 3:
                if (slot > 1) {
                    tables.headwords[slot] = tables.headwords[slot - 1]; // the same string
                }
                break;
            case 4:
                if (!tables.authorsFull() && random.bounded(3) == 0) {
                    QVERIFY(tables.appendAuthor(QStringLiteral("Autor %1").arg(round)));
                } else if (tables.authorCount > 1) {
                    tables.removeAuthor(random.bounded(1, tables.authorCount + 1));
                }
                break;
            case 5:
                // One string as an author and as a headword, whose records end differently.
                if (slot > 0 && tables.authorCount > 0 && random.bounded(2) == 0) {
                    tables.authors[random.bounded(1, tables.authorCount + 1)] =
                        tables.headwords[slot];
                } else if (slot > 0 && !tables.authorsFull()) {
                    QVERIFY(tables.appendAuthor(tables.descriptions[slot]));
                }
                break;
            default:
                break; // nothing changed
            }
            QVERIFY2(same(), qPrintable(QString::number(round)));
        }
    }

    void countText_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // The two spaces belong to the text, and 1000 is written without a thousands separator.
        QTest::newRow("0") << 0 << QStringLiteral("haseł:  0");
        QTest::newRow("7") << 7 << QStringLiteral("haseł:  7");
        QTest::newRow("1000") << 1000 << QStringLiteral("haseł:  1000");
    }

    void countText() {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(model::entryCountText(count), text);
    }
};

QTEST_APPLESS_MAIN(TestRecordFile)
#include "tst_recordfile.moc"
