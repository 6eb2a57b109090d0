// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// Reading in the main window: looking up a word of the description, the history of the
// entries shown (Wstecz, Dalej) and the size of the text.
#include "main_window/MainWindow.h"
#include "model/EntryDatabase.h"
#include "search/SearchDialog.h"
#include "support/Controls.h"
#include "support/EditingHelpers.h"
#include "support/ProgramFixture.h"
#include "toolkit/SimpleComboBox.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QWheelEvent>

using toolkit::MessageAnswer;

namespace {

const QList<QPair<QString, QString>> Entries = {
    {"Kraków", "Miasto nad Wisłą, dawna stolica Polski."},
    {"Polska", "Kraj w Europie; Kraków leży w Polsce."},
    {"Polski", "Język polski."},
    {"Wisła", "Rzeka."},
    {"Gdańsk", "Miasto nad Motławą."},
    {"gdański", "Przymiotnik od Gdańska."},
};

} // namespace

class TestMainWindowReading : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFixture> f;
    main_window::MainWindow* mainWindow = nullptr;

    void startWith(const QList<QPair<QString, QString>>& entries, bool dictionary,
                   const QString& folder = {}) {
        if (dictionary && model::WordForms::builtWithHunspell()) {
            QVERIFY2(QFile::exists(ProgramFixture::SystemDictionaries + "/pl_PL.dic"),
                     "hunspell-pl is not installed (scripts/setup installs it)");
        }
        mainWindow = nullptr;
        f.reset();
        f = std::make_unique<ProgramFixture>(
            ProgramFixture::database(entries, {"Anna Kowal"}), folder,
            dictionary ? QStringList{ProgramFixture::SystemDictionaries} : QStringList{});
        QVERIFY(f->start());
        mainWindow = &f->mainWindow();
        activate(mainWindow);
    }

    static void activate(QWidget* window) {
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    QString chosen() const {
        const int row = ui::list(mainWindow)->chosenRow();
        return row < 0 ? QString() : ui::list(mainWindow)->rowText(row);
    }

    void choose(const QString& headword) {
        QListView* list = ui::list(mainWindow)->listBox();
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            if (list->model()->index(row, 0).data().toString() == headword) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualRect(list->model()->index(row, 0)).center());
                QCOMPARE(chosen(), headword);
                return;
            }
        }
        QFAIL(qPrintable("no row " + headword));
    }

    // Where the word's second letter is drawn in the description box.
    QPoint placeOf(const QString& word) const {
        QPlainTextEdit* text = ui::descriptionBox(mainWindow);
        const qsizetype at = text->toPlainText().indexOf(word);
        if (at < 0) {
            return {};
        }
        QTextCursor cursor(text->document());
        cursor.setPosition(int(at) + 1);
        return text->cursorRect(cursor).center();
    }

    void doubleClick(const QString& word) {
        const QPoint place = placeOf(word);
        QVERIFY2(!place.isNull(), qPrintable(word));
        QTest::mouseDClick(ui::descriptionBox(mainWindow)->viewport(), Qt::LeftButton, {}, place);
    }

    void enterIn(const QString& word) {
        QPlainTextEdit* text = ui::descriptionBox(mainWindow);
        const qsizetype at = text->toPlainText().indexOf(word);
        QVERIFY2(at >= 0, qPrintable(word));
        text->setFocus();
        QTextCursor cursor = text->textCursor();
        cursor.setPosition(int(at + word.size() / 2));
        text->setTextCursor(cursor);
        QTest::keyClick(text, Qt::Key_Return);
    }

    void back() { QTest::keyClick(mainWindow, Qt::Key_Left, Qt::AltModifier); }
    void forward() { QTest::keyClick(mainWindow, Qt::Key_Right, Qt::AltModifier); }

private slots:
    void cleanup() {
        mainWindow = nullptr;
        f.reset();
    }

    // A word of the description chooses the entry it names: its headword itself, else the
    // first in the list's order whose headword is one of its dictionary forms; no such entry
    // opens the search with the word typed.
    void lookingUpAWord_data() {
        QTest::addColumn<bool>("dictionary");
        QTest::addColumn<bool>("keyboard");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("found"); // empty: the search opens
        const struct {
            const char* name;
            const char* shown;
            const char* word;
            const char* withForms;
            const char* withoutForms;
        } rows[] = {
            {"a form of a headword", "Kraków", "Wisłą", "Wisła", ""},
            {"the headword before a form's", "Kraków", "Polski", "Polski", "Polski"},
            {"letter case aside", "Polska", "Kraków", "Kraków", "Kraków"},
            {"the first form in the list's order", "gdański", "Gdańska", "Gdańsk", ""},
            {"a form, another headword alike", "Polska", "Polsce", "Polska", ""},
            {"no headword", "Kraków", "Miasto", "", ""},
        };
        // A build without Hunspell looks up as without the dictionary.
        const bool forms = model::WordForms::builtWithHunspell();
        for (const auto& row : rows) {
            for (const bool keyboard : {false, true}) {
                const char* how = keyboard ? "Enter" : "double click";
                QTest::addRow("%s, %s, with the dictionary", row.name, how)
                    << true << keyboard << row.shown << row.word
                    << (forms ? row.withForms : row.withoutForms);
                QTest::addRow("%s, %s, without it", row.name, how)
                    << false << keyboard << row.shown << row.word << row.withoutForms;
            }
        }
    }
    void lookingUpAWord() {
        QFETCH(bool, dictionary);
        QFETCH(bool, keyboard);
        QFETCH(QString, shown);
        QFETCH(QString, word);
        QFETCH(QString, found);
        startWith(Entries, dictionary);
        choose(shown);
        const QString before = ui::descriptionBox(mainWindow)->toPlainText();
        if (keyboard) {
            enterIn(word);
        } else {
            doubleClick(word);
        }
        QPlainTextEdit* text = ui::descriptionBox(mainWindow);
        QVERIFY(text->isReadOnly());
        QVERIFY(!text->textCursor().hasSelection());
        search::SearchDialog& search = f->program().searchDialog();
        if (found.isEmpty()) {
            QVERIFY(search.isVisible());
            QCOMPARE(ui::queryField(search)->text(), word);
            QCOMPARE(chosen(), shown);
            QCOMPARE(text->toPlainText(), before);
            QTest::keyClick(ui::queryField(search), Qt::Key_Escape);
            QVERIFY(!search.isVisible());
        } else {
            QVERIFY(!search.isVisible());
            QCOMPARE(chosen(), found);
            const auto entry = f->program().model().entryNamed(found);
            QVERIFY(entry);
            QCOMPARE(text->toPlainText(), entry->description);
        }
    }

    // Between words, Enter looks nothing up and a double click nothing either.
    void nothingToLookUpBetweenWords() {
        startWith(Entries, true);
        choose(QStringLiteral("Kraków"));
        QPlainTextEdit* text = ui::descriptionBox(mainWindow);
        text->setFocus();
        QTextCursor cursor = text->textCursor();
        cursor.setPosition(int(text->toPlainText().indexOf(QStringLiteral(", ")) + 1));
        text->setTextCursor(cursor);
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(chosen(), QStringLiteral("Kraków"));
        QVERIFY(!f->program().searchDialog().isVisible());
        // Past the end of the text.
        QTest::mouseDClick(text->viewport(), Qt::LeftButton, {},
                           QPoint(text->viewport()->width() - 5, text->viewport()->height() - 5));
        QCOMPARE(chosen(), QStringLiteral("Kraków"));
        QVERIFY(!f->program().searchDialog().isVisible());
    }

    // Wstecz and Dalej step through the entries shown however each was chosen, skip those
    // deleted meanwhile, here or by another copy, and are off at the ends.
    void theHistory() {
        startWith({{"Buk", "Drzewo liściaste."},
                   {"Dąb", "Drzewo; zob. Klon."},
                   {"Jodła", "Drzewo iglaste z szyszkami."},
                   {"Klon", "Drzewo, z którego soku robi się syrop."},
                   {"Lipa", "Drzewo miododajne."}},
                  false);
        QVERIFY(!ui::backAction(mainWindow)->isEnabled());
        QVERIFY(!ui::forwardAction(mainWindow)->isEnabled());
        choose(QStringLiteral("Buk"));                                 // the list
        QTest::mouseClick(ui::nextButton(mainWindow), Qt::LeftButton); // an arrow
        QCOMPARE(chosen(), QStringLiteral("Dąb"));
        QVERIFY(ui::backAction(mainWindow)->isEnabled());
        QVERIFY(!ui::forwardAction(mainWindow)->isEnabled());
        doubleClick(QStringLiteral("Klon")); // a look-up
        QCOMPARE(chosen(), QStringLiteral("Klon"));
        // The search.
        QTest::keyClick(mainWindow, Qt::Key_F, Qt::ControlModifier);
        search::SearchDialog& search = f->program().searchDialog();
        activate(&search);
        QTest::keyClicks(ui::queryField(search), QStringLiteral("szyszk"));
        QTest::keyClick(ui::queryField(search), Qt::Key_Return);
        QCOMPARE(chosen(), QStringLiteral("Jodła"));
        activate(mainWindow);

        const QStringList steps = {"Klon", "Dąb", "Buk"};
        for (const QString& expected : steps) {
            back();
            QCOMPARE(chosen(), expected);
        }
        QVERIFY(!ui::backAction(mainWindow)->isEnabled());
        back(); // at the start nothing happens
        QCOMPARE(chosen(), QStringLiteral("Buk"));
        forward();
        forward();
        QCOMPARE(chosen(), QStringLiteral("Klon"));
        QCOMPARE(ui::descriptionBox(mainWindow)->toPlainText(),
                 QStringLiteral("Drzewo, z którego soku robi się syrop."));
        forward();
        QCOMPARE(chosen(), QStringLiteral("Jodła"));
        QVERIFY(!ui::forwardAction(mainWindow)->isEnabled());

        // Klon deleted by another copy, Dąb here: going back skips them both.
        model::EntryDatabase other(f->path("."));
        QVERIFY(other.load().ok());
        QVERIFY(other.deleteEntry(QStringLiteral("Klon")).ok());
        QVERIFY(f->program().model().refresh().ok());
        choose(QStringLiteral("Dąb"));
        f->messages.answer({MessageAnswer::Yes});
        QTest::keyClick(mainWindow, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(listItems(*mainWindow), (QStringList{"Buk", "Jodła", "Lipa"}));
        back();
        QCOMPARE(chosen(), QStringLiteral("Jodła"));
        back();
        QCOMPARE(chosen(), QStringLiteral("Buk"));
        QVERIFY(!ui::backAction(mainWindow)->isEnabled());
        // The undo brings Dąb back and shows it: it is the history's newest entry, and a new
        // choice drops what was ahead of the entry it follows.
        QTest::keyClick(mainWindow, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(chosen(), QStringLiteral("Dąb"));
        QVERIFY(!ui::forwardAction(mainWindow)->isEnabled());
        back();
        QCOMPARE(chosen(), QStringLiteral("Buk"));
        // The mouse's own buttons.
        QTest::mouseClick(ui::descriptionBox(mainWindow)->viewport(), Qt::ForwardButton);
        QCOMPARE(chosen(), QStringLiteral("Dąb"));
        QTest::mouseClick(ui::list(mainWindow)->listBox()->viewport(), Qt::BackButton);
        QCOMPARE(chosen(), QStringLiteral("Buk"));
    }

    // The text's size changes by the keys between its limits, the controls keeping their
    // places, and is used again at the next start.
    void theTextSize() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        startWith(Entries, false, folder.path());
        QPlainTextEdit* text = ui::descriptionBox(mainWindow);
        const QRect textPlace = text->geometry();
        const QRect listPlace = ui::list(mainWindow)->geometry();
        const qreal designed = text->font().pointSizeF();
        QCOMPARE(mainWindow->textSize(), 100);

        const struct {
            Qt::Key key;
            int times;
            int size;
        } steps[] = {
            {Qt::Key_Plus, 2, 120},
            {Qt::Key_Minus, 1, 110},
            {Qt::Key_0, 1, 100},
            {Qt::Key_Minus, 10, main_window::MainWindow::MinTextSize},
            {Qt::Key_Plus, 30, main_window::MainWindow::MaxTextSize},
            {Qt::Key_Equal, 1, main_window::MainWindow::MaxTextSize},
            {Qt::Key_Minus, 5, 150},
        };
        for (const auto& step : steps) {
            for (int i = 0; i < step.times; ++i) {
                QTest::keyClick(mainWindow, step.key, Qt::ControlModifier);
            }
            QCOMPARE(mainWindow->textSize(), step.size);
            QCOMPARE(text->font().pointSizeF(), designed * step.size / 100);
            QCOMPARE(ui::list(mainWindow)->listBox()->font().pointSizeF(),
                     designed * step.size / 100);
            QCOMPARE(ui::largerTextAction(mainWindow)->isEnabled(),
                     step.size < main_window::MainWindow::MaxTextSize);
            QCOMPARE(ui::smallerTextAction(mainWindow)->isEnabled(),
                     step.size > main_window::MainWindow::MinTextSize);
            QCOMPARE(text->geometry(), textPlace);
            QCOMPARE(ui::list(mainWindow)->geometry(), listPlace);
        }

        // The next start, from the same folder (a portable copy keeps it there).
        startWith(Entries, false, folder.path());
        QCOMPARE(mainWindow->textSize(), 150);
        QCOMPARE(ui::descriptionBox(mainWindow)->font().pointSizeF(), designed * 1.5);
        QSettings kept(folder.filePath(QStringLiteral("korvalen.ini")), QSettings::IniFormat);
        QCOMPARE(kept.value(QStringLiteral("widok/rozmiarTekstu")).toInt(), 150);
    }

    // Ctrl and the wheel change the size a step a notch (120), however the wheel sends it: a
    // touchpad's or a fine wheel's small parts add up, and a wheel without Ctrl scrolls.
    void theWheelChangesTheSizeANotchAStep() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        startWith(Entries, false, folder.path());
        QWidget* viewport = ui::descriptionBox(mainWindow)->viewport();
        const auto turn = [&](int delta, Qt::KeyboardModifiers modifiers) {
            const QPointF at(10, 10);
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta),
                              Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        };
        for (int i = 0; i < 3; ++i) {
            turn(40, Qt::ControlModifier);
        }
        QCOMPARE(mainWindow->textSize(), 110);
        turn(-60, Qt::ControlModifier);
        QCOMPARE(mainWindow->textSize(), 110);
        turn(-60, Qt::ControlModifier);
        QCOMPARE(mainWindow->textSize(), 100);
        turn(240, Qt::ControlModifier);
        QCOMPARE(mainWindow->textSize(), 120);
        turn(120, Qt::NoModifier);
        QCOMPARE(mainWindow->textSize(), 120);
    }

    // What the settings hold is used within the limits; what is no size is the size designed.
    void aKeptSizeIsChecked_data() {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("size");
        QTest::newRow("too large") << "900" << main_window::MainWindow::MaxTextSize;
        QTest::newRow("too small") << "5" << main_window::MainWindow::MinTextSize;
        QTest::newRow("no number") << "duży" << 100;
    }
    void aKeptSizeIsChecked() {
        QFETCH(QString, kept);
        QFETCH(int, size);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        {
            QSettings settings(folder.filePath(QStringLiteral("korvalen.ini")),
                               QSettings::IniFormat);
            settings.setValue(QStringLiteral("widok/rozmiarTekstu"), kept);
        }
        startWith(Entries, false, folder.path());
        QCOMPARE(mainWindow->textSize(), size);
    }
};

QTEST_MAIN(TestMainWindowReading)
#include "tst_mainwindow_reading.moc"
