// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/CorrectEntryDialog.h"
#include "main_window/MainWindow.h"
#include "model/EntryDatabase.h"
#include "support/Controls.h"
#include "support/EditingHelpers.h"
#include "support/ProgramFixture.h"
#include "toolkit/LabelButton.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/SimpleComboBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using toolkit::MessageAnswer;
using toolkit::MessageButtons;
using toolkit::MessageIcon;

namespace {

const QStringList Authors{"Anna Kowal", "Jan Zając"};
// In the database's order; the list shows them as Buk, Dąb, Mewa, Żubr.
const QList<QPair<QString, QString>> Sample{
    {"Żubr", "Ssak."}, {"Dąb", "Drzewo."}, {"Buk", "Też drzewo."}, {"Mewa", "Ptak."}};

} // namespace

class TestCorrectEntryDialog : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFixture> f;
    main_window::MainWindow* mainWindow = nullptr;
    editing::CorrectEntryDialog* dialog = nullptr;

    QString folder() const { return f->path(QStringLiteral(".")); }

    void start() {
        f = std::make_unique<ProgramFixture>(ProgramFixture::database(Sample, Authors));
        QVERIFY(f->start());
        mainWindow = &f->mainWindow();
        QApplication::setActiveWindow(mainWindow);
        QVERIFY(QTest::qWaitForWindowActive(mainWindow));
    }

    // Chooses the headword in the main list and asks for its correction with Ctrl+E.
    void openFor(const QString& headword) {
        const int row = int(listItems(*mainWindow).indexOf(headword));
        QVERIFY(row >= 0);
        QVERIFY(ui::list(mainWindow)->chooseRow(row));
        QTest::keyClick(mainWindow, Qt::Key_E, Qt::ControlModifier);
        dialog = &f->program().correctEntryDialog();
        QVERIFY(dialog->isVisible());
        QVERIFY(!mainWindow->isEnabled());
        QApplication::setActiveWindow(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
    }

    void fill(const QString& headword, const QString& description, const QString& author) {
        ui::headwordField(dialog)->selectAll();
        ui::headwordField(dialog)->insert(headword);
        ui::descriptionBox(dialog)->setPlainText(description);
        ui::authorBox(dialog)->setText(author);
    }

    void clickOk() { QTest::mouseClick(ui::okButton(dialog), Qt::LeftButton); }

    void expectClosed() {
        QVERIFY(!dialog->isVisible());
        QVERIFY(mainWindow->isEnabled());
        QVERIFY(mainWindow->isVisible());
    }

    void expectStillOpenWith(const QString& headword, const QString& description) {
        QVERIFY(dialog->isVisible());
        QVERIFY(!mainWindow->isEnabled());
        QCOMPARE(ui::headwordField(dialog)->text(), headword);
        QCOMPARE(ui::descriptionBox(dialog)->toPlainText(), description);
    }

    // The main list's current item and the description it shows.
    void expectChosen(const QString& headword, const QString& description) {
        const int current = ui::list(mainWindow)->chosenRow();
        QVERIFY(current >= 0);
        QCOMPARE(ui::list(mainWindow)->rowText(current), headword);
        QCOMPARE(ui::descriptionBox(mainWindow)->toPlainText(), description);
    }

private slots:
    void cleanup() {
        dialog = nullptr;
        mainWindow = nullptr;
        f.reset();
    }

    void opensWithTheEntryAndTheCursorAtTheEndOfTheDescription() {
        start();
        openFor(QStringLiteral("Dąb"));
        QCOMPARE(ui::headwordField(dialog)->text(), QStringLiteral("Dąb"));
        QCOMPARE(ui::descriptionBox(dialog)->toPlainText(), QStringLiteral("Drzewo."));
        QVERIFY(ui::authorBox(dialog)->text().isEmpty());
        QCOMPARE(ui::headwordCaption(dialog)->text(), QStringLiteral("Popraw hasło:"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ui::descriptionBox(dialog)));
        QVERIFY(ui::descriptionBox(dialog)->textCursor().atEnd());
        // What is typed goes after the description.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" Dopisek."));
        QCOMPARE(ui::descriptionBox(dialog)->toPlainText(), QStringLiteral("Drzewo. Dopisek."));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        expectClosed();
        QCOMPARE(entriesOnDisk(folder()), (QStringList{"Żubr=Ssak.", "Dąb=Drzewo. Dopisek.",
                                                       "Buk=Też drzewo.", "Mewa=Ptak."}));
        expectChosen(QStringLiteral("Dąb"), QStringLiteral("Drzewo. Dopisek."));
    }

    // A second opening shows the entry as it is now, not what was typed the time before.
    void reopeningShowsTheEntryAgain() {
        start();
        openFor(QStringLiteral("Dąb"));
        fill(QStringLiteral("Klon"), QStringLiteral("Inne."), QStringLiteral("Ewa Nowak"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        expectClosed();
        openFor(QStringLiteral("Mewa"));
        QCOMPARE(ui::headwordField(dialog)->text(), QStringLiteral("Mewa"));
        QCOMPARE(ui::descriptionBox(dialog)->toPlainText(), QStringLiteral("Ptak."));
        QVERIFY(ui::authorBox(dialog)->text().isEmpty());
    }

    void escCancelsAndChangesNothing() {
        start();
        openFor(QStringLiteral("Dąb"));
        const QByteArray file = f->databaseBytes();
        fill(QStringLiteral("Klon"), QStringLiteral("Inne."), QStringLiteral("Ewa Nowak"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        expectClosed();
        QCOMPARE(f->databaseBytes(), file);
        QCOMPARE(listItems(*mainWindow), (QStringList{"Buk", "Dąb", "Mewa", "Żubr"}));
        expectChosen(QStringLiteral("Dąb"), QStringLiteral("Drzewo."));
        QVERIFY(f->messages.shown.isEmpty());
        QCOMPARE(ui::undoAction(mainWindow)->isEnabled(), false);
    }

    void corrections_data() {
        QTest::addColumn<QString>("headword");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("author");
        // Empty when saved; else the refusal's text (its beginning, with a trailing "…").
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("list");    // the main list after it
        QTest::addColumn<QStringList>("entries"); // on the disk, in slot order
        QTest::addColumn<QStringList>("authors"); // on the disk

        const QStringList untouched{"Żubr=Ssak.", "Dąb=Drzewo.", "Buk=Też drzewo.", "Mewa=Ptak."};
        const QStringList sorted{"Buk", "Dąb", "Mewa", "Żubr"};
        QTest::newRow("description only: the slot and the place stay")
            << "Dąb"
            << "Drzewo liściaste."
            << ""
            << "" << sorted
            << QStringList{"Żubr=Ssak.", "Dąb=Drzewo liściaste.", "Buk=Też drzewo.", "Mewa=Ptak."}
            << Authors;
        // Ł sorts after M in code order, between L and M in Polish.
        QTest::newRow("a new headword takes its Polish place")
            << "Łoś"
            << "Ssak."
            << ""
            << "" << QStringList{"Buk", "Łoś", "Mewa", "Żubr"}
            << QStringList{"Żubr=Ssak.", "Łoś=Ssak.", "Buk=Też drzewo.", "Mewa=Ptak."} << Authors;
        QTest::newRow("another entry's headword in other letter case")
            << "bUK"
            << "Drzewo."
            << ""
            << "Podane hasło już istnieje!" << sorted << untouched << Authors;
        QTest::newRow("the same headword in other letter case")
            << "DĄB"
            << "Drzewo."
            << ""
            << "" << QStringList{"Buk", "DĄB", "Mewa", "Żubr"}
            << QStringList{"Żubr=Ssak.", "DĄB=Drzewo.", "Buk=Też drzewo.", "Mewa=Ptak."} << Authors;
        QTest::newRow("a new author joins the authors")
            << "Dąb"
            << "Drzewo."
            << "Ewa Nowak"
            << "" << sorted << untouched << (Authors + QStringList{"Ewa Nowak"});
        QTest::newRow("a known author is not added again")
            << "Dąb"
            << "Drzewo liściaste."
            << "Jan Zając"
            << "" << sorted
            << QStringList{"Żubr=Ssak.", "Dąb=Drzewo liściaste.", "Buk=Też drzewo.", "Mewa=Ptak."}
            << Authors;
        QTest::newRow("a character the file cannot carry")
            << "Dąb" << QStringLiteral("Drzewo \u4e2d.") << "" << QStringLiteral("Pole „Opis”:…")
            << sorted << untouched << Authors;
        QTest::newRow("the headword field is named as this dialog captions it")
            << QStringLiteral("D\u4e2db") << "Drzewo."
            << "" << QStringLiteral("Pole „Hasło”:…") << sorted << untouched << Authors;
    }

    void corrections() {
        QFETCH(QString, headword);
        QFETCH(QString, description);
        QFETCH(QString, author);
        QFETCH(QString, refusal);
        QFETCH(QStringList, list);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, authors);
        start();
        openFor(QStringLiteral("Dąb"));
        const QByteArray file = f->databaseBytes();
        fill(headword, description, author);
        clickOk();
        if (refusal.isEmpty()) {
            QVERIFY(f->messages.shown.isEmpty());
            expectClosed();
            expectChosen(headword, description);
            QVERIFY(ui::undoAction(mainWindow)->isEnabled());
        } else {
            QCOMPARE(f->messages.shown.size(), 1);
            const auto& box = f->messages.shown.first();
            QCOMPARE(box.title, QStringLiteral("Popraw hasło"));
            QCOMPARE(box.icon, MessageIcon::Error);
            QCOMPARE(box.buttons, MessageButtons::Ok);
            if (refusal.endsWith(QChar(0x2026))) {
                QVERIFY2(box.text.startsWith(refusal.chopped(1)), qPrintable(box.text));
            } else {
                QCOMPARE(box.text, refusal);
            }
            expectStillOpenWith(headword, description);
            QCOMPARE(ui::authorBox(dialog)->text(), author);
            QCOMPARE(f->databaseBytes(), file);
        }
        QCOMPARE(listItems(*mainWindow), list);
        QCOMPARE(entriesOnDisk(folder()), entries);
        QCOMPARE(authorsOnDisk(folder()), authors);
        QCOMPARE(ui::entryCount(mainWindow)->text(), QStringLiteral("haseł:  4"));
    }

    // A correction pasted in decomposed form is stored composed and shown so in the list.
    void aDecomposedCorrectionIsTakenComposed() {
        start();
        openFor(QStringLiteral("Buk"));
        fill(QStringLiteral("Bo\u0301r"), QStringLiteral("Las\u0301 iglasty."), QString());
        clickOk();
        QVERIFY(f->messages.shown.isEmpty());
        expectClosed();
        expectChosen(QStringLiteral("Bór"), QStringLiteral("Laś iglasty."));
        QCOMPARE(entriesOnDisk(folder()),
                 (QStringList{"Żubr=Ssak.", "Dąb=Drzewo.", "Bór=Laś iglasty.", "Mewa=Ptak."}));
    }

    // Control characters in a headword, brought in by a file made elsewhere, that a correction
    // of the entry before moves to where the scrambling turns them into a line end: the save is
    // refused, naming the headword's field and the characters by their codes.
    void aSaveSplitByAHeadwordNamesTheHeadword() {
        const auto tables = [](const QString& pair, bool corrected) {
            store::EntryTables t;
            const bool filled = t.appendAuthor(QStringLiteral("Ewa Kos")) &&
                                t.appendEntry(QStringLiteral("Pierwsze"),
                                              corrected ? QStringLiteral("Opis poprawiony.")
                                                        : QStringLiteral("Opis.")) &&
                                t.appendEntry(QStringLiteral("Dru") + pair + QStringLiteral("gie"),
                                              QStringLiteral("Opis."));
            Q_ASSERT(filled);
            return t;
        };
        const std::optional<QString> pair = controlCharactersSplitBy(tables);
        QVERIFY(pair);
        f = std::make_unique<ProgramFixture>();
        QVERIFY(writeTables(folder(), tables(*pair, false)));
        QVERIFY(f->start());
        mainWindow = &f->mainWindow();
        QApplication::setActiveWindow(mainWindow);
        QVERIFY(QTest::qWaitForWindowActive(mainWindow));
        const QByteArray file = f->databaseBytes();
        openFor(QStringLiteral("Pierwsze"));
        fill(QStringLiteral("Pierwsze"), QStringLiteral("Opis poprawiony."), QString());
        clickOk();

        QCOMPARE(f->messages.shown.size(), 1);
        const auto& box = f->messages.shown.first();
        QCOMPARE(box.title, QStringLiteral("Popraw hasło"));
        const auto code = [](QChar c) {
            return QStringLiteral("U+%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0')).toUpper();
        };
        const QString expected =
            QStringLiteral("Nie można zapisać bazy haseł: pole „Hasło” hasła „Dru[%1][%2]gie” "
                           "zawiera niewidoczny znak sterujący %1 na pozycji 4,")
                .arg(code(pair->at(0)), code(pair->at(1)));
        QVERIFY2(box.text.startsWith(expected), qPrintable(box.text));
        for (const QChar c : box.text) {
            QVERIFY2(c.isPrint(), qPrintable(box.text));
        }
        expectStillOpenWith(QStringLiteral("Pierwsze"), QStringLiteral("Opis poprawiony."));
        QCOMPARE(f->databaseBytes(), file);
    }

    void nothingChosenIsRefused() {
        start();
        const QByteArray file = f->databaseBytes();
        QCOMPARE(ui::list(mainWindow)->chosenRow(), -1);
        QTest::keyClick(mainWindow, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(f->messages.shown.size(), 1);
        const auto& box = f->messages.shown.first();
        QCOMPARE(box.title, QStringLiteral("Popraw hasło"));
        QCOMPARE(box.text, QStringLiteral("Nie wybrano hasła do poprawienia!"));
        QCOMPARE(box.icon, MessageIcon::Error);
        QCOMPARE(box.buttons, MessageButtons::Ok);
        QCOMPARE(f->messages.parents.first(), static_cast<QWidget*>(mainWindow));
        QVERIFY(!f->program().correctEntryDialog().isVisible());
        QVERIFY(mainWindow->isEnabled());
        QCOMPARE(f->databaseBytes(), file);
    }

    // Another copy removes the entry while the dialog is open: nothing is saved, and what was
    // typed waits in the dialog.
    void deletedByAnotherCopyIsRefused() {
        start();
        openFor(QStringLiteral("Dąb"));
        model::EntryDatabase other(folder());
        QVERIFY(other.load().ok());
        QVERIFY(other.deleteEntry(QStringLiteral("Dąb")).ok());
        fill(QStringLiteral("Dąb"), QStringLiteral("Drzewo liściaste."), QString());
        clickOk();
        QCOMPARE(f->messages.shown.size(), 1);
        const auto& box = f->messages.shown.first();
        QCOMPARE(box.title, QStringLiteral("Popraw hasło"));
        QCOMPARE(box.icon, MessageIcon::Error);
        QCOMPARE(box.text, QStringLiteral("Tego hasła nie ma już w bazie: w tym czasie usunęła je "
                                          "albo zmieniła inna kopia programu. Nic nie zostało "
                                          "zapisane; poprawiony tekst jest wciąż w okienku."));
        expectStillOpenWith(QStringLiteral("Dąb"), QStringLiteral("Drzewo liściaste."));
        QCOMPARE(entriesOnDisk(folder()),
                 (QStringList{"Żubr=Ssak.", "Buk=Też drzewo.", "Mewa=Ptak."}));
        // Anuluj then leaves the database as the other copy left it.
        QTest::mouseClick(ui::cancelButton(dialog), Qt::LeftButton);
        expectClosed();
        QCOMPARE(entriesOnDisk(folder()),
                 (QStringList{"Żubr=Ssak.", "Buk=Też drzewo.", "Mewa=Ptak."}));
        QCOMPARE(listItems(*mainWindow), (QStringList{"Buk", "Mewa", "Żubr"}));
    }

    // Both descriptions are in the question whole, however long. Tak saves mine; Nie leaves
    // theirs on the disk and mine in the form, where a second OK saves it without asking again
    // and Anuluj gives it up.
    void changedByAnotherCopyAsks_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("then");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("kept");
        QTest::newRow("Tak: mine") << int(MessageAnswer::Yes) << "" << 0 << "mine";
        QTest::newRow("Nie, then Anuluj: theirs")
            << int(MessageAnswer::No) << "Anuluj" << 0 << "theirs";
        QTest::newRow("Nie, then OK: mine") << int(MessageAnswer::No) << "OK" << 0 << "mine";
        QTest::newRow("Nie with long texts, then Anuluj")
            << int(MessageAnswer::No) << "Anuluj" << 32000 << "theirs";
    }

    void changedByAnotherCopyAsks() {
        QFETCH(int, answer);
        QFETCH(QString, then);
        QFETCH(int, length);
        QFETCH(QString, kept);
        const QString theirs = QStringLiteral("Ich poprawka.") + QString(length, QLatin1Char('i'));
        const QString mine = QStringLiteral("Moja poprawka.") + QString(length, QLatin1Char('m'));
        start();
        openFor(QStringLiteral("Dąb"));
        model::EntryDatabase other(folder());
        QVERIFY(other.load().ok());
        QVERIFY(other
                    .correctEntry(*other.entryNamed(QStringLiteral("Dąb")), QStringLiteral("Dąb"),
                                  theirs, QString())
                    .ok());
        fill(QStringLiteral("Dąb"), mine, QString());
        f->messages.answer({MessageAnswer(answer)});
        clickOk();
        QCOMPARE(f->messages.shown.size(), 1);
        const auto& box = f->messages.shown.first();
        QCOMPARE(box.title, QStringLiteral("Popraw hasło"));
        QCOMPARE(box.icon, MessageIcon::Question);
        QCOMPARE(box.buttons, MessageButtons::YesNo);
        QVERIFY2(box.text.startsWith(QStringLiteral("Hasło „Dąb” zostało w tym czasie zmienione "
                                                    "w innej kopii programu. Zapisać")),
                 qPrintable(box.text));
        QVERIFY(!box.text.contains(QStringLiteral("Ich poprawka")));
        QCOMPARE(box.quoted,
                 (QList<toolkit::QuotedText>{{"Opis zapisany przez tamtą kopię:", theirs},
                                             {"Twoja poprawka:", mine}}));
        if (answer == int(MessageAnswer::No)) {
            expectStillOpenWith(QStringLiteral("Dąb"), mine);
            QCOMPARE(entriesOnDisk(folder())[1], "Dąb=" + theirs);
            QTest::mouseClick(then == QLatin1String("OK") ? ui::okButton(dialog)
                                                          : ui::cancelButton(dialog),
                              Qt::LeftButton);
            QCOMPARE(f->messages.shown.size(), 1); // no second question
        }
        expectClosed();
        const QString saved = kept == QLatin1String("mine") ? mine : theirs;
        QCOMPARE(entriesOnDisk(folder()),
                 (QStringList{"Żubr=Ssak.", "Dąb=" + saved, "Buk=Też drzewo.", "Mewa=Ptak."}));
        QCOMPARE(f->program().model().descriptionOf(QStringLiteral("Dąb")), std::optional(saved));
        if (kept == QLatin1String("mine")) {
            expectChosen(QStringLiteral("Dąb"), saved);
        }
    }

    // The other copy's text, shown in the question, names its invisible characters by their
    // code: a program other than this one left a control character in the description.
    void anotherCopysTextIsShownWithItsInvisibleCharactersByCode() {
        start();
        openFor(QStringLiteral("Dąb"));
        store::EntryTables theirs = tablesOnDisk(folder());
        const int slot = theirs.findHeadword(QStringLiteral("Dąb"));
        QVERIFY(slot != 0);
        theirs.descriptions[slot] = QStringLiteral("Ich\u0007poprawka.");
        QVERIFY(writeTables(folder(), theirs));
        fill(QStringLiteral("Dąb"), QStringLiteral("Moja poprawka."), QString());
        f->messages.answer({MessageAnswer::No});
        clickOk();
        QCOMPARE(f->messages.shown.size(), 1);
        QVERIFY(!f->messages.shown.first().quoted.isEmpty());
        const QString text = f->messages.shown.first().quoted.first().text;
        QCOMPARE(text, QStringLiteral("Ich[U+0007]poprawka."));
        QCOMPARE(f->program().model().descriptionOf(QStringLiteral("Dąb")),
                 std::optional(QStringLiteral("Ich\u0007poprawka.")));
    }
};

QTEST_MAIN(TestCorrectEntryDialog)
#include "tst_correctentrydialog.moc"
