// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "main_window/MainWindow.h"
#include "model/EntryDatabase.h"
#include "support/Controls.h"
#include "support/EditingHelpers.h"
#include "support/MessageBoxWatcher.h"
#include "support/ProgramFixture.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/SimpleComboBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <cerrno>

using toolkit::MessageAnswer;
using toolkit::MessageButtons;
using toolkit::MessageIcon;

class TestDeletion : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFixture> f;
    main_window::MainWindow* mainWindow = nullptr;

    void startWith(const QList<QPair<QString, QString>>& entries) {
        f = std::make_unique<ProgramFixture>(
            ProgramFixture::database(entries, {"Anna Kowal", "Jan Zając"}));
        QVERIFY(f->start());
        mainWindow = &f->mainWindow();
        QApplication::setActiveWindow(mainWindow);
        QVERIFY(QTest::qWaitForWindowActive(mainWindow));
    }

    void choose(const QString& headword) {
        const int row = int(listItems(*mainWindow).indexOf(headword));
        QVERIFY(row >= 0);
        QVERIFY(ui::list(mainWindow)->chooseRow(row));
    }

private slots:
    void cleanup() {
        mainWindow = nullptr;
        f.reset();
    }

    void nothingChosenIsRefused_data() {
        QTest::addColumn<QString>("typed");
        // Inserting a null string adds nothing, so this row leaves the edit field empty.
        QTest::newRow("no current item") << QString();
        QTest::newRow("text typed into the edit field") << QStringLiteral("Dąb");
    }

    void nothingChosenIsRefused() {
        QFETCH(QString, typed);
        startWith({{"Dąb", "Drzewo."}});
        ui::list(mainWindow)->editField()->setFocus();
        ui::list(mainWindow)->editField()->insert(typed);
        const QByteArray file = f->databaseBytes();
        QTest::keyClick(mainWindow, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(f->messages.shown.size(), 1);
        const auto& box = f->messages.shown.first();
        QCOMPARE(box.title, QStringLiteral("Usuń"));
        QCOMPARE(box.text, QStringLiteral("Nie wybrano hasła do usunięcia!"));
        QCOMPARE(box.icon, MessageIcon::Error);
        QCOMPARE(box.buttons, MessageButtons::Ok);
        QCOMPARE(f->databaseBytes(), file);
        QCOMPARE(tablesOf(f->program().model()).entryCount, 1);
    }

    // The question quotes the headword as it is, character for character: markup in it is
    // never read as markup.
    void theQuestionShowsTheHeadwordAsPlainText_data() {
        QTest::addColumn<QString>("headword");
        QTest::newRow("tags") << QStringLiteral("<b>x</b> & <i>y");
        QTest::newRow("entity") << QStringLiteral("&amp;");
        QTest::newRow("bold question") << QStringLiteral("Znacznik <b>");
    }

    void theQuestionShowsTheHeadwordAsPlainText() {
        QFETCH(QString, headword);
        startWith({{headword, "Opis."}, {"Buk", "Drzewo."}});
        toolkit::QtMessageBoxes real;
        f->messages.passThrough = &real;
        MessageBoxWatcher watcher;
        choose(headword);
        QTest::keyClick(mainWindow, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(watcher.seen.size(), 1);
        QCOMPARE(watcher.seen.first().format, Qt::PlainText);
        QCOMPARE(watcher.seen.first().text,
                 QStringLiteral("Na pewno usunąć hasło: ") + headword + QLatin1Char('?'));
        QCOMPARE(listItems(*mainWindow), QStringList{"Buk"}); // Yes, the default, was taken
    }

    // The longest headword the database holds, one word of wide letters, keeps the question
    // on the screen: it wraps inside the word. (What does not fit at all is cut with "…"; the
    // message boxes' own test shows that.)
    void aVeryLongHeadwordKeepsTheQuestionOnTheScreen() {
        const QString headword = QString(model::EntryDatabase::HeadwordLength, QLatin1Char('W'));
        startWith({{headword, "Opis."}});
        toolkit::QtMessageBoxes real;
        f->messages.passThrough = &real;
        MessageBoxWatcher watcher;
        choose(headword);
        QTest::keyClick(mainWindow, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(watcher.seen.size(), 1);
        const auto& box = watcher.seen.first();
        QVERIFY2(box.screen.contains(box.frame), qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                                                .arg(box.frame.width())
                                                                .arg(box.frame.height())
                                                                .arg(box.screen.width())
                                                                .arg(box.screen.height())));
        QString joined = box.text;
        joined.remove(QLatin1Char('\n'));
        QVERIFY2(joined.startsWith(QStringLiteral("Na pewno usunąć hasło: WWW")),
                 qPrintable(box.text.left(80)));
        QVERIFY(joined.endsWith(QStringLiteral("W?")));
        QCOMPARE(joined.count(QLatin1Char('W')), headword.size());
        QVERIFY(box.text.count(QLatin1Char('\n')) >= 2);
    }

    void answeringNoChangesNothing() {
        startWith({{"Dąb", "Drzewo."}, {"Buk", "Też."}});
        choose(QStringLiteral("Dąb"));
        const QByteArray file = f->databaseBytes();
        f->messages.answer({MessageAnswer::No});
        ui::deleteAction(mainWindow)->trigger();
        QCOMPARE(f->messages.shown.size(), 1);
        const auto& box = f->messages.shown.first();
        QCOMPARE(box.text, QStringLiteral("Na pewno usunąć hasło: Dąb?"));
        QCOMPARE(box.icon, MessageIcon::Question);
        QCOMPARE(box.buttons, MessageButtons::YesNo);
        QCOMPARE(f->databaseBytes(), file);
        QCOMPARE(listItems(*mainWindow), (QStringList{"Buk", "Dąb"}));
    }

    void deletingRemovesTheFirstSlotAndClosesTheGap_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("left"); // headword=description, in table order
        // Buk leaves slot 2, and slots 3 to 5 move down to 2 to 4 with their order kept.
        QTest::newRow("middle") << "Buk" << QStringList{"Dąb=1", "Wisła=3", "Dąb=4", "Klon=5"};
        QTest::newRow("last slot moves nothing")
            << "Klon" << QStringList{"Dąb=1", "Buk=2", "Wisła=3", "Dąb=4"};
        QTest::newRow("shared headword: the lower slot goes")
            << "Dąb" << QStringList{"Buk=2", "Wisła=3", "Dąb=4", "Klon=5"};
    }

    void deletingRemovesTheFirstSlotAndClosesTheGap() {
        QFETCH(QString, chosen);
        QFETCH(QStringList, left);
        startWith({{"Dąb", "1"}, {"Buk", "2"}, {"Wisła", "3"}, {"Dąb", "4"}, {"Klon", "5"}});
        choose(chosen);
        const QString shown = ui::descriptionBox(mainWindow)->toPlainText();
        QTest::keyClick(mainWindow, Qt::Key_D, Qt::ControlModifier);
        const auto& tables = tablesOf(f->program().model());
        QStringList inTables;
        for (int i = 1; i <= tables.entryCount; ++i) {
            inTables << tables.headwords[i] + QLatin1Char('=') + tables.descriptions[i];
        }
        QCOMPARE(inTables, left);
        QCOMPARE(tables.authorCount, 2);
        QVERIFY(tablesOnDisk(f->path(".")) == tables);
        QCOMPARE(listItems(*mainWindow).size(), 4);
        QCOMPARE(ui::list(mainWindow)->chosenRow(), -1); // no other item is made current
        QCOMPARE(ui::descriptionBox(mainWindow)->toPlainText(),
                 shown); // the description stays
        QCOMPARE(ui::entryCount(mainWindow)->text(), QStringLiteral("haseł:  4"));
        QVERIFY(mainWindow->isEnabled());
        // List and tables hold the same headwords again.
        QStringList fromTables;
        for (int i = 1; i <= tables.entryCount; ++i) {
            fromTables << tables.headwords[i];
        }
        QStringList shownItems = listItems(*mainWindow);
        std::sort(fromTables.begin(), fromTables.end());
        std::sort(shownItems.begin(), shownItems.end());
        QCOMPARE(shownItems, fromTables);
    }

    void deletingTheOnlyEntryLeavesTheAuthors() {
        startWith({{"Dąb", "Drzewo."}});
        choose(QStringLiteral("Dąb"));
        ui::deleteAction(mainWindow)->trigger();
        QCOMPARE(tablesOf(f->program().model()).entryCount, 0);
        QCOMPARE(ui::list(mainWindow)->rowCount(), 0);
        QCOMPARE(ui::entryCount(mainWindow)->text(), QStringLiteral("haseł:  0"));
        const auto onDisk = tablesOnDisk(f->path("."));
        QCOMPARE(onDisk.entryCount, 0);
        QCOMPARE(onDisk.authorCount, 2);
    }

    // A file made elsewhere may bring control characters into a description that the file
    // carries whole where they stand, and that the deletion of an entry before moves to where
    // the scrambling turns them into a line end. The save, which would not read back, is
    // refused, naming the description, not the headword, and the character by its code.
    void aSaveSplitByADescriptionNamesTheDescription() {
        const auto tables = [](const QString& pair, bool deleted) {
            store::EntryTables t;
            const bool filled =
                t.appendAuthor(QStringLiteral("Ewa Kos")) &&
                (deleted || t.appendEntry(QStringLiteral("Pierwsze"), QStringLiteral("Opis."))) &&
                t.appendEntry(QStringLiteral("Drugie"), QStringLiteral("Opi") + pair + '.');
            Q_ASSERT(filled);
            return t;
        };
        const std::optional<QString> pair = controlCharactersSplitBy(tables);
        QVERIFY(pair);
        f = std::make_unique<ProgramFixture>();
        QVERIFY(writeTables(f->path("."), tables(*pair, false)));
        QVERIFY(f->start());
        mainWindow = &f->mainWindow();
        const QByteArray file = f->databaseBytes();
        choose(QStringLiteral("Pierwsze"));
        QTest::keyClick(mainWindow, Qt::Key_D, Qt::ControlModifier);

        QCOMPARE(f->messages.shown.size(), 2); // the question, then the refusal
        const auto& box = f->messages.shown.last();
        QCOMPARE(box.title, QStringLiteral("Usuń"));
        QCOMPARE(box.icon, MessageIcon::Error);
        const QString code = QStringLiteral("U+%1")
                                 .arg(uint(pair->at(0).unicode()), 4, 16, QLatin1Char('0'))
                                 .toUpper();
        QVERIFY2(box.text.startsWith(QStringLiteral("Nie można zapisać bazy haseł: pole „Opis” "
                                                    "hasła „Drugie” zawiera niewidoczny znak "
                                                    "sterujący %1 na pozycji 4,")
                                         .arg(code)),
                 qPrintable(box.text));
        QVERIFY2(box.text.endsWith(QStringLiteral("nie została zmieniona.")), qPrintable(box.text));
        QCOMPARE(f->databaseBytes(), file);
        QCOMPARE(listItems(*mainWindow), (QStringList{"Drugie", "Pierwsze"}));
    }

    void failedSaveKeepsTheEntry() {
        startWith({{"Dąb", "Drzewo."}, {"Buk", "Też."}});
        choose(QStringLiteral("Dąb"));
        const QByteArray file = f->databaseBytes();
        const auto before = tablesOf(f->program().model());
        f->program().model().setFaultForTesting(
            [](store::FileStep s) { return s == store::FileStep::WriteDatabase ? EROFS : 0; });
        ui::deleteAction(mainWindow)->trigger();
        QCOMPARE(f->messages.shown.size(), 2); // the question, then the failure
        const auto& box = f->messages.shown.last();
        QCOMPARE(box.title, QStringLiteral("Usuń"));
        QCOMPARE(box.icon, MessageIcon::Error);
        QVERIFY2(box.text.contains(QStringLiteral("tylko do odczytu")), qPrintable(box.text));
        QCOMPARE(f->databaseBytes(), file);
        QVERIFY(tablesOf(f->program().model()) == before);
        QCOMPARE(listItems(*mainWindow), (QStringList{"Buk", "Dąb"}));
        QCOMPARE(ui::entryCount(mainWindow)->text(), QStringLiteral("haseł:  2"));
    }
};

// Supplies main with the QApplication that widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDeletion)
#include "tst_deletion.moc"
