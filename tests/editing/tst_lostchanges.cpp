// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// An older dane.kvx put in place from outside while the program runs (a program keeping the
// folder equal to another computer's): the main window's look at the disk finds the entry this
// copy added gone, names it, and puts it back unless the user says no.
#include "editing/LostChanges.h"
#include "editing/NewEntryDialog.h"
#include "main_window/MainWindow.h"
#include "store/Durable.h"
#include "support/Controls.h"
#include "support/EditingHelpers.h"
#include "support/ProgramFixture.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using toolkit::MessageAnswer;

class TestLostChanges : public QObject {
    Q_OBJECT

private slots:
    void anEntryTakenBackFromOutsideIsNamedAndPutBack_data() {
        QTest::addColumn<bool>("putBack");
        QTest::newRow("Tak: put back") << true;
        QTest::newRow("Nie: the file kept as it is") << false;
    }

    void anEntryTakenBackFromOutsideIsNamedAndPutBack() {
        QFETCH(bool, putBack);
        ProgramFixture f(ProgramFixture::database({{"Dąb", "Drzewo."}}, {"Anna Kowal"}));
        QVERIFY(f.start());
        main_window::MainWindow& mainWindow = f.mainWindow();
        const QByteArray older = f.databaseBytes();

        ui::newEntryAction(mainWindow)->trigger();
        editing::NewEntryDialog& newEntryDialog = f.program().newEntryDialog();
        ui::headwordField(newEntryDialog)->setText(QStringLiteral("Klon"));
        ui::descriptionBox(newEntryDialog)
            ->setPlainText(QStringLiteral("Drzewo o pięciopalczastych liściach."));
        ui::authorBox(newEntryDialog)->setText(QStringLiteral("Anna Kowal"));
        QTest::mouseClick(ui::okButton(newEntryDialog), Qt::LeftButton);
        QCOMPARE(entriesOnDisk(f.path(".")).size(), 2);

        // As a sync program does it: a file of its own renamed over the database.
        const auto putOlderBack = [&] {
            QFile file(f.path(".sync-tmp"));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(older) == older.size());
            file.close();
            QVERIFY(store::replaceFile(f.path(".sync-tmp"), f.path("dane.kvx")).ok());
        };
        f.messages.answer({putBack ? MessageAnswer::Yes : MessageAnswer::No});
        putOlderBack();
        QTRY_COMPARE_WITH_TIMEOUT(f.messages.shown.size(), 1, 5000);
        QCOMPARE(f.messages.shown[0].title, editing::LostChanges::Title);
        QVERIFY2(
            f.messages.shown[0].text.contains(QStringLiteral("– dodane hasło „Klon” zniknęło")),
            qPrintable(f.messages.shown[0].text));
        QCOMPARE(f.messages.shown[0].buttons, toolkit::MessageButtons::YesNo);
        const QStringList wanted =
            putBack ? QStringList{"Dąb=Drzewo.", "Klon=Drzewo o pięciopalczastych liściach."}
                    : QStringList{"Dąb=Drzewo."};
        QCOMPARE(entriesOnDisk(f.path(".")), wanted);
        QCOMPARE(listItems(mainWindow),
                 putBack ? QStringList({"Dąb", "Klon"}) : QStringList({"Dąb"}));

        // Kept as it is, the loss is not asked about again at the next change from outside.
        putOlderBack();
        QTest::qWait(2500);
        QCOMPARE(f.messages.shown.size(), putBack ? 2 : 1);
    }

    // dane.kvx emptied while the question about lost changes is on the screen: the damage is
    // asked about once that question is answered, not left unasked with every change refused.
    void aFileEmptiedWhileAnotherQuestionIsShownIsAskedAfter() {
        ProgramFixture f(ProgramFixture::database({{"Dąb", "Drzewo."}}, {"Anna Kowal"}));
        QVERIFY(f.start());
        const QByteArray older = f.databaseBytes();
        QVERIFY(f.program()
                    .model()
                    .addEntry(QStringLiteral("Klon"), QStringLiteral("Nowe."),
                              QStringLiteral("Anna Kowal"))
                    .ok());
        QFile file(f.path(".sync-tmp"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(older) == older.size());
        file.close();
        QVERIFY(store::replaceFile(f.path(".sync-tmp"), f.path("dane.kvx")).ok());
        f.messages.answer({MessageAnswer::No, MessageAnswer::Yes});
        f.messages.whileAsked = [&] {
            QFile database(f.path("dane.kvx"));
            QVERIFY(database.open(QIODevice::ReadWrite) && database.resize(0));
            database.close();
            QVERIFY(!f.program().model().refresh().ok()); // the damage, told meanwhile
        };
        QTRY_COMPARE_WITH_TIMEOUT(f.messages.shown.size(), 2, 5000);
        QCOMPARE(f.messages.shown[0].title, editing::LostChanges::Title);
        QCOMPARE(f.messages.shown[1].title, editing::LostChanges::DamageTitle);
        QVERIFY2(f.messages.shown[1].text.contains(QStringLiteral("jest teraz pusty")),
                 qPrintable(f.messages.shown[1].text));
        QCOMPARE(entriesOnDisk(f.path(".")), (QStringList{"Dąb=Drzewo."}));
    }

    // dane.kvx emptied (as the user of another program might) or cut in the middle of a record
    // while the program holds its entries: the look at the disk takes neither for the
    // database, asks, and writes back what it holds unless the user says no.
    void aFileEmptiedOrCutIsNotTakenForTheDatabase_data() {
        QTest::addColumn<bool>("emptied");
        QTest::addColumn<bool>("writeBack");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("onDisk");
        const QStringList all{"Dąb=Drzewo.", "Buk=Też drzewo."};
        QTest::newRow("emptied, Tak") << true << true << QStringLiteral("jest teraz pusty") << all;
        QTest::newRow("emptied, Nie")
            << true << false << QStringLiteral("jest teraz pusty") << QStringList{};
        QTest::newRow("cut, Tak") << false << true
                                  << QStringLiteral("kończy się w połowie rekordu (wiersz 6)")
                                  << all;
        QTest::newRow("cut, Nie") << false << false
                                  << QStringLiteral("kończy się w połowie rekordu (wiersz 6)")
                                  << QStringList{"<unreadable>"};
    }

    void aFileEmptiedOrCutIsNotTakenForTheDatabase() {
        QFETCH(bool, emptied);
        QFETCH(bool, writeBack);
        QFETCH(QString, question);
        QFETCH(QStringList, onDisk);
        ProgramFixture f(
            ProgramFixture::database({{"Dąb", "Drzewo."}, {"Buk", "Też drzewo."}}, {"Anna Kowal"}));
        QVERIFY(f.start());
        main_window::MainWindow& mainWindow = f.mainWindow();
        f.messages.answer({writeBack ? MessageAnswer::Yes : MessageAnswer::No});
        if (emptied) {
            QFile file(f.path("dane.kvx"));
            QVERIFY(file.open(QIODevice::ReadWrite) && file.resize(0));
        } else {
            f.writeDatabase({"Anna Kowal", "", "Dąb", "Drzewo.", "", "Buk"});
        }
        QTRY_COMPARE_WITH_TIMEOUT(f.messages.shown.size(), 1, 5000);
        QVERIFY2(f.messages.shown[0].text.contains(question), qPrintable(f.messages.shown[0].text));
        QVERIFY2(f.messages.shown[0].text.contains(QStringLiteral("Program ma w pamięci 2 haseł")),
                 qPrintable(f.messages.shown[0].text));
        QCOMPARE(f.messages.shown[0].buttons, toolkit::MessageButtons::YesNo);
        QCOMPARE(entriesOnDisk(f.path(".")), onDisk);
        QCOMPARE(listItems(mainWindow),
                 writeBack || !emptied ? QStringList({"Buk", "Dąb"}) : QStringList());
        QTest::qWait(1500);
        QCOMPARE(f.messages.shown.size(), 1); // answered once, not asked again
    }
};

QTEST_MAIN(TestLostChanges)
#include "tst_lostchanges.moc"
