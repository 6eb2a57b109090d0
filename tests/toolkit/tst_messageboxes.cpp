// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/MessageBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

// How long messages are laid out so that a box never grows past its screen.
class TestMessageBoxes : public QObject {
    Q_OBJECT

private:
    // The width in pixels and the number of rows given to fitMessage. linesAsShown() wraps to the
    // same Width, so the two layouts can be compared.
    static constexpr int Width = 300;
    static constexpr int Lines = 5;

    // Models the box's own wrapping independently of fitMessage, so the tests measure the rows a
    // user would see and not just the line breaks in the text.
    static QStringList linesAsShown(const QString& fitted, const QFont& font) {
        // What the box shows: each line of the fitted text, wrapped at blanks to the width.
        QStringList shown;
        const QFontMetrics metrics(font);
        for (const QString& line : fitted.split(QLatin1Char('\n'))) {
            QString rest = line;
            // Runs at least once, so an empty line still yields one row and counts towards the
            // limit.
            do {
                qsizetype take = rest.size();
                // Shrinks from the full rest to the last blank before the cut, or by one character
                // where there is none. If four characters of "aaa bbb" fit, take goes from 7 to 3,
                // giving "aaa" and then "bbb". Width has to hold any single character, since each
                // round must take at least one.
                while (take > 0 && metrics.horizontalAdvance(rest.left(take)) > Width) {
                    const qsizetype blank = rest.lastIndexOf(QLatin1Char(' '), take - 1);
                    take = blank > 0 ? blank : take - 1;
                }
                shown << rest.left(take);
                rest = rest.mid(take).trimmed();
            } while (!rest.isEmpty());
        }
        return shown;
    }

private slots:
    void shortTextsStayAsTheyAre_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("one line") << QStringLiteral("Na pewno usunąć hasło: Dąb?");
        QTest::newRow("paragraphs") << QStringLiteral(
            "Nie można wczytać bazy haseł.\n\nPowód.\n\nPlik nie został zmieniony.");
        // Wider than one row but within the limit: no line breaks may be added where the box wraps
        // at blanks anyway.
        QTest::newRow("words that wrap by themselves")
            << QStringLiteral("Ala ma kota, a kot ma Alę; ").repeated(3);
    }

    void shortTextsStayAsTheyAre() {
        QFETCH(QString, text);
        QCOMPARE(toolkit::fitMessage(text, QApplication::font(), Width, Lines), text);
    }

    void longWordsAreBrokenAndLongTextsCut_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        // Has no blank to wrap at, so it needs added breaks, yet it fits the rows and loses
        // nothing.
        QTest::newRow("a word of 60") << QString(60, QLatin1Char('W')) << false;
        QTest::newRow("a word of 10000") << QString(10000, QLatin1Char('W')) << true;
        QTest::newRow("many words") << QStringLiteral("słowo ").repeated(2000) << true;
        QTest::newRow("many lines") << QStringLiteral("wiersz\n").repeated(40) << true;
        QTest::newRow("many empty lines")
            << QStringLiteral("a") + QStringLiteral("\n").repeated(40) + QStringLiteral("b")
            << true;
    }

    void longWordsAreBrokenAndLongTextsCut() {
        QFETCH(QString, text);
        QFETCH(bool, cut);
        const QFont font = QApplication::font();
        const QString fitted = toolkit::fitMessage(text, font, Width, Lines);
        const QStringList shown = linesAsShown(fitted, font);
        QVERIFY2(shown.size() <= Lines, qPrintable(fitted));
        for (const QString& line : shown) {
            QVERIFY2(QFontMetrics(font).horizontalAdvance(line) <= Width, qPrintable(line));
        }
        QCOMPARE(fitted.endsWith(QStringLiteral("…")), cut);
        QString joined = fitted;
        // Added line breaks are allowed anywhere, so both sides are compared without them. A cut
        // text also drops its final ellipsis and must then be an exact start of the original; an
        // uncut one must match it in full.
        joined.remove(QLatin1Char('\n'));
        QString original = text;
        original.remove(QLatin1Char('\n'));
        if (cut) {
            joined.chop(1);
            QVERIFY(original.startsWith(joined));
        } else {
            QCOMPARE(joined, original);
        }
    }

    // A question about two long texts on the real dialog: all of it within the screen, the
    // question and both buttons in view, each text whole in a box that scrolls; the answer is
    // the button or key the user gave.
    void aQuestionAboutLongTextsStaysOnTheScreen_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Tak") << "Tak" << true;
        QTest::newRow("Nie") << "Nie" << false;
        QTest::newRow("Enter") << "Enter" << true;
        QTest::newRow("Esc") << "Esc" << false;
    }

    void aQuestionAboutLongTextsStaysOnTheScreen() {
        QFETCH(QString, how);
        QFETCH(bool, yes);
        const QString theirs = QStringLiteral("Ich opis. ").repeated(3200);
        const QString mine = QStringLiteral("Mój opis. ").repeated(3200);
        const QString question = QStringLiteral("Zapisać Twoją poprawkę?");
        bool looked = false;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(box);
            const QRect screen = box->screen()->availableGeometry();
            QVERIFY2(screen.contains(box->frameGeometry()), "the box goes past the screen");
            const QRect inside = box->rect();
            const auto* label = box->findChild<QLabel*>(QStringLiteral("question"));
            QVERIFY(label && label->isVisible());
            QCOMPARE(label->text(), question);
            QVERIFY(inside.contains(label->geometry()));
            QPushButton* tak = nullptr;
            QPushButton* nie = nullptr;
            for (QPushButton* button : box->findChildren<QPushButton*>()) {
                QVERIFY(button->isVisible());
                const QRect at(button->mapTo(box, QPoint(0, 0)), button->size());
                QVERIFY2(inside.contains(at), qPrintable(button->text()));
                (button->text() == QLatin1String("&Tak") ? tak : nie) = button;
            }
            QVERIFY(tak && nie);
            for (const auto& [name, text] :
                 {std::pair{"quoted1", &theirs}, std::pair{"quoted2", &mine}}) {
                const auto* shown = box->findChild<QPlainTextEdit*>(QString::fromLatin1(name));
                QVERIFY(shown && shown->isVisible());
                QCOMPARE(shown->toPlainText(), *text);
                QVERIFY(shown->isReadOnly());
                QVERIFY(shown->verticalScrollBar()->maximum() > 0);
            }
            looked = true;
            if (how == QLatin1String("Tak")) {
                tak->click();
            } else if (how == QLatin1String("Nie")) {
                nie->click();
            } else {
                QTest::keyClick(box,
                                how == QLatin1String("Enter") ? Qt::Key_Return : Qt::Key_Escape);
            }
        });
        toolkit::QtMessageBoxes boxes;
        const bool answer =
            boxes.askAbout(nullptr, QStringLiteral("Popraw hasło"), question,
                           {{QStringLiteral("Ich:"), theirs}, {QStringLiteral("Twoja:"), mine}});
        QVERIFY(looked);
        QCOMPARE(answer, yes);
    }
};

QTEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
