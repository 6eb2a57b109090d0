// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "store/LineFile.h"
#include "store/LineScrambler.h"

#include <QRandomGenerator>
#include <QTest>

using store::ProgramShiftAmounts;

namespace {

// Lines of the given lengths, made of letters, so every scrambled byte differs from its
// plain byte and no shift wraps.
QList<QByteArray> linesOfLengths(const QList<int>& lengths) {
    QList<QByteArray> lines;
    // The alphabet runs on from line to line: lengths 3, 0 and 4 give "abc", "" and "defg". Even z
    // (122) plus the largest amount, 9, is only 131, well short of the wrap.
    char next = 'a';
    for (const int length : lengths) {
        QByteArray line;
        for (int i = 0; i < length; ++i) {
            line.append(next);
            next = next == 'z' ? 'a' : char(next + 1);
        }
        lines.append(line);
    }
    return lines;
}

QList<QByteArray> scrambleLines(const QList<QByteArray>& plain) {
    return store::splitLines(store::scrambleFile(store::joinLines(plain), ProgramShiftAmounts));
}

QList<QByteArray> unscrambleLines(const QList<QByteArray>& scrambled) {
    return store::splitLines(
        store::unscrambleFile(store::joinLines(scrambled), ProgramShiftAmounts));
}

} // namespace

class TestLineScrambler : public QObject {
    Q_OBJECT

private slots:
    void passThroughPattern_data() {
        QTest::addColumn<QList<int>>("lengths");
        // Which non-empty lines come out scrambled (1) or unchanged (0).
        QTest::addColumn<QList<int>>("scrambled");
        QTest::newRow("3,0,4,0,5,14,0")
            << QList<int>{3, 0, 4, 0, 5, 14, 0} << QList<int>{1, 0, 0, 0, 1, 0, 0};
        QTest::newRow("empty line due to be scrambled")
            << QList<int>{3, 0, 4, 0, 0, 6, 2, 8, 9} << QList<int>{1, 0, 0, 0, 1, 0, 0, 0, 1};
        // The count runs from 1 to 5 and then starts over: 7 bytes pass 7 - 5 = 2 lines, while 5
        // and 10 bytes both pass five, not none.
        QTest::newRow("7 bytes pass two") << QList<int>{7, 1, 1, 1, 1} << QList<int>{1, 0, 0, 1, 0};
        QTest::newRow("5 bytes pass five")
            << QList<int>{5, 1, 1, 1, 1, 1, 1, 1} << QList<int>{1, 0, 0, 0, 0, 0, 1, 0};
        QTest::newRow("10 bytes pass five")
            << QList<int>{10, 1, 1, 1, 1, 1, 2} << QList<int>{1, 0, 0, 0, 0, 0, 1};
        QTest::newRow("1 byte passes one") << QList<int>{1, 3, 4} << QList<int>{1, 0, 1};
        QTest::newRow("empty first line passes none")
            << QList<int>{0, 2, 2, 2, 2} << QList<int>{1, 1, 0, 0, 1};
    }

    void passThroughPattern() {
        QFETCH(QList<int>, lengths);
        QFETCH(QList<int>, scrambled);
        const auto plain = linesOfLengths(lengths);
        const auto out = scrambleLines(plain);
        QCOMPARE(out.size(), plain.size());
        for (qsizetype i = 0; i < plain.size(); ++i) {
            QCOMPARE(out[i].size(), plain[i].size());
            // An empty line looks the same either way, so its mark in the data row is not checked.
            if (!plain[i].isEmpty()) {
                QVERIFY2((out[i] != plain[i]) == bool(scrambled[i]),
                         qPrintable(QStringLiteral("line %1").arg(i + 1)));
            }
        }
        QCOMPARE(unscrambleLines(out), plain);
    }

    void shiftsByPosition_data() {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("expected");
        // Program amounts 3, 7, 2, 9, 5, starting again at the first for each line.
        QTest::newRow("7 bytes") << QByteArray("ABCDEFG") << QByteArray("DIEMJIN");
        QTest::newRow("5 bytes") << QByteArray("aaaaa") << QByteArray("dhcjf");
        QTest::newRow("10 bytes") << QByteArray("aaaaaaaaaa") << QByteArray("dhcjfdhcjf");
        // 254 + 3 = 257 wraps by 255 to 2; 250 + 7 = 257 wraps to 2 as well.
        QTest::newRow("wrap by 255") << QByteArray("\xfe\xfa") << QByteArray("\x02\x02");
        // 255 and 0 both become the first amount: the format cannot carry 255.
        QTest::newRow("255 and 0") << QByteArray("\xff", 1) << QByteArray("\x03");
    }

    void shiftsByPosition() {
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, expected);
        // A lone line is the first of its file, and a first line with any bytes is scrambled, so
        // no pass count comes into play here.
        QCOMPARE(scrambleLines({plain}), QList<QByteArray>{expected});
    }

    void unscrambleWrapsBy255() {
        // 2 - 3 = -1 and 2 - 7 = -5 fall below zero, and adding 255 gives 254 and 250.
        QCOMPARE(unscrambleLines({QByteArray("\x02\x02")}),
                 QList<QByteArray>{QByteArray("\xfe\xfa")});
        // 3 - 3 = 0, so a plain 255 would come back as 0. The length is given for the zero byte
        // because a QByteArray made from a bare literal stops at the first NUL.
        QCOMPARE(unscrambleLines({QByteArray("\x03")}), QList<QByteArray>{QByteArray("\x00", 1)});
    }

    void emptyInputGivesEmptyOutput() {
        QCOMPARE(store::scrambleFile(QByteArray(), ProgramShiftAmounts), QByteArray());
        QCOMPARE(store::unscrambleFile(QByteArray(), ProgramShiftAmounts), QByteArray());
    }

    void roundTripOfRandomFiles() {
        QRandomGenerator random(20261221);
        for (int round = 0; round < 200; ++round) {
            QList<QByteArray> plain;
            const int lineCount = random.bounded(1, 40);
            for (int l = 0; l < lineCount; ++l) {
                const int length = random.bounded(l == 0 ? 1 : 0, 30);
                QByteArray line;
                for (int i = 0; i < length; ++i) {
                    line.append(char(random.bounded(32, 255))); // printable up to 254
                }
                plain.append(line);
            }
            const QByteArray file =
                store::scrambleFile(store::joinLines(plain), ProgramShiftAmounts);
            const auto back = store::splitLines(store::unscrambleFile(file, ProgramShiftAmounts));
            QCOMPARE(back, plain);
        }
    }

    // The save's one-pass scrambler gives the very bytes of the line-by-line one, at every byte
    // value (the wrap by 255 included), line lengths around its 16-byte steps and past the
    // longest text, lone CRs and LFs, and a last line without its CR LF; and it finds the same
    // first line that scrambling splits.
    void scrambleIntoMatchesLineByLine() {
        QRandomGenerator random(20270102);
        QByteArray out = "left over from a longer file before";
        for (int round = 0; round < 300; ++round) {
            QByteArray file;
            const int lineCount = random.bounded(1, 30);
            for (int l = 0; l < lineCount; ++l) {
                const int length = round == 0 && l == 0 ? 40000 : random.bounded(0, 70);
                for (int i = 0; i < length; ++i) {
                    file.append(char(random.bounded(0, 256)));
                }
                if (l + 1 < lineCount || random.bounded(2) == 0) {
                    file.append("\r\n");
                }
            }
            const QByteArray expected = store::scrambleFile(file, ProgramShiftAmounts);
            const int split = store::scrambleInto(file, out, ProgramShiftAmounts);
            QCOMPARE(out, expected);
            QCOMPARE(split, store::firstLineSplitByScrambling(file, expected));
        }
        const QByteArray splits("\x0a\x03\r\nok\r\n", 8); // shifted by 3 and 7: CR LF
        QCOMPARE(store::scrambleInto(splits, out, ProgramShiftAmounts), 1);
    }

    // Scrambled again from the first change on, a file comes out as scrambled whole: edits at
    // any place (inside a line, across line ends, the end cut or grown), long files whose
    // stretches of lines are passed, a file that splits, and other shift amounts.
    void aFileScrambledFromItsFirstChangeIsScrambledWhole() {
        QRandomGenerator random(20270103);
        const auto randomLines = [&](int lines) {
            QByteArray text;
            for (int l = 0; l < lines; ++l) {
                const int length = random.bounded(0, 400);
                for (int i = 0; i < length; ++i) {
                    text.append(char(random.bounded(32, 256)));
                }
                text.append("\r\n");
            }
            return text;
        };
        store::ScrambledFile scrambled;
        QByteArray file = randomLines(600);
        QCOMPARE(scrambled.scramble(file, 0, ProgramShiftAmounts), 0);
        QCOMPARE(scrambled.bytes(), store::scrambleFile(file, ProgramShiftAmounts));
        for (int round = 0; round < 200; ++round) {
            QByteArray next = file;
            const qsizetype at = random.bounded(qsizetype(0), next.size() + 1);
            switch (random.bounded(4)) {
            case 0:
                next.insert(at, randomLines(random.bounded(1, 4)));
                break;
            case 1:
                next.remove(at, random.bounded(1, 900));
                break;
            case 2:
                next.insert(at, "\r\n");
                break;
            default:
                next.truncate(at);
                next.append(randomLines(random.bounded(0, 40)));
            }
            qsizetype unchanged = 0;
            while (unchanged < std::min(file.size(), next.size()) &&
                   file[unchanged] == next[unchanged]) {
                ++unchanged;
            }
            const store::ShiftAmounts shifts =
                round % 50 == 49 ? store::ShiftAmounts{2, 3, 5, 6, 8} : ProgramShiftAmounts;
            const QByteArray expected = store::scrambleFile(next, shifts);
            QCOMPARE(scrambled.scramble(next, unchanged, shifts),
                     store::firstLineSplitByScrambling(next, expected));
            QCOMPARE(scrambled.bytes(), expected);
            QVERIFY(scrambled.madeFrom() <= unchanged);
            file = next;
        }
        // An edit near the end of a long file makes only its last stretch again.
        QByteArray longer = file + randomLines(2000);
        QCOMPARE(scrambled.scramble(longer, file.size(), ProgramShiftAmounts), 0);
        QByteArray edited = longer;
        edited[edited.size() - 5] = 'x';
        QCOMPARE(scrambled.scramble(edited, edited.size() - 5, ProgramShiftAmounts), 0);
        QCOMPARE(scrambled.bytes(), store::scrambleFile(edited, ProgramShiftAmounts));
        QVERIFY(scrambled.madeFrom() > edited.size() - 20000);
        // After a file that splits, the next is scrambled whole.
        // (at most five lines in a row pass through unchanged: one of six is scrambled)
        const QByteArray splits = edited + QByteArray("\x0a\x03\r\n", 4).repeated(6);
        QVERIFY(scrambled.scramble(splits, edited.size(), ProgramShiftAmounts) != 0);
        QCOMPARE(scrambled.scramble(edited, edited.size(), ProgramShiftAmounts), 0);
        QCOMPARE(scrambled.madeFrom(), 0);
        QCOMPARE(scrambled.bytes(), store::scrambleFile(edited, ProgramShiftAmounts));
    }

    void everyCallStartsAfresh() {
        // A file with an empty first line reads back the same whatever came before it.
        const auto emptyFirst = linesOfLengths({0, 2, 2, 2});
        const auto alone = scrambleLines(emptyFirst);
        scrambleLines(linesOfLengths({7}));
        QCOMPARE(scrambleLines(emptyFirst), alone);
        QCOMPARE(unscrambleLines(alone), emptyFirst);
    }

    void programAmountsNeverMakeLineBreaks() {
        // TAB and every byte from 32 up must stay clear of CR and LF once shifted.
        for (int b = 9; b < 255; b = b == 9 ? 32 : b + 1) {
            const QByteArray plain(5, char(b)); // one byte under each of the five amounts
            // TAB becomes 12, 16, 11, 18 or 14, missing 10 and 13. Bytes from 32 up stay above
            // both until they wrap, and then reach at most 254 + 9 - 255 = 8. Changing an amount
            // can break this.
            const QByteArray out = scrambleLines({plain}).first();
            QVERIFY2(!out.contains('\r') && !out.contains('\n'), qPrintable(QString::number(b)));
        }
    }

    void splitLinesEndsOnlyAtCrLf_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::newRow("empty file") << QByteArray() << QList<QByteArray>{};
        // A closing CR LF ends its line without starting another, so this is one empty line, while
        // a file of 0 bytes has none.
        QTest::newRow("one empty line") << QByteArray("\r\n") << QList<QByteArray>{""};
        QTest::newRow("last line without end")
            << QByteArray("a\r\nb") << QList<QByteArray>{"a", "b"};
        QTest::newRow("lone CR and LF are text")
            << QByteArray("a\rb\nc\r\n") << QList<QByteArray>{"a\rb\nc"};
    }

    void lastLineWithoutLineEndIsScrambledToo() {
        QCOMPARE(store::scrambleFile(QByteArray("aaaaa\r\nb\r\nc\r\nd\r\ne\r\nf\r\naaaaa"),
                                     ProgramShiftAmounts),
                 QByteArray("dhcjf\r\nb\r\nc\r\nd\r\ne\r\nf\r\ndhcjf"));
    }

    void splitLinesEndsOnlyAtCrLf() {
        QFETCH(QByteArray, content);
        QFETCH(QList<QByteArray>, lines);
        QCOMPARE(store::splitLines(content), lines);
    }
};

QTEST_APPLESS_MAIN(TestLineScrambler)
#include "tst_linescrambler.moc"
