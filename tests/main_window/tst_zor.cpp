// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "main_window/Zor.h"
#include "support/ProgramFixture.h"
#include "toolkit/LabelButton.h"
#include "toolkit/SimpleComboBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

using toolkit::MessageAnswer;
using toolkit::MessageButtons;
using toolkit::MessageIcon;

namespace {

// Identifies the picture by its cache key instead of comparing pixels. Pixmaps that share their
// data have the same key, so a label can be matched with the one its picture was taken from.
qint64 shownPicture(const QLabel* label) {
    return label->pixmap().cacheKey();
}

// Presses the left button n times in quick succession, as a user would; the window system
// turns the second press of a pair into a double click.
void pressTimes(QWidget* widget, int n) {
    const QPoint centre = widget->rect().center();
    for (int i = 0; i < n; ++i) {
        // The last argument is the delay in milliseconds before the event, kept short so that the
        // presses follow each other closely enough to count as a double click.
        QTest::mousePress(widget, Qt::LeftButton, {}, centre, 5);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, centre, 5);
    }
}

} // namespace

class TestZor : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFixture> f;
    // Not owned: it points into the fixture and is valid only as long as f is.
    Zor* zor = nullptr;

    void startWith(const QStringList& plain) {
        f = std::make_unique<ProgramFixture>(plain);
        QVERIFY(f->start());
        zor = &f->zor();
        // Shortcuts and keyboard focus work in the active window, so the tests must not go on
        // before the window has become active.
        QApplication::setActiveWindow(zor);
        QVERIFY(QTest::qWaitForWindowActive(zor));
    }

    int rowOf(const QString& text) const {
        for (int i = 0; i < zor->List->ListCount(); ++i) {
            if (zor->List->List(i) == text) {
                return i;
            }
        }
        return -1;
    }

    void choose(int row) {
        QListWidget* list = zor->List->listBox();
        const QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }

private slots:
    void cleanup() {
        // The pointer is cleared first, so it does not outlast the window that goes with the
        // fixture.
        zor = nullptr;
        f.reset();
    }

    void layoutAndMenus() {
        startWith(ProgramFixture::database({{"Dąb", "Drzewo."}}));
        QCOMPARE(zor->windowTitle(), QStringLiteral("Korvalen 1.0"));
        QVERIFY(!(zor->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(zor->minimumSize(), zor->maximumSize());
        QCOMPARE(zor->form()->size(), QSize(794, 556));
        QCOMPARE(zor->List->geometry(), QRect(24, 72, 273, 380));
        QCOMPARE(zor->Text->geometry(), QRect(312, 70, 449, 381));
        QCOMPARE(zor->LblHasel->geometry(), QRect(108, 486, 105, 20));
        QCOMPARE(zor->ImgLewo->geometry(), QRect(24, 480, 50, 30));
        QCOMPARE(zor->ImgPrawo->geometry(), QRect(248, 480, 50, 30));
        QCOMPARE(zor->ImgBanner->geometry(), QRect(336, 472, 400, 50));
        QCOMPARE(zor->Image1->geometry(), QRect(200, 0, 400, 50));
        QVERIFY(zor->Text->isReadOnly());
        QVERIFY(!zor->ImgLewo1->isVisible());

        const QList<QAction*> bar = zor->menuBar()->actions();
        QCOMPARE(bar.size(), 3);
        QCOMPARE(bar[0]->text(), QStringLiteral("&Plik"));
        QCOMPARE(bar[1]->text(), QStringLiteral("&O programie"));
        QCOMPARE(bar[2], zor->mnuInfo);
        QCOMPARE(zor->mnuInfo->text(), QStringLiteral("&Info"));
        QVERIFY(!zor->mnuInfo->menu());

        QStringList plik;
        for (QAction* a : zor->mnuPlik->actions()) {
            plik << (a->isSeparator() ? QStringLiteral("-") : a->text());
        }
        QCOMPARE(plik, (QStringList{"&Hasło", "&Muzyka", "-", "&Wyjście"}));
        QStringList haslo;
        for (QAction* a : zor->mnuHaslo->actions()) {
            haslo << a->text() + QLatin1Char(' ') + a->shortcut().toString();
        }
        QCOMPARE(haslo, (QStringList{"&Nowe Ctrl+N", "Z &pliku Ctrl+P", "&Usuń Ctrl+D"}));
        QCOMPARE(zor->mnuMuzyka->shortcut().toString(), QStringLiteral("Ctrl+M"));
        QCOMPARE(zor->mnuWyjscie->shortcut().toString(), QStringLiteral("Ctrl+Q"));
        QVERIFY(zor->mnuMuzyka->isChecked());
        QCOMPARE(zor->mnuAutorzyhasel->text(), QStringLiteral("A&utorzy haseł"));
        QCOMPARE(zor->mnuAktualizacja->text(), QStringLiteral("A&ktualizacja"));
    }

    void listIsInPolishOrder() {
        startWith(ProgramFixture::database({{"żaba", "1"},
                                            {"Zebra", "2"},
                                            {"łoś", "3"},
                                            {"Lis", "4"},
                                            {"ćma", "5"},
                                            {"Cyna", "6"},
                                            {"ząb", "7"},
                                            {"Ala", "8"},
                                            {"ąbel", "9"}}));
        QStringList shown;
        for (int i = 0; i < zor->List->ListCount(); ++i) {
            shown << zor->List->List(i);
        }
        QCOMPARE(shown,
                 (QStringList{"Ala", "ąbel", "Cyna", "ćma", "Lis", "łoś", "ząb", "Zebra", "żaba"}));
    }

    void choosingShowsTheFirstEqualHeadword_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("description");
        QTest::newRow("shared headword: first in the tables") << "Zamek"
                                                              << "pierwszy";
        QTest::newRow("other letter case is its own entry") << "zamek"
                                                            << "mały";
        QTest::newRow("trailing space is its own entry") << "Zamek "
                                                         << "ze spacją";
    }

    void choosingShowsTheFirstEqualHeadword() {
        QFETCH(QString, chosen);
        QFETCH(QString, description);
        startWith(ProgramFixture::database({{"Zamek", "pierwszy"},
                                            {"zamek", "mały"},
                                            {"Zamek ", "ze spacją"},
                                            {"Zamek", "drugi"}}));
        QCOMPARE(zor->List->ListCount(), 4);
        // Every list item with the text shows the same description.
        for (int row = 0; row < zor->List->ListCount(); ++row) {
            if (zor->List->List(row) != chosen) {
                continue;
            }
            zor->Text->clear();
            choose(row);
            QCOMPARE(zor->List->ListIndex(), row);
            QCOMPARE(zor->Text->toPlainText(), description);
        }
    }

    void typingChangesNothing() {
        startWith(ProgramFixture::database({{"Dąb", "Drzewo."}, {"Buk", "Też drzewo."}}));
        choose(rowOf("Dąb"));
        QCOMPARE(zor->Text->toPlainText(), QStringLiteral("Drzewo."));
        const auto tables = f->program().store().tables();
        const QByteArray file = f->databaseBytes();
        QTest::keyClicks(zor->List->editField(), QStringLiteral("Buk"));
        QCOMPARE(zor->List->text(), QStringLiteral("DąbBuk"));
        QCOMPARE(zor->Text->toPlainText(), QStringLiteral("Drzewo."));
        QVERIFY(f->program().store().tables() == tables);
        QCOMPARE(f->databaseBytes(), file);
    }

    void arrowsStepThroughTheList_data() {
        QTest::addColumn<int>("startRow"); // -1: nothing selected
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("endRow");
        QTest::newRow("forward from nothing selects the first") << -1 << true << 1 << 0;
        QTest::newRow("back from nothing does nothing") << -1 << false << 1 << -1;
        QTest::newRow("back at the first does nothing") << 0 << false << 1 << 0;
        QTest::newRow("forward at the last does nothing") << 4 << true << 1 << 4;
        QTest::newRow("double click moves two") << 1 << true << 2 << 3;
        QTest::newRow("triple click moves three") << 0 << true << 3 << 3;
        QTest::newRow("double click back") << 4 << false << 2 << 2;
        QTest::newRow("forward stops at the end") << 2 << true << 3 << 4;
    }

    void arrowsStepThroughTheList() {
        QFETCH(int, startRow);
        QFETCH(bool, forward);
        QFETCH(int, presses);
        QFETCH(int, endRow);
        startWith(ProgramFixture::database(
            {{"E", "opis E"}, {"A", "opis A"}, {"D", "opis D"}, {"B", "opis B"}, {"C", "opis C"}}));
        if (startRow >= 0) {
            choose(startRow);
        }
        pressTimes(forward ? zor->ImgPrawo : zor->ImgLewo, presses);
        QCOMPARE(zor->List->ListIndex(), endRow);
        const QString expected =
            endRow < 0 ? QString() : QStringLiteral("opis ") + QChar(u'A' + endRow);
        QCOMPARE(zor->Text->toPlainText(), expected);
        QVERIFY(f->messages.shown.isEmpty());
    }

    void arrowsDoNothingOnAnEmptyList() {
        startWith({});
        pressTimes(zor->ImgPrawo, 1);
        pressTimes(zor->ImgLewo, 1);
        QCOMPARE(zor->List->ListIndex(), -1);
        QVERIFY(f->messages.shown.isEmpty());
    }

    void arrowStepToASharedHeadwordShowsTheFirstEntry() {
        startWith(ProgramFixture::database({{"Wisła", "rzeka"}, {"Wisła", "miasto"}}));
        pressTimes(zor->ImgPrawo, 2);
        QCOMPARE(zor->List->ListIndex(), 1);
        QCOMPARE(zor->Text->toPlainText(), QStringLiteral("rzeka"));
    }

    void hoverPictures() {
        startWith(ProgramFixture::database({{"Dąb", "Drzewo."}}));
        const qint64 lewo1 = shownPicture(zor->ImgLewo1);
        const qint64 lewo2 = shownPicture(zor->ImgLewo2);
        const qint64 prawo1 = shownPicture(zor->ImgPrawo1);
        const qint64 prawo2 = shownPicture(zor->ImgPrawo2);
        QVERIFY(lewo1 != lewo2 && prawo1 != prawo2);
        const auto state = [&] {
            return QPair(shownPicture(zor->ImgLewo), shownPicture(zor->ImgPrawo));
        };
        QCOMPARE(state(), QPair(lewo1, prawo1)); // as the Load handler left them

        QTest::mouseMove(zor->ImgLewo, zor->ImgLewo->rect().center());
        QCOMPARE(state(), QPair(lewo2, prawo1));
        // Other controls raise nothing: the arrow stays lit.
        for (QWidget* other :
             {static_cast<QWidget*>(zor->List->listBox()->viewport()),
              static_cast<QWidget*>(zor->Text->viewport()), static_cast<QWidget*>(zor->LblHasel),
              static_cast<QWidget*>(zor->Image1), static_cast<QWidget*>(zor->ImgBanner)}) {
            QTest::mouseMove(other, other->rect().center());
            QCOMPARE(state(), QPair(lewo2, prawo1));
        }
        QTest::mouseMove(zor->ImgPrawo, zor->ImgPrawo->rect().center());
        QCOMPARE(state(), QPair(lewo1, prawo2));
        // The bare background, inside the outlines: both back to normal.
        QTest::mouseMove(zor->form(), QPoint(90, 520));
        QCOMPARE(state(), QPair(lewo1, prawo1));
        QTest::mouseMove(zor->ImgLewo, zor->ImgLewo->rect().center());
        QTest::mouseMove(zor->form(), QPoint(8, 60)); // on an outline's line
        QCOMPARE(state(), QPair(lewo1, prawo1));
    }

    void exitQuestion_data() {
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<bool>("yes");
        QTest::newRow("close button, No") << false << false;
        QTest::newRow("close button, Yes") << false << true;
        QTest::newRow("Wyjście, No") << true << false;
        QTest::newRow("Wyjście, Yes") << true << true;
    }

    void exitQuestion() {
        QFETCH(bool, fromMenu);
        QFETCH(bool, yes);
        startWith(ProgramFixture::database({{"Dąb", "Drzewo."}, {"Buk", "Też."}}));
        choose(rowOf("Dąb"));
        f->messages.answer({yes ? MessageAnswer::Yes : MessageAnswer::No});
        if (fromMenu) {
            zor->mnuWyjscie->trigger();
        } else {
            zor->close();
        }
        QCOMPARE(f->messages.shown.size(), 1);
        const auto& box = f->messages.shown.first();
        QCOMPARE(box.title, QStringLiteral("Wyjście"));
        QCOMPARE(box.text, QStringLiteral("Na pewno chcesz wyjść z programu?"));
        QCOMPARE(box.icon, MessageIcon::Question);
        QCOMPARE(box.buttons, MessageButtons::YesNo);
        QCOMPARE(f->program().ended(), yes);
        if (yes) {
            QCOMPARE(f->quitCodes, QList<int>{0});
            QVERIFY(!zor->isVisible());
            return;
        }
        QVERIFY(zor->isVisible());
        QVERIFY(zor->isEnabled());
        QCOMPARE(zor->List->List(zor->List->ListIndex()), QStringLiteral("Dąb"));
        QCOMPARE(zor->Text->toPlainText(), QStringLiteral("Drzewo."));
        QVERIFY(zor->mnuMuzyka->isChecked());
        QVERIFY(f->quitCodes.isEmpty());
    }

    void shortcutsActLikeTheMenu() {
        startWith(ProgramFixture::database({{"Dąb", "Drzewo."}}));
        f->player->commands.clear();
        QTest::keyClick(zor, Qt::Key_M, Qt::ControlModifier);
        QVERIFY(!zor->mnuMuzyka->isChecked());
        QTest::keyClick(zor, Qt::Key_M, Qt::ControlModifier);
        QVERIFY(zor->mnuMuzyka->isChecked());
        QCOMPARE(f->player->commands, (QStringList{"pause", "play"}));

        f->messages.answer({MessageAnswer::No});
        QTest::keyClick(zor, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(f->messages.shown.size(), 1);
        QCOMPARE(f->messages.shown.first().title, QStringLiteral("Wyjście"));
        QVERIFY(!f->program().ended());
    }

    void disabledWindowTakesNoInput() {
        startWith(ProgramFixture::database({{"A", "a"}, {"B", "b"}}));
        zor->setEnabled(false); // as while a dialog is open
        f->player->commands.clear();
        QTest::keyClick(zor, Qt::Key_Q, Qt::ControlModifier);
        QTest::keyClick(zor, Qt::Key_M, Qt::ControlModifier);
        zor->close();
        pressTimes(zor->ImgPrawo, 1);
        QTest::mouseMove(zor->ImgPrawo, zor->ImgPrawo->rect().center());
        QVERIFY(f->messages.shown.isEmpty());
        QVERIFY(zor->isVisible());
        QVERIFY(zor->mnuMuzyka->isChecked());
        QVERIFY(f->player->commands.isEmpty());
        QCOMPARE(zor->List->ListIndex(), -1);
        QCOMPARE(shownPicture(zor->ImgPrawo), shownPicture(zor->ImgPrawo1));
        QVERIFY(!f->program().ended());
    }

    void musicRepeatsAtTheEnd() {
        startWith({});
        RecordingMidiPlayer* player = f->player;
        player->commands.clear();
        player->currentPosition = 10;
        zor->Timer_Timer();
        QVERIFY(player->commands.isEmpty());
        player->currentPosition = player->pieceLength;
        zor->mnuMuzyka->trigger(); // paused: the tick does not look at the mark
        player->commands.clear();
        zor->Timer_Timer();
        QCOMPARE(player->commands, (QStringList{"Next", "Play"}));
        QCOMPARE(zor->Timer->interval(), 2000);
        QVERIFY(zor->Timer->isActive());
    }
};

QTEST_MAIN(TestZor)
#include "tst_zor.moc"
