// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/CorrectEntryDialog.h"
#include "editing/ImportDialog.h"
#include "editing/NewEntryDialog.h"
#include "main_window/MainWindow.h"
#include "model/EntryDatabase.h"
#include "model/Messages.h"
#include "search/SearchDialog.h"
#include "support/Controls.h"
#include "support/DatabaseFiles.h"
#include "support/EditingHelpers.h"
#include "support/ProgramFixture.h"
#include "toolkit/FileListBox.h"
#include "toolkit/LabelButton.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/Outline.h"
#include "toolkit/SimpleComboBox.h"

#include <QApplication>
#include <QLabel>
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

class TestUndo : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFixture> f;
    main_window::MainWindow* mainWindow = nullptr;

    QString folder() const { return f->path(QStringLiteral(".")); }

    void start() {
        f = std::make_unique<ProgramFixture>(ProgramFixture::database(Sample, Authors));
        QVERIFY(f->start());
        mainWindow = &f->mainWindow();
        activate(mainWindow);
    }

    // Qt delivers window shortcuts to the active window. The helpers that open a dialog therefore
    // call this for the main window after it closes, or the next command key could miss it.
    static void activate(QWidget* window) {
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    void choose(const QString& headword) {
        const int row = int(listItems(*mainWindow).indexOf(headword));
        QVERIFY(row >= 0);
        QVERIFY(ui::list(mainWindow)->chooseRow(row));
    }

    // Each command as the user gives it: by its key on the main window.
    void add(const QString& headword, const QString& description,
             const QString& author = QStringLiteral("Anna Kowal")) {
        QTest::keyClick(mainWindow, Qt::Key_N, Qt::ControlModifier);
        editing::NewEntryDialog& dialog = f->program().newEntryDialog();
        QVERIFY(dialog.isVisible());
        ui::headwordField(dialog)->insert(headword);
        ui::descriptionBox(dialog)->setPlainText(description);
        ui::authorBox(dialog)->setText(author);
        QTest::mouseClick(ui::okButton(dialog), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        activate(mainWindow);
    }

    void remove(const QString& headword) {
        choose(headword);
        f->messages.answer({MessageAnswer::Yes});
        QTest::keyClick(mainWindow, Qt::Key_D, Qt::ControlModifier);
        QVERIFY(!f->program().model().contains(headword));
    }

    void correct(const QString& headword, const QString& newHeadword, const QString& description) {
        choose(headword);
        QTest::keyClick(mainWindow, Qt::Key_E, Qt::ControlModifier);
        editing::CorrectEntryDialog& dialog = f->program().correctEntryDialog();
        QVERIFY(dialog.isVisible());
        ui::headwordField(dialog)->selectAll();
        ui::headwordField(dialog)->insert(newHeadword);
        ui::descriptionBox(dialog)->setPlainText(description);
        QTest::mouseClick(ui::okButton(dialog), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        activate(mainWindow);
    }

    void import(const QString& fileName) {
        QTest::keyClick(mainWindow, Qt::Key_P, Qt::ControlModifier);
        editing::ImportDialog& dialog = f->program().importDialog();
        QVERIFY(dialog.isVisible());
        QVERIFY(ui::fileList(dialog)->selectFile(fileName));
        QTest::mouseClick(ui::okButton(dialog), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        activate(mainWindow);
    }

    void undo() { QTest::keyClick(mainWindow, Qt::Key_Z, Qt::ControlModifier); }
    // Ponów by either of its keys.
    void redo(const QString& key = QStringLiteral("Ctrl+Shift+Z")) {
        if (key == QLatin1String("Ctrl+Y")) {
            QTest::keyClick(mainWindow, Qt::Key_Y, Qt::ControlModifier);
        } else {
            QTest::keyClick(mainWindow, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        }
    }

    QString caption() const { return ui::undoAction(mainWindow)->text(); }
    QString redoCaption() const { return ui::redoAction(mainWindow)->text(); }
    QString said() const { return ui::takenBackLine(mainWindow)->toolTip(); }

    // Another copy of the program on the same folder, which has read the database.
    std::unique_ptr<model::EntryDatabase> otherCopy() {
        auto other = std::make_unique<model::EntryDatabase>(folder());
        if (!other->load().ok()) {
            qWarning("the other copy could not read the database");
        }
        return other;
    }

    void expectNothingToUndo() {
        QCOMPARE(caption(), QStringLiteral("&Cofnij"));
        QVERIFY(!ui::undoAction(mainWindow)->isEnabled());
    }

    void expectChosen(const QString& headword, const QString& description) {
        const int current = ui::list(mainWindow)->chosenRow();
        QVERIFY(current >= 0);
        QCOMPARE(ui::list(mainWindow)->rowText(current), headword);
        QCOMPARE(ui::descriptionBox(mainWindow)->toPlainText(), description);
    }

private slots:
    void cleanup() {
        mainWindow = nullptr;
        f.reset();
    }

    void anAddIsUndone() {
        start();
        expectNothingToUndo();
        add(QStringLiteral("Klon"), QStringLiteral("Drzewo."), QStringLiteral("Ewa Nowak"));
        QCOMPARE(caption(), QStringLiteral("&Cofnij dodanie „Klon”"));
        QVERIFY(ui::undoAction(mainWindow)->isEnabled());
        QCOMPARE(entriesOnDisk(folder()), (SampleOnDisk + QStringList{"Klon=Drzewo."}));
        undo();
        QVERIFY(f->messages.shown.isEmpty());
        QCOMPARE(entriesOnDisk(folder()), SampleOnDisk);
        QCOMPARE(authorsOnDisk(folder()), Authors);
        QCOMPARE(listItems(*mainWindow), (QStringList{"Buk", "Dąb", "Mewa", "Żubr"}));
        QCOMPARE(ui::entryCount(mainWindow)->text(), QStringLiteral("haseł:  4"));
        expectNothingToUndo();
        // With nothing left to undo the key does nothing.
        const QByteArray file = f->databaseBytes();
        undo();
        QVERIFY(f->messages.shown.isEmpty());
        QCOMPARE(f->databaseBytes(), file);
    }

    void aDeletionIsUndoneIntoItsSlot() {
        start();
        remove(QStringLiteral("Dąb"));
        QCOMPARE(caption(), QStringLiteral("&Cofnij usunięcie „Dąb”"));
        QCOMPARE(entriesOnDisk(folder()),
                 (QStringList{"Żubr=Ssak.", "Buk=Też drzewo.", "Mewa=Ptak."}));
        ui::descriptionBox(mainWindow)->clear();
        undo();
        QCOMPARE(entriesOnDisk(folder()), SampleOnDisk);
        QCOMPARE(listItems(*mainWindow), (QStringList{"Buk", "Dąb", "Mewa", "Żubr"}));
        expectChosen(QStringLiteral("Dąb"), QStringLiteral("Drzewo."));
        QCOMPARE(ui::entryCount(mainWindow)->text(), QStringLiteral("haseł:  4"));
        expectNothingToUndo();
    }

    void aCorrectionIsUndone() {
        start();
        correct(QStringLiteral("Dąb"), QStringLiteral("Łoś"), QStringLiteral("Ssak leśny."));
        QCOMPARE(caption(), QStringLiteral("&Cofnij poprawienie „Łoś”"));
        QCOMPARE(entriesOnDisk(folder()),
                 (QStringList{"Żubr=Ssak.", "Łoś=Ssak leśny.", "Buk=Też drzewo.", "Mewa=Ptak."}));
        undo();
        QCOMPARE(entriesOnDisk(folder()), SampleOnDisk);
        QCOMPARE(listItems(*mainWindow), (QStringList{"Buk", "Dąb", "Mewa", "Żubr"}));
        expectChosen(QStringLiteral("Dąb"), QStringLiteral("Drzewo."));
        expectNothingToUndo();
    }

    void anImportIsUndone() {
        start();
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
        QCOMPARE(listItems(*mainWindow), (QStringList{"Buk", "Dąb", "Mewa", "Żubr"}));
        QCOMPARE(ui::entryCount(mainWindow)->text(), QStringLiteral("haseł:  4"));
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
        QCOMPARE(f->messages.parents.first(), static_cast<QWidget*>(mainWindow));
        QCOMPARE(entriesOnDisk(folder()), (SampleOnDisk + QStringList{"Klon=Drzewo ozdobne."}));
        // The main list shows what the disk holds, and that change can never be undone now.
        QCOMPARE(listItems(*mainWindow), (QStringList{"Buk", "Dąb", "Klon", "Mewa", "Żubr"}));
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
        remove(QStringLiteral("Dąb"));
        choose(QStringLiteral("Buk"));
        ui::list(mainWindow)->editField()->setFocus();
        QCOMPARE(QApplication::focusWidget(),
                 static_cast<QWidget*>(ui::list(mainWindow)->editField()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::ControlModifier);
        switch (key) {
        case Qt::Key_Z:
            QCOMPARE(entriesOnDisk(folder()), SampleOnDisk);
            expectChosen(QStringLiteral("Dąb"), QStringLiteral("Drzewo."));
            break;
        case Qt::Key_E: {
            editing::CorrectEntryDialog& dialog = f->program().correctEntryDialog();
            QVERIFY(dialog.isVisible());
            QCOMPARE(ui::headwordField(dialog)->text(), QStringLiteral("Buk"));
            break;
        }
        case Qt::Key_F:
            QVERIFY(f->program().searchDialog().isVisible());
            break;
        }
    }

    // With nothing to undo, Ctrl+Z in the list's field is the field's own undo.
    void withNothingToUndoCtrlZIsTheFieldsOwn() {
        start();
        ui::list(mainWindow)->editField()->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Bu"));
        QCOMPARE(ui::list(mainWindow)->text(), QStringLiteral("Bu"));
        const QByteArray file = f->databaseBytes();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(ui::list(mainWindow)->text() != QStringLiteral("Bu"));
        QCOMPARE(f->databaseBytes(), file);
        QVERIFY(f->messages.shown.isEmpty());
    }

    // Every kind of change undone and made again by Ponów, by either key: the disk, the list
    // and both captions follow, and the line under the description says what was done and how
    // to take it back.
    void everyKindIsRedone_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("name");
        QTest::newRow("add") << "add"
                             << "Ctrl+Shift+Z" << (SampleOnDisk + QStringList{"Klon=Drzewo."})
                             << "dodanie „Klon”";
        QTest::newRow("delete") << "delete"
                                << "Ctrl+Y"
                                << QStringList{"Żubr=Ssak.", "Buk=Też drzewo.", "Mewa=Ptak."}
                                << "usunięcie „Dąb”";
        QTest::newRow("correct") << "correct"
                                 << "Ctrl+Shift+Z"
                                 << QStringList{"Żubr=Ssak.", "Łoś=Ssak leśny.", "Buk=Też drzewo.",
                                                "Mewa=Ptak."}
                                 << "poprawienie „Łoś”";
        QTest::newRow("import") << "import"
                                << "Ctrl+Y" << (SampleOnDisk + QStringList{"Wisła=Rzeka."})
                                << "wczytanie pliku „inne.kvx”";
    }

    void everyKindIsRedone() {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QFETCH(QStringList, after);
        QFETCH(QString, name);
        start();
        QVERIFY(said().isEmpty());
        if (kind == QLatin1String("add")) {
            add(QStringLiteral("Klon"), QStringLiteral("Drzewo."), QStringLiteral("Ewa Nowak"));
        } else if (kind == QLatin1String("delete")) {
            remove(QStringLiteral("Dąb"));
        } else if (kind == QLatin1String("correct")) {
            correct(QStringLiteral("Dąb"), QStringLiteral("Łoś"), QStringLiteral("Ssak leśny."));
        } else {
            writeDatabaseFile(f->path("inne.kvx"), {"Piotr Lis", "", "Wisła", "Rzeka.", ""});
            import(QStringLiteral("inne.kvx"));
        }
        const QStringList authors = authorsOnDisk(folder());
        QCOMPARE(entriesOnDisk(folder()), after);
        QVERIFY(!ui::redoAction(mainWindow)->isEnabled());

        undo();
        QCOMPARE(entriesOnDisk(folder()), SampleOnDisk);
        QCOMPARE(authorsOnDisk(folder()), Authors);
        QCOMPARE(said(), "Cofnięto " + name + ". Przywraca je Ponów (Ctrl+Shift+Z lub Ctrl+Y).");
        QVERIFY(ui::takenBackLine(mainWindow)->isVisible());
        QVERIFY(!ui::takenBackLine(mainWindow)->text().isEmpty());
        QCOMPARE(redoCaption(), QString("Ponó&w " + name));
        QVERIFY(ui::redoAction(mainWindow)->isEnabled());
        expectNothingToUndo();

        redo(key);
        QCOMPARE(entriesOnDisk(folder()), after);
        QCOMPARE(authorsOnDisk(folder()), authors);
        QStringList shown = after;
        for (QString& entry : shown) {
            entry = entry.section(QLatin1Char('='), 0, 0);
        }
        QStringList listed = listItems(*mainWindow);
        std::sort(shown.begin(), shown.end());
        std::sort(listed.begin(), listed.end());
        QCOMPARE(listed, shown);
        QCOMPARE(ui::entryCount(mainWindow)->text(), model::entryCountText(int(after.size())));
        QCOMPARE(said(), "Ponowiono " + name + ". Cofa je Cofnij (Ctrl+Z).");
        QCOMPARE(caption(), QString("&Cofnij " + name));
        QCOMPARE(redoCaption(), QStringLiteral("Ponó&w"));
        QVERIFY(!ui::redoAction(mainWindow)->isEnabled());
        QVERIFY(f->messages.shown.size() <= 1); // a deletion's question, nothing else

        // And undone once more, as the first time.
        undo();
        QCOMPARE(entriesOnDisk(folder()), SampleOnDisk);
        QCOMPARE(authorsOnDisk(folder()), Authors);
    }

    // A new change forgets what was undone; so does a change that another copy's change
    // makes impossible, which is said.
    void aNewChangeClearsRedo() {
        start();
        add(QStringLiteral("Klon"), QStringLiteral("Drzewo."));
        undo();
        QVERIFY(ui::redoAction(mainWindow)->isEnabled());
        add(QStringLiteral("Jodła"), QStringLiteral("Drzewo iglaste."));
        QVERIFY(!ui::redoAction(mainWindow)->isEnabled());
        QVERIFY(said().isEmpty()); // the line goes with the next change
        const QByteArray file = f->databaseBytes();
        redo();
        QCOMPARE(f->databaseBytes(), file);
        QVERIFY(f->messages.shown.isEmpty());
    }

    // A redo refused now for a reason that may go: No keeps it next, Yes puts it aside.
    void aRefusedRedoCanBePutAside() {
        start();
        add(QStringLiteral("Klon"), QStringLiteral("Drzewo."));
        undo();
        QVERIFY(otherCopy()->addEntry(QStringLiteral("KLON"), QStringLiteral("Od b."), {}).ok());
        const QString refusal = QStringLiteral(
            "Nie można ponowić tej zmiany: hasło „Klon” jest już w bazie, bo w tym czasie dodała "
            "je inna kopia programu. Nic nie zostało zmienione.\n\nOdłożyć tę zmianę?");
        f->messages.answer({MessageAnswer::No});
        redo(QStringLiteral("Ctrl+Y"));
        QCOMPARE(f->messages.shown.size(), 1);
        QCOMPARE(f->messages.shown.last().title, QStringLiteral("Ponów"));
        QCOMPARE(f->messages.shown.last().icon, MessageIcon::Question);
        QVERIFY2(f->messages.shown.last().text.startsWith(refusal),
                 qPrintable(f->messages.shown.last().text));
        QCOMPARE(redoCaption(), QStringLiteral("Ponó&w dodanie „Klon”"));
        f->messages.answer({MessageAnswer::Yes});
        redo(QStringLiteral("Ctrl+Y"));
        QCOMPARE(f->messages.shown.size(), 2);
        QVERIFY(!ui::redoAction(mainWindow)->isEnabled());
        QCOMPARE(entriesOnDisk(folder()), (SampleOnDisk + QStringList{"KLON=Od b."}));
    }

    // An undo refused now for a reason that may go (its headword taken again) no longer
    // traps the ones before it: Yes puts it aside and the one before is next; No keeps it.
    void aRefusedUndoCanBePutAside_data() {
        QTest::addColumn<bool>("putAside");
        QTest::newRow("put aside") << true;
        QTest::newRow("kept") << false;
    }

    void aRefusedUndoCanBePutAside() {
        QFETCH(bool, putAside);
        start();
        remove(QStringLiteral("Dąb"));
        remove(QStringLiteral("Buk"));
        QVERIFY(otherCopy()->addEntry(QStringLiteral("buk"), QStringLiteral("Od b."), {}).ok());
        f->messages.shown.clear();
        f->messages.answer({putAside ? MessageAnswer::Yes : MessageAnswer::No});
        undo();
        QCOMPARE(f->messages.shown.size(), 1);
        const auto& box = f->messages.shown.first();
        QCOMPARE(box.title, QStringLiteral("Cofnij"));
        QCOMPARE(box.buttons, toolkit::MessageButtons::YesNo);
        QCOMPARE(box.text, QStringLiteral("Nie można cofnąć tej zmiany: hasło „Buk” jest już w "
                                          "bazie, bo w tym czasie dodała je inna kopia "
                                          "programu. Nic nie zostało zmienione.\n\nOdłożyć tę "
                                          "zmianę? Tak: następne Cofnij cofnie zmianę sprzed "
                                          "niej, a tej nie będzie można już cofnąć. Nie: Cofnij "
                                          "spróbuje jej znowu."));
        const QStringList left{"Żubr=Ssak.", "Mewa=Ptak.", "buk=Od b."};
        QCOMPARE(entriesOnDisk(folder()), left);
        QCOMPARE(caption(), putAside ? QStringLiteral("&Cofnij usunięcie „Dąb”")
                                     : QStringLiteral("&Cofnij usunięcie „Buk”"));
        if (putAside) {
            undo();
            QCOMPARE(entriesOnDisk(folder()),
                     (QStringList{"Żubr=Ssak.", "Dąb=Drzewo.", "Mewa=Ptak.", "buk=Od b."}));
            expectChosen(QStringLiteral("Dąb"), QStringLiteral("Drzewo."));
            expectNothingToUndo();
        }
    }

    // What an undo leaves in place it names, and why: an author that entries saved since may
    // be by, the entries of an import that another copy changed.
    void aPartialUndoSaysWhatItLeft_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("authors");
        QTest::addColumn<QString>("message");
        QTest::newRow("an author used since")
            << "add" << (SampleOnDisk + QStringList{"Jodła=Od b."})
            << (Authors + QStringList{"Ewa Nowak"})
            << "Zmiana została cofnięta, ale nie cała. Na liście autorów zostali: „Ewa Nowak”, bo "
               "w tym czasie zapisano hasła, które mogą być ich autorstwa.";
        QTest::newRow("an import partly changed since")
            << "import" << (SampleOnDisk + QStringList{"Wisła=Od b."})
            << (Authors + QStringList{"Piotr Lis"})
            << "Zmiana została cofnięta, ale nie cała. Zostały w bazie hasła, które w tym czasie "
               "zmieniła albo usunęła inna kopia programu: „Wisła”. Na liście autorów zostali: "
               "„Piotr Lis”, bo w tym czasie zapisano hasła, które mogą być ich autorstwa.";
    }

    void aPartialUndoSaysWhatItLeft() {
        QFETCH(QString, kind);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, authors);
        QFETCH(QString, message);
        start();
        if (kind == QLatin1String("add")) {
            add(QStringLiteral("Klon"), QStringLiteral("Drzewo."), QStringLiteral("Ewa Nowak"));
            QVERIFY(otherCopy()
                        ->addEntry(QStringLiteral("Jodła"), QStringLiteral("Od b."),
                                   QStringLiteral("Ewa Nowak"))
                        .ok());
        } else {
            writeDatabaseFile(f->path("inne.kvx"),
                              {"Piotr Lis", "", "Wisła", "Rzeka.", "", "Odra", "Też rzeka.", ""});
            import(QStringLiteral("inne.kvx"));
            auto other = otherCopy();
            QVERIFY(other
                        ->correctEntry(*other->entryNamed(QStringLiteral("Wisła")),
                                       QStringLiteral("Wisła"), QStringLiteral("Od b."), {})
                        .ok());
        }
        undo();
        QCOMPARE(entriesOnDisk(folder()), entries);
        QCOMPARE(authorsOnDisk(folder()), authors);
        QCOMPARE(f->messages.shown.size(), 1);
        QCOMPARE(f->messages.shown.first().title, QStringLiteral("Cofnij"));
        QCOMPARE(f->messages.shown.first().text, message);
        QVERIFY(said().startsWith(QStringLiteral("Cofnięto ")));
        // Made again, the change brings back only what its undo took.
        redo();
        QCOMPARE(authorsOnDisk(folder()), authors);
        QCOMPARE(entriesOnDisk(folder()).size(), entries.size() + 1);
    }

    // The line sits in the strip under the description: no other control under it, and the
    // window keeps its size.
    void theLineHidesNothing() {
        start();
        const QSize size = mainWindow->size();
        remove(QStringLiteral("Dąb"));
        undo();
        QLabel* line = ui::takenBackLine(mainWindow);
        QVERIFY(line->isVisible());
        QVERIFY(!line->text().isEmpty());
        QCOMPARE(mainWindow->size(), size);
        QVERIFY(ui::form(mainWindow)->rect().contains(line->geometry()));
        QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) <= line->width());
        for (QWidget* control :
             ui::form(mainWindow)->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (control == line || !control->isVisible() ||
                qobject_cast<toolkit::Outline*>(control)) {
                continue;
            }
            QVERIFY2(!control->geometry().intersects(line->geometry()),
                     qPrintable(control->objectName()));
        }
    }

    // Typing in the list's field is the field's own to undo and redo, by every key; the saved
    // change stays on the disk until the typing is all undone, and then Ctrl+Z is Cofnij.
    void theFieldOwnsItsTyping_data() {
        QTest::addColumn<QString>("redoKey");
        QTest::newRow("Ctrl+Shift+Z") << "Ctrl+Shift+Z";
        QTest::newRow("Ctrl+Y") << "Ctrl+Y";
    }

    void theFieldOwnsItsTyping() {
        QFETCH(QString, redoKey);
        start();
        add(QStringLiteral("Klon"), QStringLiteral("Drzewo."));
        const QStringList added = SampleOnDisk + QStringList{"Klon=Drzewo."};
        QLineEdit* field = ui::list(mainWindow)->editField();
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("Mew"));
        QCOMPARE(field->text(), QStringLiteral("Mew"));
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(field->text() != QStringLiteral("Mew"));
        QCOMPARE(entriesOnDisk(folder()), added);
        QVERIFY(said().isEmpty());
        if (redoKey == QLatin1String("Ctrl+Y")) {
            QTest::keyClick(field, Qt::Key_Y, Qt::ControlModifier);
        } else {
            QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        }
        QCOMPARE(field->text(), QStringLiteral("Mew"));
        QCOMPARE(entriesOnDisk(folder()), added);
        QVERIFY(!ui::redoAction(mainWindow)->isEnabled());
        while (field->isUndoAvailable()) {
            QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        }
        QCOMPARE(entriesOnDisk(folder()), added);
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(entriesOnDisk(folder()), SampleOnDisk);
        QCOMPARE(said(), QStringLiteral("Cofnięto dodanie „Klon”. Przywraca je Ponów "
                                        "(Ctrl+Shift+Z lub Ctrl+Y)."));
        // The field's own redo first, then Ponów.
        while (field->isRedoAvailable()) {
            QTest::keyClick(field, Qt::Key_Y, Qt::ControlModifier);
        }
        QCOMPARE(entriesOnDisk(folder()), SampleOnDisk);
        QTest::keyClick(field, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(entriesOnDisk(folder()), added);
    }

    // The hit chosen in the search becomes the main list's current item, its description shown.
    void theSearchChoosesTheHitInTheList() {
        start();
        QTest::keyClick(mainWindow, Qt::Key_F, Qt::ControlModifier);
        search::SearchDialog& dialog = f->program().searchDialog();
        QVERIFY(dialog.isVisible());
        activate(&dialog);
        QTest::keyClicks(ui::queryField(dialog), QStringLiteral("tez drz"));
        QTest::keyClick(ui::queryField(dialog), Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QVERIFY(mainWindow->isEnabled());
        expectChosen(QStringLiteral("Buk"), QStringLiteral("Też drzewo."));
    }
};

// Supplies main() and a QApplication for the tests; the .moc include below it is required by the
// Q_OBJECT class defined in this .cpp file.
QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
