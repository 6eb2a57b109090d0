// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "app/SplashWindow.h"
#include "main_window/MainWindow.h"
#include "support/Controls.h"
#include "support/EditingHelpers.h"
#include "support/NonRegularFiles.h"
#include "support/ProgramFixture.h"
#include "toolkit/SimpleComboBox.h"
#include "toolkit/Twips.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cerrno>

using music::MidiCommand;
using toolkit::MessageButtons;
using toolkit::MessageIcon;

namespace {

// Starts the whole program on a temporary database through ProgramFixture and checks what start-up
// leaves behind: windows, loaded entries, messages, exit code and files. A test prepares the
// fixture first (screen size, injected fault, replaced database file), then calls start(), and
// then reads the results the fixture recorded. Accepted starts end with the main window visible,
// refused ones with the program ended and the database as it was. This sample is constant and
// shared, with four entries, deliberately not in alphabetical order, and two authors.
const QStringList Sample = ProgramFixture::database({{"Wisła", "Najdłuższa rzeka Polski."},
                                                     {"Bałtyk", "Morze."},
                                                     {"Łódź", "Miasto."},
                                                     {"Żubr", "Ssak."}},
                                                    {"Anna Kowal", "Jan Zając"});

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void startUpLoadsAndHandsOver() {
        ProgramFixture f(Sample);
        QVERIFY(f.start());
        QVERIFY(!f.program().ended());
        main_window::MainWindow& mainWindow = f.mainWindow();
        QVERIFY(mainWindow.isVisible());
        QVERIFY(mainWindow.isEnabled());
        QCOMPARE(mainWindow.windowTitle(), QStringLiteral("Korvalen 1.0"));
        QVERIFY(!f.splashWindow().isVisible()); // hidden, still there
        QVERIFY(!ui::timer(f.splashWindow())->isActive());
        QCOMPARE(ui::entryCount(mainWindow)->text(), QStringLiteral("haseł:  4"));
        QCOMPARE(ui::list(mainWindow)->rowCount(), 4);
        QCOMPARE(ui::list(mainWindow)->rowText(0), QStringLiteral("Bałtyk"));
        QCOMPARE(ui::list(mainWindow)->rowText(3), QStringLiteral("Żubr"));
        QCOMPARE(ui::list(mainWindow)->chosenRow(), -1);
        QVERIFY(ui::descriptionBox(mainWindow)->toPlainText().isEmpty());
        QCOMPARE(ui::list(mainWindow)->text(), QString());
        QCOMPARE(tablesOf(f.program().model()).authorCount, 2);
        QVERIFY(!QFile::exists(f.path("hasla.xxx")));
        QVERIFY(f.messages.shown.isEmpty());

        // The timer's work is done once: nothing is loaded a second time.
        QTest::qWait(50);
        QCOMPARE(ui::list(mainWindow)->rowCount(), 4);
        // The dialogs are made when they are first opened, not at start.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            QVERIFY2(!qobject_cast<editing::NewEntryDialog*>(window) &&
                         !qobject_cast<editing::ImportDialog*>(window) &&
                         !qobject_cast<info::AuthorsDialog*>(window) &&
                         !qobject_cast<info::UpdateDialog*>(window) &&
                         !qobject_cast<info::CreditsDialog*>(window),
                     window->metaObject()->className());
        }
    }

    void theMainWindowComesUpCentredOnItsScreen() {
        ProgramFixture f(Sample);
        QVERIFY(f.start());
        main_window::MainWindow& mainWindow = f.mainWindow();
        QVERIFY(mainWindow.screen());
        const QPoint centre = mainWindow.screen()->geometry().center();
        QTRY_VERIFY2((mainWindow.frameGeometry().center() - centre).manhattanLength() <= 2,
                     qPrintable(QStringLiteral("frame %1,%2 %3x%4, screen centre %5,%6")
                                    .arg(mainWindow.frameGeometry().x())
                                    .arg(mainWindow.frameGeometry().y())
                                    .arg(mainWindow.frameGeometry().width())
                                    .arg(mainWindow.frameGeometry().height())
                                    .arg(centre.x())
                                    .arg(centre.y())));
    }

    // What start-up put off (the music engine) is let go once the main window is on the
    // screen, once; never when start-up is refused.
    void theMainWindowIsShownBeforeTheMusicEngineLoads_data() {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QList<bool>>("calls");
        // The whole list is compared, so a second call fails the row just as a missing one does.
        QTest::newRow("started") << 1024 << QList<bool>{true};
        QTest::newRow("screen refused") << 640 << QList<bool>{};
    }

    void theMainWindowIsShownBeforeTheMusicEngineLoads() {
        QFETCH(int, pixels);
        QFETCH(QList<bool>, calls);
        ProgramFixture f(Sample);
        f.screen = {pixels, 96.0};
        QVERIFY(f.start());
        QVERIFY(f.mainWindowShown.isEmpty()); // not with the show itself
        // Long enough for the delayed call to arrive in the first row, and for a stray one to show
        // up in the refused row.
        QTest::qWait(600);
        QCOMPARE(f.mainWindowShown, calls);
    }

    void theMainWindowIsMadeWhileTheSplashIsUpAndStartsTheMusic() {
        ProgramFixture f(Sample);
        QVERIFY(f.start());
        QVERIFY(f.player);
        QCOMPARE(f.player->fileName, f.path("probe.mid"));
        QCOMPARE(f.player->commands, (QList<MidiCommand>{MidiCommand::Open, MidiCommand::Play}));
        // The window fits the 12000 by 9000 twips the screen check makes room for.
        QVERIFY(toolkit::pixelsToTwips(f.mainWindow().width(), toolkit::layoutDpi()) <= 12000);
        QVERIFY(toolkit::pixelsToTwips(f.mainWindow().height(), toolkit::layoutDpi()) <= 9000);
    }

    void aRefusedScreenGetsNoMainWindowAndNoMusic() {
        ProgramFixture f(Sample);
        f.screen = {640, 96.0};
        QVERIFY(f.start());
        QVERIFY(f.program().ended());
        QVERIFY(!f.player); // the main window, which owns the player, was never made
        QVERIFY(!f.splashWindow().isVisible());
    }

    void screenCheck_data() {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<qreal>("dpi");
        QTest::addColumn<bool>("refused");
        // The windows are laid out smaller on a screen they would not fit at its DPI: only a
        // screen narrower than 800 pixels is refused.
        QTest::newRow("800 px at 96 dpi") << 800 << 96.0 << false;
        QTest::newRow("799 px at 96 dpi") << 799 << 96.0 << true;
        QTest::newRow("800 px at 120 dpi") << 800 << 120.0 << false;
        QTest::newRow("799 px at 120 dpi") << 799 << 120.0 << true;
        QTest::newRow("1024 px at 144 dpi") << 1024 << 144.0 << false;
        QTest::newRow("640 px at 72 dpi") << 640 << 72.0 << true;
    }

    void screenCheck() {
        QFETCH(int, pixels);
        QFETCH(qreal, dpi);
        QFETCH(bool, refused);
        ProgramFixture f(Sample);
        const QByteArray before = f.databaseBytes();
        f.screen = {pixels, dpi};
        QVERIFY(f.start());
        QCOMPARE(f.program().ended(), refused);
        if (!refused) {
            QVERIFY(f.messages.shown.isEmpty());
            QVERIFY(f.mainWindow().isVisible());
            return;
        }
        QCOMPARE(f.messages.shown.size(), 1);
        const auto& box = f.messages.shown.first();
        QCOMPARE(box.title, QStringLiteral("Korvalen 1.0"));
        QCOMPARE(box.text, QStringLiteral("Ten program wymaga rozdzielczości 800x600."));
        QCOMPARE(box.icon, MessageIcon::None);
        QCOMPARE(box.buttons, MessageButtons::Ok);
        QCOMPARE(f.program().exitCode(), 1);
        QCOMPARE(f.quitCodes, QList<int>{1});
        QVERIFY(!f.mainWindow().isVisible());
        QCOMPARE(ui::list(f.mainWindow())->rowCount(), 0); // nothing was loaded
        QTest::qWait(20);
        QVERIFY(!f.mainWindow().isVisible());
        QCOMPARE(f.databaseBytes(), before);
    }

    // The plain hand-over file holds every entry unscrambled: one the load cannot remove is
    // told before the main window comes, and the start goes on with what was read.
    void aPlainFileTheLoadCannotRemoveIsToldAndTheStartGoesOn() {
        ProgramFixture f(Sample);
        f.program().model().setFaultForTesting(
            [](store::FileStep step) { return step == store::FileStep::RemovePlain ? EBUSY : 0; });
        QVERIFY(f.start());
        QVERIFY(!f.program().ended());
        QCOMPARE(f.messages.shown.size(), 1);
        const auto& box = f.messages.shown.first();
        QCOMPARE(box.title, QStringLiteral("Korvalen 1.0"));
        QCOMPARE(box.icon, MessageIcon::None);
        QCOMPARE(box.text,
                 QStringLiteral("Baza haseł została wczytana, ale w jej folderze „%1” został plik "
                                "tymczasowy „hasla.xxx”, którego nie można usunąć (plik jest "
                                "zajęty przez inny program). Usuń go sam: zawiera wszystkie hasła "
                                "bazy.")
                     .arg(QDir::toNativeSeparators(QFileInfo(f.path("dane.kvx")).absolutePath())));
        QVERIFY(f.mainWindow().isVisible());
        QCOMPARE(ui::list(f.mainWindow())->rowCount(), 4);
        QVERIFY(QFile::exists(f.path("hasla.xxx")));
    }

    void missingDatabaseStartsEmpty() {
        ProgramFixture f;
        QVERIFY(QFile::remove(f.path("dane.kvx")));
        QVERIFY(f.start());
        QVERIFY(!f.program().ended());
        QCOMPARE(ui::entryCount(f.mainWindow())->text(), QStringLiteral("haseł:  0"));
        QCOMPARE(ui::list(f.mainWindow())->rowCount(), 0);
        QVERIFY(!QFile::exists(f.path("dane.kvx"))); // nothing is written just by reading
    }

    void unreadableDatabaseIsReportedAndLeftAlone_data() {
        QTest::addColumn<QStringList>("plain");
        QTest::addColumn<QString>("reason");
        // Three strings where records take two: Oak has no second half, so the file ends in the
        // middle of a record.
        QTest::newRow("cut short")
            << QStringList{"Ann", "", "Oak"} << QStringLiteral("w połowie rekordu");
        QStringList tooMany;
        // Counts from 0 to 100, which makes 101 names, one more than the limit. The empty string
        // after each name makes it count as an author.
        for (int i = 0; i < 101; ++i) {
            tooMany << QStringLiteral("Autor %1").arg(i) << QString();
        }
        QTest::newRow("101 authors") << tooMany << QStringLiteral("ponad 100 autorów");
    }

    void unreadableDatabaseIsReportedAndLeftAlone() {
        QFETCH(QStringList, plain);
        QFETCH(QString, reason);
        ProgramFixture f(plain);
        const QByteArray before = f.databaseBytes();
        QVERIFY(f.start());
        QVERIFY(f.program().ended());
        QCOMPARE(f.program().exitCode(), 1);
        QCOMPARE(f.messages.shown.size(), 1);
        const auto& box = f.messages.shown.first();
        QCOMPARE(box.icon, MessageIcon::Error);
        QVERIFY2(box.text.startsWith(QStringLiteral("Nie można wczytać bazy haseł.")),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains(reason), qPrintable(box.text));
        QVERIFY(!f.mainWindow().isVisible());
        QCOMPARE(f.databaseBytes(), before);
        QCOMPARE(QDir(f.path(".")).entryList(QDir::Files), QStringList{"dane.kvx"});
    }

    // Only a regular file is read as the database; anything else is turned away at once,
    // without waiting for a writer, and is left as it is.
    void aDatabaseThatIsNoRegularFileIsRefusedAtOnce_data() { addNonRegularFileRows(); }

    void aDatabaseThatIsNoRegularFileIsRefusedAtOnce() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        ProgramFixture f(Sample);
        QVERIFY(makeNonRegularFile(f.path("dane.kvx"), kind));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(f.start());
        QVERIFY(f.program().ended());
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(f.program().exitCode(), 1);
        QCOMPARE(f.messages.shown.size(), 1);
        const QString text = f.messages.shown.first().text;
        QVERIFY2(text.contains(QStringLiteral("„dane.kvx”")) && text.contains(reason),
                 qPrintable(text));
        QVERIFY(!f.mainWindow().isVisible());
        const QFileInfo after(f.path("dane.kvx"));
        QVERIFY(kind.startsWith(QLatin1String("link")) ? after.isSymLink() : !after.isFile());
    }

#ifndef Q_OS_WIN
    // A database that is a link to a file that is not there (its disk not mounted, its folder
    // moved) is not taken for an empty one: the start is refused with where the link points,
    // and the link stays.
    void aLinkToAMissingDatabaseIsRefusedAtStart() {
        ProgramFixture f(Sample);
        QVERIFY(QFile::remove(f.path("dane.kvx")));
        QVERIFY(QFile::link(QStringLiteral("/nie-ma-takiego-dysku/dane.kvx"), f.path("dane.kvx")));
        QVERIFY(f.start());
        QVERIFY(f.program().ended());
        QCOMPARE(f.program().exitCode(), 1);
        QCOMPARE(f.messages.shown.size(), 1);
        const QString text = f.messages.shown.first().text;
        QVERIFY2(text.contains(QStringLiteral("jest dowiązaniem do pliku „/nie-ma-takiego-dysku/"
                                              "dane.kvx”, którego nie ma")) &&
                     text.contains(f.path("dane.kvx")),
                 qPrintable(text));
        QVERIFY(!f.mainWindow().isVisible());
        QCOMPARE(QFileInfo(f.path("dane.kvx")).symLinkTarget(),
                 QStringLiteral("/nie-ma-takiego-dysku/dane.kvx"));
        QCOMPARE(
            QDir(f.path("."))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"dane.kvx"});
    }
#endif
};

// These tests make real widgets, so they need the full QApplication this macro creates.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
