// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/Messages.h"
#include "store/CodePage.h"

#include <QStringDecoder>
#include <QTest>

#include <array>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using store::TextProblem;

// Checks the fixed Windows-1250 table in both directions, and then the stricter question of which
// characters a user's text may hold and how a refusal is worded. The two differ: the table takes
// all 256 bytes, control characters among them, while findUnstorable turns most such characters
// away.
class TestCodePage : public QObject {
    Q_OBJECT

private slots:
    // Compares with bytes written out by hand, so a table wrong in the same way in both directions
    // is still caught: "ż" must be bf and "ó" f3.
    void polishLettersUseWindows1250Bytes() {
        const QString text = QStringLiteral("Zażółć gęślą jaźń ĄĆĘŁŃÓŚŹŻ „”–");
        const auto bytes = store::toCodePage(text);
        QVERIFY(bytes);
        QCOMPARE(bytes->toHex(' '),
                 QByteArray("5a 61 bf f3 b3 e6 20 67 ea 9c 6c b9 20 6a 61 9f f1 20 a5 c6 ca a3 d1 "
                            "d3 8c 8f af 20 84 94 96"));
        QCOMPARE(store::fromCodePage(*bytes), text);
        // One character outside the code page makes the whole conversion fail; there is no partial
        // result and no replacement character.
        QVERIFY(!store::toCodePage(QStringLiteral("ąπ")));
    }

    // Windows-1250 assigns no letter to a few bytes, such as 0x81. They too must map to a
    // character of their own and back, or a file holding them would change when it is saved again.
    void everyByteReadsBackUnchanged() {
        QByteArray all(256, '\0');
        for (int b = 0; b < 256; ++b) {
            all[b] = char(b);
        }
        QCOMPARE(store::toCodePage(store::fromCodePage(all)), all);
    }

    // The fixed table reads every byte as the system's own converter does: Qt's (ICU) on Linux,
    // the code page 1250 of Windows there.
    void everyByteReadsAsTheSystemConverterDoes() {
        QByteArray all(256, '\0');
        for (int b = 0; b < 256; ++b) {
            all[b] = char(b);
        }
#ifdef Q_OS_WIN
        std::array<wchar_t, 256> wide{};
        QCOMPARE(MultiByteToWideChar(1250, 0, all.constData(), 256, wide.data(), 256), 256);
        const QString expected = QString::fromWCharArray(wide.data(), 256);
#else
        QStringDecoder decoder("windows-1250");
        // False where Qt cannot supply this converter; the test then fails instead of passing with
        // nothing compared.
        QVERIFY(decoder.isValid());
        const QString expected = decoder.decode(all);
        QVERIFY(!decoder.hasError());
#endif
        // One UTF-16 unit for each byte, so that index b means byte b in both strings below.
        QCOMPARE(expected.size(), 256);
        const QString ours = store::fromCodePage(all);
        for (int b = 0; b < 256; ++b) {
            QVERIFY2(ours.at(b) == expected.at(b),
                     qPrintable(QStringLiteral("byte 0x%1: U+%2, expected U+%3")
                                    .arg(b, 2, 16, QLatin1Char('0'))
                                    .arg(ours.at(b).unicode(), 4, 16, QLatin1Char('0'))
                                    .arg(expected.at(b).unicode(), 4, 16, QLatin1Char('0'))));
        }
    }

    void findUnstorable_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("storable");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("position");
        // Fills the kind column of the storable rows, with position 0. Neither is compared there,
        // as the test looks at them just when a problem was found.
        const int none = -1;
        const int outside = int(TextProblem::Kind::OutsideCodePage);
        const int dot = int(TextProblem::Kind::DotAbove);
        const int control = int(TextProblem::Kind::ControlCharacter);
        QTest::newRow("empty") << QString() << true << none << 0;
        QTest::newRow("Polish letters")
            << QStringLiteral("Źdźbło żółtej trawy") << true << none << 0;
        QTest::newRow("quotes, dashes, degree, euro")
            << QStringLiteral("„a” – b — 5°C, 3 €") << true << none << 0;
        QTest::newRow("TAB") << QStringLiteral("a\tb") << true << none << 0;
        // The dot above has a byte in Windows-1250, 0xff, yet it is turned away with a kind of its
        // own. Its position, 3, counts from 1.
        QTest::newRow("dot above") << QStringLiteral("ab˙") << false << dot << 3;
        QTest::newRow("LF") << QStringLiteral("a\nb") << false << control << 2;
        QTest::newRow("CR") << QStringLiteral("\r") << false << control << 1;
        QTest::newRow("bell") << QStringLiteral("x\x07") << false << control << 2;
        QTest::newRow("NUL") << QString(QChar(0)) << false << control << 1;
        QTest::newRow("pi") << QStringLiteral("2π") << false << outside << 2;
        QTest::newRow("Cyrillic") << QStringLiteral("Москва") << false << outside << 1;
        QTest::newRow("emoji counts as one character")
            << QStringLiteral("a😀b😀") << false << outside << 2;
        // "ą" can be stored, so the dot at position 2 is reported and the "π" after it is not.
        QTest::newRow("first problem wins") << QStringLiteral("ą˙π") << false << dot << 2;
    }

    // Also asks that each problem found has a message, so a kind without wording of its own cannot
    // slip through empty.
    void findUnstorable() {
        QFETCH(QString, text);
        QFETCH(bool, storable);
        QFETCH(int, kind);
        QFETCH(int, position);
        const auto problem = store::findUnstorable(text);
        QCOMPARE(!problem.has_value(), storable);
        if (problem) {
            QCOMPARE(int(problem->kind), kind);
            QCOMPARE(int(problem->position), position);
            QVERIFY(!model::describe(*problem).isEmpty());
        }
    }

    // The whole message is fixed for a visible character, which is shown both as itself and by its
    // code. For the bell just the part with the code and the position is checked.
    void describeNamesTheCharacter() {
        const auto pi = store::findUnstorable(QStringLiteral("π"));
        QVERIFY(pi);
        QCOMPARE(model::describe(*pi),
                 QStringLiteral("Znaku „π” (U+03C0, pozycja 1) nie można zapisać "
                                "w bazie haseł: nie należy do polskiego zestawu "
                                "znaków Windows-1250."));
        const auto bell = store::findUnstorable(QStringLiteral("ab\x07"));
        QVERIFY(bell);
        QVERIFY(
            model::describe(*bell).contains(QStringLiteral("znak sterujący U+0007 na pozycji 3")));
    }

    // An invisible character is named by its code only: printed, a right-to-left override
    // would turn the rest of the message round, and a zero-width one would not be seen.
    void invisibleCharactersAreNamedByTheirCode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("right-to-left override") << QStringLiteral("ab\u202Ecd") << "U+202E";
        QTest::newRow("zero width space") << QStringLiteral("ab\u200Bcd") << "U+200B";
        QTest::newRow("combining mark") << QStringLiteral("ab\u0301cd") << "U+0301";
        QTest::newRow("em space") << QStringLiteral("ab\u2003cd") << "U+2003";
        QTest::newRow("private use") << QStringLiteral("ab\uE000cd") << "U+E000";
        QTest::newRow("control") << QStringLiteral("ab\u0001cd") << "U+0001";
    }

    // In each row the odd character is third: position 3 in the message, index 2 in the string.
    // The message must give its code and must not hold the character itself.
    void invisibleCharactersAreNamedByTheirCode() {
        QFETCH(QString, text);
        QFETCH(QString, code);
        const auto problem = store::findUnstorable(text);
        QVERIFY(problem);
        const QString message = model::describe(*problem);
        QVERIFY2(message.contains(code + QStringLiteral(" na pozycji 3")), qPrintable(message));
        QVERIFY(!message.contains(text.at(2)));
    }
};

// No application object is made, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
