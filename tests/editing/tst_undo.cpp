// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/ImportDialog.h"
#include "editing/NoweHaslo.h"
#include "editing/PoprawHaslo.h"
#include "main_window/SzukajWOpisach.h"
#include "main_window/Zor.h"
#include "model/EntryDatabase.h"
#include "support/Controls.h"
#include "support/DatabaseFiles.h"
#include "support/EditingHelpers.h"
#include "support/ProgramFixture.h"
#include "toolkit/FileListBox.h"
#include "toolkit/LabelButton.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/SimpleComboBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using toolkit::MessageAnswer;
using toolkit::MessageIcon;

namespace {

// add() gives the first of these names unless told otherwise, so an ordinary add brings no unknown
// author.
const QStringList Authors{"Anna Kowal", "Jan Zając"};
// In the database's order; the list shows them as Buk, Dąb, Mewa, Żubr.
const QList<QPair<QString, QString>> Sample{
    {"Żubr", "Ssak."}, {"Dąb", "Drzewo."}, {"Buk", "Też drzewo."}, {"Mewa", "Ptak."}};
// Sample in the "headword=description" form that entriesOnDisk() returns, in slot order. This is
// the state a complete undo must bring back, so it has to be kept in step with Sample.
const QStringList SampleOnDisk{"Żubr=Ssak.", "Dąb=Drzewo.", "Buk=Też drzewo.", "Mewa=Ptak."};

} // namespace

// Makes changes through the main window's commands, takes them back with Ctrl+Z, and compares the
// disk, the list and the undo item's caption after each stage. A test begins with start(); add(),
// remove(), correct() and import() then carry a command through to its end and leave the main
// window ready for the next key. The helpers share f and zor, and cleanup() drops both after each
// test or data row, so the undo history starts empty every time.
class TestUndo : public QObject {
    Q_OBJECT

private:
    // Owns the program; zor points at its main window and is valid no longer than this.
    std::unique_ptr<ProgramFixture> f;
    Zor* zor = nullptr;

    QString folder() const { return f->path(QStringLiteral(".")); }

    void start() {
        f = std::make_unique<ProgramFixture>(ProgramFixture::database(Sample, Authors));
        QVERIFY(f->start());
        zor = &f->zor();
        activate(zor);
    }

    // Qt delivers window shortcuts to the active window. The helpers that open a dialog therefore
    // call this for the main window after it closes, or the next command key could miss it.
    static void activate(QWidget* window) {
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    // Makes the headword the current item, which the delete and correct commands act on. A
    // headword missing from the list gives row -1 and fails here.
    void choose(const QString& headword) {
        const int row = int(listItems(*zor).indexOf(headword));
        QVERIFY(row >= 0);
        QVERIFY(ui::List(zor)->setListIndex(row));
    }

    // Each command as the user gives it: by its key on the main window.
    void add(const QString& headword, const QString& description,
             const QString& author = QStringLiteral("Anna Kowal")) {
        QTest::keyClick(zor, Qt::Key_N, Qt::ControlModifier);
        NoweHaslo& dialog = f->program().noweHaslo();
        QVERIFY(dialog.isVisible());
        // Unlike correct(), this inserts without selecting first, so it relies on the headword
        // field of a new entry being empty.
        ui::Text(dialog)->insert(headword);
        ui::Opis(dialog)->setPlainText(description);
        ui::Autorzy(dialog)->setText(author);
        QTest::mouseClick(ui::lblOK(dialog), Qt::LeftButton);
        // A closed dialog is taken as the sign that the entry was accepted; what reached the disk
        // is left to the calling test.
        QVERIFY(!dialog.isVisible());
        activate(zor);
    }

    void remove(const QString& headword) {
        choose(headword);
        // Deleting asks first, and the question comes up inside the key click, so the Yes must
        // already be waiting. That box stays in messages.shown, which a test counting messages has
        // to allow for.
        f->messages.answer({MessageAnswer::Yes});
        QTest::keyClick(zor, Qt::Key_D, Qt::ControlModifier);
        QVERIFY(!f->program().model().contains(headword));
    }

    // Passing the same headword twice changes just the description. The author field is left as
    // the dialog opened it.
    void correct(const QString& headword, const QString& newHeadword, const QString& description) {
        choose(headword);
        QTest::keyClick(zor, Qt::Key_E, Qt::ControlModifier);
        PoprawHaslo& dialog = f->program().poprawHaslo();
        QVERIFY(dialog.isVisible());
        // Selects the old headword so that insert() replaces it and does not add to it.
        ui::Text(dialog)->selectAll();
        ui::Text(dialog)->insert(newHeadword);
        ui::Opis(dialog)->setPlainText(description);
        QTest::mouseClick(ui::lblOK(dialog), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        activate(zor);
    }

    // The file must already be in the list the dialog shows, so a test writes it to the fixture's
    // folder before calling this.
    void import(const QString& fileName) {
        QTest::keyClick(zor, Qt::Key_P, Qt::ControlModifier);
        ImportDialog& dialog = f->program().importDialog();
        QVERIFY(dialog.isVisible());
        QVERIFY(ui::File(dialog)->selectFile(fileName));
        QTest::mouseClick(ui::Label2(dialog), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        activate(zor);
    }

    // Checks nothing itself, because some tests expect the undo to be refused or to do nothing.
    void undo() { QTest::keyClick(zor, Qt::Key_Z, Qt::ControlModifier); }

    QString caption() const { return ui::mnuCofnij(zor)->text(); }

    // With no step left the caption falls back to the bare command, naming no headword or file,
    // and the item is disabled.
    void expectNothingToUndo() {
        QCOMPARE(caption(), QStringLiteral("&Cofnij"));
        QVERIFY(!ui::mnuCofnij(zor)->isEnabled());
    }

    void expectChosen(const QString& headword, const QString& description) {
        const int current = ui::List(zor)->ListIndex();
        QVERIFY(current >= 0);
        QCOMPARE(ui::List(zor)->List(current), headword);
        QCOMPARE(ui::Text(zor)->toPlainText(), description);
    }

private slots:
    void cleanup() {
        zor = nullptr;
        f.reset();
    }

    void anAddIsUndone() {
        start();
        expectNothingToUndo();
        // "Ewa Nowak" is not among Authors, so the add changes two things, the entries and the
        // author list, and a single undo has to take back both.
        add(QStringLiteral("Klon"), QStringLiteral("Drzewo."), QStringLiteral("Ewa Nowak"));
        QCOMPARE(caption(), QStringLiteral("&Cofnij dodanie „Klon”"));
        QVERIFY(ui::mnuCofnij(zor)->isEnabled());
        QCOMPARE(entriesOnDisk(folder()), (SampleOnDisk + QStringList{"Klon=Drzewo."}));
        undo();
        QVERIFY(f->messages.shown.isEmpty());
        QCOMPARE(entriesOnDisk(folder()), SampleOnDisk);
        QCOMPARE(authorsOnDisk(folder()), Authors);
        QCOMPARE(listItems(*zor), (QStringList{"Buk", "Dąb", "Mewa", "Żubr"}));
        QCOMPARE(ui::LblHasel(zor)->text(), QStringLiteral("haseł:  4"));
        expectNothingToUndo();
        // With nothing left to undo the key does nothing.
        const QByteArray file = f->databaseBytes();
        undo();
        QVERIFY(f->messages.shown.isEmpty());
        QCOMPARE(f->databaseBytes(), file);
    }

    // "Dąb" is taken from the middle on purpose: an undo that merely appended the entry would put
    // it last and not back in the second slot.
    void aDeletionIsUndoneIntoItsSlot() {
        start();
        remove(QStringLiteral("Dąb"));
        QCOMPARE(caption(), QStringLiteral("&Cofnij usunięcie „Dąb”"));
        QCOMPARE(entriesOnDisk(folder()),
                 (QStringList{"Żubr=Ssak.", "Buk=Też drzewo.", "Mewa=Ptak."}));
        // Empties the description box, so the check after the undo proves that the undo filled it
        // and not that old text was still there.
        ui::Text(zor)->clear();
        undo();
        QCOMPARE(entriesOnDisk(folder()), SampleOnDisk);
        QCOMPARE(listItems(*zor), (QStringList{"Buk", "Dąb", "Mewa", "Żubr"}));
        expectChosen(QStringLiteral("Dąb"), QStringLiteral("Drzewo."));
        QCOMPARE(ui::LblHasel(zor)->text(), QStringLiteral("haseł:  4"));
        expectNothingToUndo();
    }

    void aCorrectionIsUndone() {
        start();
        // Headword and description change together. The caption names the new headword, the one
        // the user now sees in the list, while the undo has to restore both old values in the same
        // slot.
        correct(QStringLiteral("Dąb"), QStringLiteral("Łoś"), QStringLiteral("Ssak leśny."));
        QCOMPARE(caption(), QStringLiteral("&Cofnij poprawienie „Łoś”"));
        QCOMPARE(entriesOnDisk(folder()),
                 (QStringList{"Żubr=Ssak.", "Łoś=Ssak leśny.", "Buk=Też drzewo.", "Mewa=Ptak."}));
        undo();
        QCOMPARE(entriesOnDisk(folder()), SampleOnDisk);
        QCOMPARE(listItems(*zor), (QStringList{"Buk", "Dąb", "Mewa", "Żubr"}));
        expectChosen(QStringLiteral("Dąb"), QStringLiteral("Drzewo."));
        expectNothingToUndo();
    }

    void anImportIsUndone() {
        start();
        // The file brings one author and two entries. They count as a single step: the caption
        // names the file, and one undo removes all three.
        writeDatabaseFile(f->path("inne.kvx"),
                          {"Piotr Lis", "", "Wisła", "Rzeka.", "", "Odra", "Też rzeka.", ""});
        import(QStringLiteral("inne.kvx"));
        QCOMPARE(caption(), QStringLiteral("&Cofnij wczytanie pliku „inne.kvx”"));
        QCOMPARE(entriesOnDisk(folder()),
                 (SampleOnDisk + QStringList{"Wisła=Rzeka.", "Odra=Też rzeka."}));
        QCOMPARE(authorsOnDisk(folder()), (Authors + QStringList{"Piotr Lis"}));
        undo();
        QVERIFY(f->messages.shown.isEmpty());
        QCOMPARE(entriesOnDisk(folder()), SampleOnDisk);
        QCOMPARE(authorsOnDisk(folder()), Authors);
        QCOMPARE(listItems(*zor), (QStringList{"Buk", "Dąb", "Mewa", "Żubr"}));
        QCOMPARE(ui::LblHasel(zor)->text(), QStringLiteral("haseł:  4"));
        expectNothingToUndo();
    }

    // Each undo takes the last change not yet undone, and the caption names the next one.
    void threeChangesAreUndoneLastFirst() {
        // Three different kinds of change are stacked, so the undo must handle a mixed history.
        start();
        add(QStringLiteral("Klon"), QStringLiteral("Drzewo."));
        remove(QStringLiteral("Buk"));
        correct(QStringLiteral("Mewa"), QStringLiteral("Mewa"), QStringLiteral("Ptak morski."));
        // The expected states are built in the order of the changes: five entries after the add,
        // four after the deletion, then one altered description. The undos below walk through them
        // backwards.
        const QStringList added = SampleOnDisk + QStringList{"Klon=Drzewo."};
        const QStringList removed{"Żubr=Ssak.", "Dąb=Drzewo.", "Mewa=Ptak.", "Klon=Drzewo."};
        QStringList corrected = removed;
        // Index 2 is "Mewa", because the deletion of "Buk" moved it up by one place.
        corrected[2] = QStringLiteral("Mewa=Ptak morski.");
        QCOMPARE(entriesOnDisk(folder()), corrected);

        QCOMPARE(caption(), QStringLiteral("&Cofnij poprawienie „Mewa”"));
        undo();
        QCOMPARE(entriesOnDisk(folder()), removed);
        expectChosen(QStringLiteral("Mewa"), QStringLiteral("Ptak."));
        QCOMPARE(caption(), QStringLiteral("&Cofnij usunięcie „Buk”"));
        undo();
        QCOMPARE(entriesOnDisk(folder()), added);
        // The restored entry becomes the current item, although "Mewa" was current before this
        // undo.
        expectChosen(QStringLiteral("Buk"), QStringLiteral("Też drzewo."));
        QCOMPARE(caption(), QStringLiteral("&Cofnij dodanie „Klon”"));
        undo();
        QCOMPARE(entriesOnDisk(folder()), SampleOnDisk);
        expectNothingToUndo();
        QVERIFY(f->messages.shown.size() == 1); // only the deletion's question
    }

    void anotherCopysChangeRefusesTheUndo() {
        start();
        add(QStringLiteral("Klon"), QStringLiteral("Drzewo."));
        model::EntryDatabase other(folder());
        QVERIFY(other.load().ok());
        const auto theirs = other.entryNamed(QStringLiteral("Klon"));
        QVERIFY(theirs);
        // The headword stays and only the description changes, so finding "Klon" in the database
        // is not enough to allow the undo; its content must be compared too. Removing it would
        // lose the other copy's text.
        QVERIFY(other
                    .correctEntry(*theirs, QStringLiteral("Klon"),
                                  QStringLiteral("Drzewo ozdobne."), QString())
                    .ok());
        undo();
        QCOMPARE(f->messages.shown.size(), 1);
        const auto& box = f->messages.shown.first();
        QCOMPARE(box.title, QStringLiteral("Cofnij"));
        QCOMPARE(box.icon, MessageIcon::Error);
        QCOMPARE(box.text, QStringLiteral("Nie można cofnąć tej zmiany: hasło „Klon” zmieniła w "
                                          "tym czasie inna kopia programu. Nic nie zostało "
                                          "zmienione."));
        // The refusal belongs to the main window, where the key was pressed.
        QCOMPARE(f->messages.parents.first(), static_cast<QWidget*>(zor));
        QCOMPARE(entriesOnDisk(folder()), (SampleOnDisk + QStringList{"Klon=Drzewo ozdobne."}));
        // The main list shows what the disk holds, and that change can never be undone now.
        QCOMPARE(listItems(*zor), (QStringList{"Buk", "Dąb", "Klon", "Mewa", "Żubr"}));
        expectNothingToUndo();
    }

    // The caption shows the headword as it is: an & is no access key, a long one is cut.
    void theCaptionShowsTheHeadword_data() {
        QTest::addColumn<QString>("headword");
        QTest::addColumn<QString>("caption");
        // In a Qt menu text a single & marks the access key and && shows one &. The first & is the
        // command's own, so the one in "Rock & Roll" has to be doubled.
        QTest::newRow("ampersand") << "Rock & Roll"
                                   << "&Cofnij dodanie „Rock && Roll”";
        QTest::newRow("Polish letters") << "Źdźbło"
                                        << "&Cofnij dodanie „Źdźbło”";
        // The limit is 40 characters: this headword has exactly that many and is shown whole.
        QTest::newRow("forty characters fit")
            << QString(40, QLatin1Char('x')) << "&Cofnij dodanie „" + QString(40, 'x') + "”";
        // With 41 characters, 39 are kept and the … takes the last place, so the shown text is
        // again 40 long.
        QTest::newRow("a longer one is cut")
            << QString(41, QLatin1Char('x'))
            << "&Cofnij dodanie „" + QString(39, 'x') + QChar(0x2026) + "”";
    }

    void theCaptionShowsTheHeadword() {
        QFETCH(QString, headword);
        QFETCH(QString, caption);
        start();
        add(headword, QStringLiteral("Opis."));
        // The fetched value hides the method of the same name, hence this->.
        QCOMPARE(this->caption(), caption);
    }

    // Ctrl+Z and Ctrl+E are also keys of the list's edit field; there they still give the
    // menu's commands, as Ctrl+F does.
    void theMenuKeysWorkInTheListField_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z);
        QTest::newRow("Ctrl+E") << int(Qt::Key_E);
        QTest::newRow("Ctrl+F") << int(Qt::Key_F);
    }

    void theMenuKeysWorkInTheListField() {
        QFETCH(int, key);
        start();
        // Prepares for the three keys at once: the deletion gives Ctrl+Z something to undo, and
        // "Buk" as the current item gives Ctrl+E something to correct.
        remove(QStringLiteral("Dąb"));
        choose(QStringLiteral("Buk"));
        ui::List(zor)->editField()->setFocus();
        // Confirms that the keys really go to the edit field; sent to the main window they would
        // prove nothing about it.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ui::List(zor)->editField()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::ControlModifier);
        switch (key) {
        case Qt::Key_Z:
            // The field's own undo could not change the disk, so the return of "Dąb" there shows
            // that the menu's command ran.
            QCOMPARE(entriesOnDisk(folder()), SampleOnDisk);
            expectChosen(QStringLiteral("Dąb"), QStringLiteral("Drzewo."));
            break;
        case Qt::Key_E: {
            PoprawHaslo& dialog = f->program().poprawHaslo();
            QVERIFY(dialog.isVisible());
            QCOMPARE(ui::Text(dialog)->text(), QStringLiteral("Buk"));
            break;
        }
        case Qt::Key_F:
            QVERIFY(f->program().szukaj().isVisible());
            break;
        }
    }

    // With nothing to undo, Ctrl+Z in the list's field is the field's own undo.
    void withNothingToUndoCtrlZIsTheFieldsOwn() {
        start();
        ui::List(zor)->editField()->setFocus();
        // Typing gives the field a step of its own, while the program has made no change that
        // could be undone.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Bu"));
        QCOMPARE(ui::List(zor)->text(), QStringLiteral("Bu"));
        const QByteArray file = f->databaseBytes();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        // Only a difference is required, not a certain text, because how much one undo takes back
        // is the field's own affair. The unchanged bytes and the absence of messages show that the
        // program's command stayed out of it.
        QVERIFY(ui::List(zor)->text() != QStringLiteral("Bu"));
        QCOMPARE(f->databaseBytes(), file);
        QVERIFY(f->messages.shown.isEmpty());
    }

    // The hit chosen in the search becomes the main list's current item, its description shown.
    void theSearchChoosesTheHitInTheList() {
        start();
        QTest::keyClick(zor, Qt::Key_F, Qt::ControlModifier);
        SzukajWOpisach& dialog = f->program().szukaj();
        QVERIFY(dialog.isVisible());
        activate(&dialog);
        // Typed in small letters and without Polish marks, this still has to find "Też drzewo.".
        // The other description with that word, "Drzewo.", lacks the first part, so "Buk" is the
        // only hit in Sample.
        QTest::keyClicks(ui::Szukaj(dialog), QStringLiteral("tez drz"));
        QTest::keyClick(ui::Szukaj(dialog), Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QVERIFY(zor->isEnabled());
        expectChosen(QStringLiteral("Buk"), QStringLiteral("Też drzewo."));
    }
};

// Supplies main() and a QApplication for the tests; the .moc include below it is required by the
// Q_OBJECT class defined in this .cpp file.
QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
