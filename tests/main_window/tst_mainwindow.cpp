// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "main_window/MainWindow.h"
#include "model/EntryDatabase.h"
#include "support/Controls.h"
#include "support/EditingHelpers.h"
#include "support/ProgramFixture.h"
#include "toolkit/LabelButton.h"
#include "toolkit/SimpleComboBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using music::MidiCommand;
using toolkit::MessageAnswer;
using toolkit::MessageButtons;
using toolkit::MessageIcon;

namespace {

qint64 shownPicture(const QLabel* label) {
    return label->pixmap().cacheKey();
}

qint64 shownPicture(const QPixmap& picture) {
    return picture.cacheKey();
}

// Presses the left button n times in quick succession, as a user would; the window system
// turns the second press of a pair into a double click.
void pressTimes(QWidget* widget, int n) {
    const QPoint centre = widget->rect().center();
    for (int i = 0; i < n; ++i) {
        QTest::mousePress(widget, Qt::LeftButton, {}, centre, 5);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, centre, 5);
    }
}

// What the list box shows of the row, cut to the list box.
QRect rowRect(const QListView* list, int row) {
    return list->visualRect(list->model()->index(row, 0));
}

QImage rowPixels(QListView* list, int row) {
    const QRect inViewport = rowRect(list, row);
    const QRect inList(list->viewport()->mapTo(list, inViewport.topLeft()), inViewport.size());
    return list->grab().toImage().copy(inList & list->rect());
}

int lastShownRow(const QListView* list) {
    return list->indexAt(QPoint(1, list->viewport()->height() - 1)).row();
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFixture> f;
    main_window::MainWindow* mainWindow = nullptr;

    void startWith(const QStringList& plain) {
        f = std::make_unique<ProgramFixture>(plain);
        QVERIFY(f->start());
        mainWindow = &f->mainWindow();
        QApplication::setActiveWindow(mainWindow);
        QVERIFY(QTest::qWaitForWindowActive(mainWindow));
    }

    int rowOf(const QString& text) const {
        for (int i = 0; i < ui::list(mainWindow)->rowCount(); ++i) {
            if (ui::list(mainWindow)->rowText(i) == text) {
                return i;
            }
        }
        return -1;
    }

    void choose(int row) {
        QListView* list = ui::list(mainWindow)->listBox();
        const QRect r = rowRect(list, row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }

private slots:
    void cleanup() {
        mainWindow = nullptr;
        f.reset();
    }

    void layoutAndMenus() {
        startWith(ProgramFixture::database({{"Dąb", "Drzewo."}}));
        QCOMPARE(mainWindow->windowTitle(), QStringLiteral("Korvalen 1.0"));
        QVERIFY(!(mainWindow->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(mainWindow->minimumSize(), mainWindow->maximumSize());
        QCOMPARE(ui::form(mainWindow)->size(), QSize(794, 556));
        QCOMPARE(ui::list(mainWindow)->geometry(), QRect(24, 72, 273, 380));
        QCOMPARE(ui::descriptionBox(mainWindow)->geometry(), QRect(312, 70, 449, 381));
        QCOMPARE(ui::entryCount(mainWindow)->geometry(), QRect(108, 486, 105, 20));
        QCOMPARE(ui::previousButton(mainWindow)->geometry(), QRect(24, 480, 50, 30));
        QCOMPARE(ui::nextButton(mainWindow)->geometry(), QRect(248, 480, 50, 30));
        QCOMPARE(ui::banner(mainWindow)->geometry(), QRect(336, 472, 400, 50));
        QCOMPARE(ui::titlePicture(mainWindow)->geometry(), QRect(200, 0, 400, 50));
        QVERIFY(ui::descriptionBox(mainWindow)->isReadOnly());
        // The arrows' pictures are pictures, not hidden labels holding them.
        for (const QLabel* label : ui::form(mainWindow)->findChildren<QLabel*>()) {
            QVERIFY2(label->isVisible(), qPrintable(label->objectName()));
        }

        const QList<QAction*> bar = mainWindow->menuBar()->actions();
        // The three as they always were, then the additions' menu.
        QCOMPARE(bar.size(), 4);
        QCOMPARE(bar[0]->text(), QStringLiteral("&Plik"));
        QCOMPARE(bar[1]->text(), QStringLiteral("&O programie"));
        QCOMPARE(bar[2], ui::creditsAction(mainWindow));
        QCOMPARE(ui::creditsAction(mainWindow)->text(), QStringLiteral("&Info"));
        QVERIFY(!ui::creditsAction(mainWindow)->menu());
        QCOMPARE(bar[3]->menu(), ui::viewMenu(mainWindow));
        QCOMPARE(bar[3]->text(), QStringLiteral("&Widok"));
        QStringList widok;
        for (QAction* a : ui::viewMenu(mainWindow)->actions()) {
            widok << (a->isSeparator() ? QStringLiteral("-")
                                       : a->text() + QLatin1Char(' ') + a->shortcut().toString());
        }
        QCOMPARE(widok,
                 (QStringList{"&Wstecz Alt+Left", "&Dalej Alt+Right", "-", "&Większy tekst Ctrl++",
                              "&Mniejszy tekst Ctrl+-", "&Zwykły tekst Ctrl+0"}));

        QStringList plik;
        for (QAction* a : ui::fileMenu(mainWindow)->actions()) {
            plik << (a->isSeparator() ? QStringLiteral("-") : a->text());
        }
        QCOMPARE(plik, (QStringList{"&Hasło", "&Muzyka", "-", "&Wyjście"}));
        QStringList haslo;
        for (QAction* a : ui::entryMenu(mainWindow)->actions()) {
            haslo << (a->isSeparator() ? QStringLiteral("-")
                                       : a->text() + QLatin1Char(' ') + a->shortcut().toString());
        }
        // The three items of the menu as they always were, and after a separator the additions:
        // the search, the correction, the undo and the redo, off while there is nothing to undo
        // or redo. Ponów answers Ctrl+Y too.
        QCOMPARE(haslo, (QStringList{"&Nowe Ctrl+N", "Z &pliku Ctrl+P", "&Usuń Ctrl+D", "-",
                                     "&Szukaj w opisach Ctrl+F", "P&opraw hasło Ctrl+E",
                                     "&Cofnij Ctrl+Z", "Ponó&w Ctrl+Shift+Z"}));
        QCOMPARE(ui::redoAction(mainWindow)->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                      QKeySequence(Qt::CTRL | Qt::Key_Y)}));
        QVERIFY(!mainWindow->findChild<QAction*>(QStringLiteral("mnuCofnij"))->isEnabled());
        QVERIFY(!ui::redoAction(mainWindow)->isEnabled());
        QCOMPARE(ui::musicAction(mainWindow)->shortcut().toString(), QStringLiteral("Ctrl+M"));
        QCOMPARE(ui::exitAction(mainWindow)->shortcut().toString(), QStringLiteral("Ctrl+Q"));
        QVERIFY(ui::musicAction(mainWindow)->isChecked());
        QCOMPARE(ui::authorsAction(mainWindow)->text(), QStringLiteral("A&utorzy haseł"));
        QCOMPARE(ui::updateAction(mainWindow)->text(), QStringLiteral("A&ktualizacja"));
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
        for (int i = 0; i < ui::list(mainWindow)->rowCount(); ++i) {
            shown << ui::list(mainWindow)->rowText(i);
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
        QCOMPARE(ui::list(mainWindow)->rowCount(), 4);
        // Every list item with the text shows the same description.
        for (int row = 0; row < ui::list(mainWindow)->rowCount(); ++row) {
            if (ui::list(mainWindow)->rowText(row) != chosen) {
                continue;
            }
            ui::descriptionBox(mainWindow)->clear();
            choose(row);
            QCOMPARE(ui::list(mainWindow)->chosenRow(), row);
            QCOMPARE(ui::descriptionBox(mainWindow)->toPlainText(), description);
        }
    }

    void typingChangesNothing() {
        startWith(ProgramFixture::database({{"Dąb", "Drzewo."}, {"Buk", "Też drzewo."}}));
        choose(rowOf("Dąb"));
        QCOMPARE(ui::descriptionBox(mainWindow)->toPlainText(), QStringLiteral("Drzewo."));
        const auto tables = tablesOf(f->program().model());
        const QByteArray file = f->databaseBytes();
        QTest::keyClicks(ui::list(mainWindow)->editField(), QStringLiteral("Buk"));
        QCOMPARE(ui::list(mainWindow)->text(), QStringLiteral("DąbBuk"));
        QCOMPARE(ui::descriptionBox(mainWindow)->toPlainText(), QStringLiteral("Drzewo."));
        QVERIFY(tablesOf(f->program().model()) == tables);
        QCOMPARE(f->databaseBytes(), file);
    }

    void arrowsStepThroughTheList_data() {
        QTest::addColumn<int>("startRow"); // -1: nothing selected
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("key"); // 0: the mouse; else the key pressed on the arrow
        QTest::addColumn<int>("endRow");
        QTest::newRow("forward from nothing selects the first") << -1 << true << 1 << 0 << 0;
        QTest::newRow("back from nothing does nothing") << -1 << false << 1 << 0 << -1;
        QTest::newRow("back at the first does nothing") << 0 << false << 1 << 0 << 0;
        QTest::newRow("forward at the last does nothing") << 4 << true << 1 << 0 << 4;
        QTest::newRow("double click moves two") << 1 << true << 2 << 0 << 3;
        QTest::newRow("triple click moves three") << 0 << true << 3 << 0 << 3;
        QTest::newRow("double click back") << 4 << false << 2 << 0 << 2;
        QTest::newRow("forward stops at the end") << 2 << true << 3 << 0 << 4;
        const int space = Qt::Key_Space;
        const int enter = Qt::Key_Return;
        QTest::newRow("Space forward from nothing") << -1 << true << 1 << space << 0;
        QTest::newRow("Space twice forward") << 1 << true << 2 << space << 3;
        QTest::newRow("Enter back") << 3 << false << 1 << enter << 2;
        QTest::newRow("Enter back at the first") << 0 << false << 1 << enter << 0;
        QTest::newRow("Enter forward stops at the end") << 3 << true << 3 << enter << 4;
    }

    void arrowsStepThroughTheList() {
        QFETCH(int, startRow);
        QFETCH(bool, forward);
        QFETCH(int, presses);
        QFETCH(int, key);
        QFETCH(int, endRow);
        startWith(ProgramFixture::database(
            {{"E", "opis E"}, {"A", "opis A"}, {"D", "opis D"}, {"B", "opis B"}, {"C", "opis C"}}));
        if (startRow >= 0) {
            choose(startRow);
        }
        toolkit::LabelButton* arrow =
            forward ? ui::nextButton(mainWindow) : ui::previousButton(mainWindow);
        if (key == 0) {
            pressTimes(arrow, presses);
        } else {
            arrow->setFocus(Qt::TabFocusReason);
            for (int i = 0; i < presses; ++i) {
                QTest::keyClick(arrow, Qt::Key(key));
            }
        }
        QCOMPARE(ui::list(mainWindow)->chosenRow(), endRow);
        const QString expected =
            endRow < 0 ? QString() : QStringLiteral("opis ") + QChar(u'A' + endRow);
        QCOMPARE(ui::descriptionBox(mainWindow)->toPlainText(), expected);
        QVERIFY(f->messages.shown.isEmpty());
    }

    void tabGoesThroughTheControlsInOrder() {
        startWith(ProgramFixture::database({{"Dąb", "Drzewo."}}));
        QLineEdit* field = ui::list(mainWindow)->editField();
        field->setFocus(Qt::TabFocusReason);
        const QList<QWidget*> order{ui::list(mainWindow)->listBox(), ui::descriptionBox(mainWindow),
                                    ui::previousButton(mainWindow),  ui::nextButton(mainWindow),
                                    ui::banner(mainWindow),          field};
        for (QWidget* expected : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        // The banner is a link for the keyboard too.
        ui::banner(mainWindow)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(ui::banner(mainWindow), Qt::Key_Return);
        QCOMPARE(f->opener.addresses, QStringList{main_window::MainWindow::PublisherAddress});
    }

    // Typed without Polish letters, a headword is found; Down chooses it and shows its
    // description, typing alone shows nothing.
    void typingFindsAndDownShows() {
        startWith(ProgramFixture::database(
            {{"Zebra", "Koń w paski."}, {"Żółw", "Gad."}, {"Łódź", "Miasto."}, {"Lis", "Ssak."}}));
        QLineEdit* field = ui::list(mainWindow)->editField();
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(field, QStringLiteral("zolw"));
        QCOMPARE(ui::list(mainWindow)->chosenRow(), -1);
        QVERIFY(ui::descriptionBox(mainWindow)->toPlainText().isEmpty());
        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(ui::list(mainWindow)->chosenRow(), rowOf(QStringLiteral("Żółw")));
        QCOMPARE(ui::descriptionBox(mainWindow)->toPlainText(), QStringLiteral("Gad."));

        field->clear();
        QTest::keyClicks(field, QStringLiteral("lodz"));
        QCOMPARE(ui::descriptionBox(mainWindow)->toPlainText(),
                 QStringLiteral("Gad.")); // typing shows nothing
        QTest::keyClick(field, Qt::Key_Tab);
        QTest::keyClick(ui::list(mainWindow)->listBox(), Qt::Key_Down);
        QCOMPARE(ui::list(mainWindow)->chosenRow(), rowOf(QStringLiteral("Łódź")));
        QCOMPARE(ui::descriptionBox(mainWindow)->toPlainText(), QStringLiteral("Miasto."));
    }

    // Another copy's change read in: the headword chosen stays chosen, in the same row of the
    // view, and what was typed stays; when the other copy deleted it, nothing is chosen. The
    // description shown stays either way.
    void anotherCopysChangeKeepsTheChoice_data() {
        QTest::addColumn<bool>("chosenDeleted");
        QTest::newRow("the chosen headword still there") << false;
        QTest::newRow("the chosen headword deleted") << true;
    }

    void anotherCopysChangeKeepsTheChoice() {
        QFETCH(bool, chosenDeleted);
        startWith(ProgramFixture::database({{"Dąb", "Drzewo."}, {"Buk", "Też drzewo."}}));
        choose(rowOf("Dąb"));
        QCOMPARE(ui::descriptionBox(mainWindow)->toPlainText(), QStringLiteral("Drzewo."));
        const QString typed = QStringLiteral("Dą");
        ui::list(mainWindow)->setText(typed);
        QListView* list = ui::list(mainWindow)->listBox();
        const QPersistentModelIndex chosen = list->currentIndex();

        model::EntryDatabase other(f->path("."));
        QVERIFY(other.load().ok());
        QVERIFY(other.addEntry(QStringLiteral("Akacja"), QStringLiteral("Krzew."), QString()).ok());
        QVERIFY(
            other.deleteEntry(chosenDeleted ? QStringLiteral("Dąb") : QStringLiteral("Buk")).ok());
        QVERIFY(f->program().model().refresh().ok());

        QCOMPARE(listItems(*mainWindow),
                 chosenDeleted ? QStringList({"Akacja", "Buk"}) : QStringList({"Akacja", "Dąb"}));
        QCOMPARE(ui::entryCount(mainWindow)->text(), QStringLiteral("haseł:  2"));
        QCOMPARE(ui::list(mainWindow)->text(), typed);
        QCOMPARE(ui::descriptionBox(mainWindow)->toPlainText(), QStringLiteral("Drzewo."));
        if (chosenDeleted) {
            QCOMPARE(ui::list(mainWindow)->chosenRow(), -1);
            QVERIFY(!chosen.isValid());
        } else {
            QCOMPARE(ui::list(mainWindow)->chosenRow(), 1);
            QCOMPARE(list->currentIndex(), QModelIndex(chosen));
        }
    }

    // What was typed and found above the list stays found while another copy's change is read
    // in: Down chooses it, and Ctrl+D asks about it, never about the first headword.
    void whatWasFoundStaysFoundThroughAnotherCopysChange() {
        startWith(ProgramFixture::database(
            {{"Adam Mickiewicz", "Poeta."}, {"Gdańsk", "Miasto."}, {"Kraków", "Też miasto."}}));
        QLineEdit* field = ui::list(mainWindow)->editField();
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(field, QStringLiteral("gdans"));
        model::EntryDatabase other(f->path("."));
        QVERIFY(other.load().ok());
        QVERIFY(other
                    .addEntry(QStringLiteral("Bydgoszcz"), QStringLiteral("Miasto nad Brdą."),
                              QStringLiteral("Ewa Kos"))
                    .ok());
        QVERIFY(f->program().model().refresh().ok());
        QCOMPARE(ui::entryCount(mainWindow)->text(), QStringLiteral("haseł:  4"));

        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(ui::list(mainWindow)->chosenRow(), rowOf(QStringLiteral("Gdańsk")));
        QCOMPARE(ui::descriptionBox(mainWindow)->toPlainText(), QStringLiteral("Miasto."));
        f->messages.answer({MessageAnswer::No});
        QTest::keyClick(mainWindow, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(f->messages.shown.size(), 1);
        QVERIFY2(f->messages.shown.first().text.contains(QStringLiteral("Gdańsk")),
                 qPrintable(f->messages.shown.first().text));
        QCOMPARE(listItems(*mainWindow).size(), 4);
    }

    void arrowsDoNothingOnAnEmptyList() {
        startWith({});
        pressTimes(ui::nextButton(mainWindow), 1);
        pressTimes(ui::previousButton(mainWindow), 1);
        QCOMPARE(ui::list(mainWindow)->chosenRow(), -1);
        QVERIFY(f->messages.shown.isEmpty());
    }

    void arrowStepToASharedHeadwordShowsTheFirstEntry() {
        startWith(ProgramFixture::database({{"Wisła", "rzeka"}, {"Wisła", "miasto"}}));
        pressTimes(ui::nextButton(mainWindow), 2);
        QCOMPARE(ui::list(mainWindow)->chosenRow(), 1);
        QCOMPARE(ui::descriptionBox(mainWindow)->toPlainText(), QStringLiteral("rzeka"));
    }

    void hoverPictures() {
        startWith(ProgramFixture::database({{"Dąb", "Drzewo."}}));
        const qint64 lewo1 = shownPicture(mainWindow->arrowPictures().previous);
        const qint64 lewo2 = shownPicture(mainWindow->arrowPictures().previousLit);
        const qint64 prawo1 = shownPicture(mainWindow->arrowPictures().next);
        const qint64 prawo2 = shownPicture(mainWindow->arrowPictures().nextLit);
        QVERIFY(lewo1 != lewo2 && prawo1 != prawo2);
        const auto state = [&] {
            return QPair(shownPicture(ui::previousButton(mainWindow)),
                         shownPicture(ui::nextButton(mainWindow)));
        };
        QCOMPARE(state(), QPair(lewo1, prawo1)); // as the Load handler left them

        QTest::mouseMove(ui::previousButton(mainWindow),
                         ui::previousButton(mainWindow)->rect().center());
        QCOMPARE(state(), QPair(lewo2, prawo1));
        // Other controls raise nothing: the arrow stays lit.
        for (QWidget* other : {static_cast<QWidget*>(ui::list(mainWindow)->listBox()->viewport()),
                               static_cast<QWidget*>(ui::descriptionBox(mainWindow)->viewport()),
                               static_cast<QWidget*>(ui::entryCount(mainWindow)),
                               static_cast<QWidget*>(ui::titlePicture(mainWindow)),
                               static_cast<QWidget*>(ui::banner(mainWindow))}) {
            QTest::mouseMove(other, other->rect().center());
            QCOMPARE(state(), QPair(lewo2, prawo1));
        }
        QTest::mouseMove(ui::nextButton(mainWindow), ui::nextButton(mainWindow)->rect().center());
        QCOMPARE(state(), QPair(lewo1, prawo2));
        // The bare background, inside the outlines: both back to normal.
        QTest::mouseMove(ui::form(mainWindow), QPoint(90, 520));
        QCOMPARE(state(), QPair(lewo1, prawo1));
        QTest::mouseMove(ui::previousButton(mainWindow),
                         ui::previousButton(mainWindow)->rect().center());
        QTest::mouseMove(ui::form(mainWindow), QPoint(8, 60)); // on an outline's line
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
            ui::exitAction(mainWindow)->trigger();
        } else {
            mainWindow->close();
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
            QVERIFY(!mainWindow->isVisible());
            return;
        }
        QVERIFY(mainWindow->isVisible());
        QVERIFY(mainWindow->isEnabled());
        QCOMPARE(ui::list(mainWindow)->rowText(ui::list(mainWindow)->chosenRow()),
                 QStringLiteral("Dąb"));
        QCOMPARE(ui::descriptionBox(mainWindow)->toPlainText(), QStringLiteral("Drzewo."));
        QVERIFY(ui::musicAction(mainWindow)->isChecked());
        QVERIFY(f->quitCodes.isEmpty());
    }

    void shortcutsActLikeTheMenu() {
        startWith(ProgramFixture::database({{"Dąb", "Drzewo."}}));
        f->player->commands.clear();
        QTest::keyClick(mainWindow, Qt::Key_M, Qt::ControlModifier);
        QVERIFY(!ui::musicAction(mainWindow)->isChecked());
        QTest::keyClick(mainWindow, Qt::Key_M, Qt::ControlModifier);
        QVERIFY(ui::musicAction(mainWindow)->isChecked());
        QCOMPARE(f->player->commands, (QList<MidiCommand>{MidiCommand::Pause, MidiCommand::Play}));

        f->messages.answer({MessageAnswer::No});
        QTest::keyClick(mainWindow, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(f->messages.shown.size(), 1);
        QCOMPARE(f->messages.shown.first().title, QStringLiteral("Wyjście"));
        QVERIFY(!f->program().ended());
    }

    void disabledWindowTakesNoInput() {
        startWith(ProgramFixture::database({{"A", "a"}, {"B", "b"}}));
        mainWindow->setEnabled(false); // as while a dialog is open
        f->player->commands.clear();
        QTest::keyClick(mainWindow, Qt::Key_Q, Qt::ControlModifier);
        QTest::keyClick(mainWindow, Qt::Key_M, Qt::ControlModifier);
        mainWindow->close();
        pressTimes(ui::nextButton(mainWindow), 1);
        QTest::mouseMove(ui::nextButton(mainWindow), ui::nextButton(mainWindow)->rect().center());
        QVERIFY(f->messages.shown.isEmpty());
        QVERIFY(mainWindow->isVisible());
        QVERIFY(ui::musicAction(mainWindow)->isChecked());
        QVERIFY(f->player->commands.isEmpty());
        QCOMPARE(ui::list(mainWindow)->chosenRow(), -1);
        QCOMPARE(shownPicture(ui::nextButton(mainWindow)),
                 shownPicture(mainWindow->arrowPictures().next));
        QVERIFY(!f->program().ended());
    }

    // The headword list shows whole rows: the one at its bottom edge looks as it does a row
    // higher up, a headword of 200 characters brings no horizontal scroll bar, and the list
    // keeps its place, within a row of its height. An entry added above the rows shown leaves
    // them where they are.
    void theListShowsWholeRowsAndStaysPut() {
        QList<QPair<QString, QString>> entries;
        for (int i = 0; i < 40; ++i) {
            entries.append({QStringLiteral("Góra %1").arg(i, 2, 10, QLatin1Char('0')),
                            QStringLiteral("Szczyt.")});
        }
        const QString longest = QStringLiteral("Żuraw ") + QString(194, QLatin1Char('w'));
        entries.append({longest, QStringLiteral("Ptak.")});
        startWith(ProgramFixture::database(entries));
        QListView* list = ui::list(mainWindow)->listBox();
        QCOMPARE(ui::list(mainWindow)->rowText(ui::list(mainWindow)->rowCount() - 1), longest);

        const QRect place = ui::list(mainWindow)->geometry();
        QCOMPARE(place, QRect(24, 72, 273, 380));
        const int row = rowRect(list, 0).height();
        const int listBottom = list->geometry().bottom() + 1;
        QVERIFY2(listBottom <= place.height() && place.height() - listBottom < row,
                 qPrintable(QString::number(listBottom)));
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        QCOMPARE(list->viewport()->height() % row, 0);

        const int last = lastShownRow(list);
        const QImage atTheEdge = rowPixels(list, last);
        list->verticalScrollBar()->setValue(1);
        QCOMPARE(lastShownRow(list), last + 1);
        QCOMPARE(rowPixels(list, last), atTheEdge);

        list->verticalScrollBar()->setValue(10);
        const QString first = ui::list(mainWindow)->rowText(list->indexAt(QPoint(1, 1)).row());
        const QImage before = list->viewport()->grab().toImage();
        QVERIFY(f->program()
                    .model()
                    .addEntry(QStringLiteral("Babia Góra"), QStringLiteral("Szczyt."), QString())
                    .ok());
        QCOMPARE(ui::list(mainWindow)->rowCount(), 42);
        QCoreApplication::processEvents();
        QCOMPARE(ui::list(mainWindow)->rowText(list->indexAt(QPoint(1, 1)).row()), first);
        QVERIFY(list->viewport()->grab().toImage() == before);
    }

    void musicRepeatsAtTheEnd() {
        startWith({});
        RecordingMidiPlayer* player = f->player;
        player->commands.clear();
        player->currentPosition = 10;
        ui::tick(ui::musicTimer(mainWindow));
        QVERIFY(player->commands.isEmpty());
        player->currentPosition = player->pieceLength;
        ui::musicAction(mainWindow)->trigger(); // paused: the tick does not look at the mark
        player->commands.clear();
        ui::tick(ui::musicTimer(mainWindow));
        QCOMPARE(player->commands, (QList<MidiCommand>{MidiCommand::Rewind, MidiCommand::Play}));
        QCOMPARE(ui::musicTimer(mainWindow)->interval(), 2000);
        QVERIFY(ui::musicTimer(mainWindow)->isActive());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
