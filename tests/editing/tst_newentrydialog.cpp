// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/NewEntryDialog.h"
#include "main_window/MainWindow.h"
#include "support/Controls.h"
#include "support/DatabaseFiles.h"
#include "support/EditingHelpers.h"
#include "support/MessageBoxWatcher.h"
#include "support/NeedsRoot.h"
#include "support/ProgramFixture.h"
#include "toolkit/LabelButton.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/SimpleComboBox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

using toolkit::MessageIcon;

namespace {

const QStringList Authors{"Anna Kowal", "Jan Zając"};

} // namespace

class TestNewEntryDialog : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFixture> f;
    main_window::MainWindow* mainWindow = nullptr;
    editing::NewEntryDialog* dialog = nullptr;

    void startWith(const QStringList& plain) {
        f = std::make_unique<ProgramFixture>(plain);
        QVERIFY(f->start());
        mainWindow = &f->mainWindow();
        dialog = &f->program().newEntryDialog();
        ui::newEntryAction(mainWindow)->trigger();
        QVERIFY(!mainWindow->isEnabled());
        QVERIFY(dialog->isVisible());
    }

    void startWithSample() {
        startWith(ProgramFixture::database({{"Żubr", "Ssak."}, {"Dąb", "Drzewo."}}, Authors));
    }

    // Types as the user would: letters the test keyboard knows are typed, others inserted.
    void fill(const QString& headword, const QString& description, const QString& author) {
        ui::headwordField(dialog)->setFocus();
        ui::headwordField(dialog)->insert(headword);
        ui::descriptionBox(dialog)->setFocus();
        const QStringList lines = description.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                QTest::keyClick(ui::descriptionBox(dialog), Qt::Key_Return);
            }
            ui::descriptionBox(dialog)->insertPlainText(lines[i]);
        }
        ui::authorBox(dialog)->editField()->setFocus();
        ui::authorBox(dialog)->editField()->insert(author);
    }

    void clickOk() { QTest::mouseClick(ui::okButton(dialog), Qt::LeftButton); }

    void expectClosedAfterSaving() {
        QVERIFY(!dialog->isVisible());
        QVERIFY(mainWindow->isEnabled());
        QVERIFY(mainWindow->isVisible());
        QVERIFY(ui::headwordField(dialog)->text().isEmpty());
        QVERIFY(ui::descriptionBox(dialog)->toPlainText().isEmpty());
        QVERIFY(ui::authorBox(dialog)->text().isEmpty());
    }

private slots:
    void cleanup() {
        dialog = nullptr;
        mainWindow = nullptr;
        f.reset();
    }

    void layoutAndLook() {
        startWithSample();
        QCOMPARE(dialog->size(), QSize(305, 466));
        QCOMPARE(ui::headwordField(dialog)->geometry(), QRect(16, 40, 265, 25));
        QCOMPARE(ui::headwordField(dialog)->maxLength(), 200);
        QCOMPARE(ui::descriptionBox(dialog)->geometry(), QRect(16, 104, 265, 193));
        QCOMPARE(ui::authorBox(dialog)->geometry(), QRect(16, 336, 265, 51));
        QCOMPARE(ui::okButton(dialog)->text(), QStringLiteral("OK"));
        QCOMPARE(ui::cancelButton(dialog)->text(), QStringLiteral("Anuluj"));
        QCOMPARE(ui::headwordCaption(dialog)->text(), QStringLiteral("Nowe hasło:"));
        QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(dialog->windowTitle().isEmpty());
        // The author list offers every known author, sorted, from the start-up load.
        QCOMPARE(ui::authorBox(dialog)->rowCount(), 2);
        QCOMPARE(ui::authorBox(dialog)->rowText(0), QStringLiteral("Anna Kowal"));
        // Focus moves through headword, description and author.
        QApplication::setActiveWindow(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        ui::headwordField(dialog)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ui::descriptionBox(dialog)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(),
                 static_cast<QWidget*>(ui::authorBox(dialog)->editField()));
        // Then the author list, OK, Anuluj, and round again.
        const QList<QWidget*> next{ui::authorBox(dialog)->listBox(), ui::okButton(dialog),
                                   ui::cancelButton(dialog), ui::headwordField(dialog)};
        for (QWidget* expected : next) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
    }

    // Where the keyboard is, and what a key there does to the filled dialog.
    void keys_data() {
        QTest::addColumn<QString>("at"); // Text, Opis, Autorzy, list, lblOK, lblAnuluj
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");    // what the key types, as the keyboard delivers it
        QTest::addColumn<bool>("held");       // a repeat of a key held down
        QTest::addColumn<QString>("outcome"); // saved, cancelled, new line, nothing

        const int none = 0;
        const int ctrl = int(Qt::ControlModifier);
        const int keypad = int(Qt::KeypadModifier);
        const int enter = int(Qt::Key_Return);
        const int keypadEnter = int(Qt::Key_Enter);
        const int esc = int(Qt::Key_Escape);
        const QString cr = QStringLiteral("\r");
        QTest::newRow("Enter in the headword") << "Text" << enter << none << cr << false << "saved";
        QTest::newRow("keypad Enter in the headword")
            << "Text" << keypadEnter << keypad << cr << false << "saved";
        QTest::newRow("Enter in the author")
            << "Autorzy" << enter << none << cr << false << "saved";
        QTest::newRow("Enter in the author list")
            << "list" << enter << none << cr << false << "saved";
        QTest::newRow("Enter in the description")
            << "Opis" << enter << none << cr << false << "new line";
        QTest::newRow("keypad Enter in the description")
            << "Opis" << keypadEnter << keypad << cr << false << "new line";
        QTest::newRow("Ctrl+Enter in the description")
            << "Opis" << enter << ctrl << cr << false << "saved";
        QTest::newRow("Ctrl+keypad Enter in the description")
            << "Opis" << keypadEnter << (ctrl | keypad) << cr << false << "saved";
        QTest::newRow("Ctrl+Enter in the headword")
            << "Text" << enter << ctrl << cr << false << "saved";
        QTest::newRow("Ctrl+Enter on Anuluj")
            << "lblAnuluj" << enter << ctrl << cr << false << "saved";
        QTest::newRow("Enter on OK") << "lblOK" << enter << none << cr << false << "saved";
        QTest::newRow("Space on OK")
            << "lblOK" << int(Qt::Key_Space) << none << " " << false << "saved";
        QTest::newRow("Enter on Anuluj")
            << "lblAnuluj" << enter << none << cr << false << "cancelled";
        QTest::newRow("Space on Anuluj")
            << "lblAnuluj" << int(Qt::Key_Space) << none << " " << false << "cancelled";
        QTest::newRow("Esc in the headword")
            << "Text" << esc << none << "\x1b" << false << "cancelled";
        QTest::newRow("Esc in the description")
            << "Opis" << esc << none << "\x1b" << false << "cancelled";
        QTest::newRow("Esc in the author list")
            << "list" << esc << none << "\x1b" << false << "cancelled";
        QTest::newRow("Esc on OK") << "lblOK" << esc << none << "\x1b" << false << "cancelled";
        QTest::newRow("held Enter in the headword")
            << "Text" << enter << none << cr << true << "nothing";
        QTest::newRow("Alt+P in the headword")
            << "Text" << int(Qt::Key_P) << int(Qt::AltModifier) << "p" << false << "nothing";
        QTest::newRow("Alt+O in the description")
            << "Opis" << int(Qt::Key_O) << int(Qt::AltModifier) << "o" << false << "nothing";
        QTest::newRow("Alt+A in the author")
            << "Autorzy" << int(Qt::Key_A) << int(Qt::AltModifier) << "a" << false << "nothing";
        QTest::newRow("AltGr+A (Ctrl+Alt) types ą")
            << "Autorzy" << int(Qt::Key_A) << int(Qt::ControlModifier | Qt::AltModifier)
            << QStringLiteral("ą") << false << "typed";
    }

    void keys() {
        QFETCH(QString, at);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, held);
        QFETCH(QString, outcome);
        startWithSample();
        QApplication::setActiveWindow(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        fill(QStringLiteral("Wisła"), QStringLiteral("Rzeka"), QStringLiteral("Anna Kowal"));
        const QByteArray file = f->databaseBytes();
        const QMap<QString, QWidget*> places{
            {QStringLiteral("Text"), ui::headwordField(dialog)},
            {QStringLiteral("Opis"), ui::descriptionBox(dialog)},
            {QStringLiteral("Autorzy"), ui::authorBox(dialog)->editField()},
            {QStringLiteral("list"), ui::authorBox(dialog)->listBox()},
            {QStringLiteral("lblOK"), ui::okButton(dialog)},
            {QStringLiteral("lblAnuluj"), ui::cancelButton(dialog)}};
        QWidget* target = places.value(at);
        QVERIFY(target);
        target->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), target);
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text, held);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), text, held);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);

        const auto& tables = tablesOf(f->program().model());
        if (outcome == QLatin1String("saved")) {
            QCOMPARE(tables.entryCount, 3);
            QCOMPARE(tables.headwords[3], QStringLiteral("Wisła"));
            QCOMPARE(tables.descriptions[3], QStringLiteral("Rzeka")); // no line break added
            expectClosedAfterSaving();
            return;
        }
        QCOMPARE(tables.entryCount, 2);
        QCOMPARE(f->databaseBytes(), file);
        if (outcome == QLatin1String("cancelled")) {
            QVERIFY(!dialog->isVisible());
            QVERIFY(mainWindow->isEnabled());
            QVERIFY(ui::headwordField(dialog)->text().isEmpty());
            return;
        }
        QVERIFY(dialog->isVisible());
        QVERIFY(!mainWindow->isEnabled());
        QCOMPARE(ui::headwordField(dialog)->text(), QStringLiteral("Wisła"));
        QCOMPARE(ui::descriptionBox(dialog)->toPlainText(), outcome == QLatin1String("new line")
                                                                ? QStringLiteral("Rzeka\n")
                                                                : QStringLiteral("Rzeka"));
        QCOMPARE(ui::authorBox(dialog)->text(), outcome == QLatin1String("typed")
                                                    ? QStringLiteral("Anna Kowalą")
                                                    : QStringLiteral("Anna Kowal"));
    }

    void addingAnEntry_data() {
        QTest::addColumn<QString>("headword");
        QTest::addColumn<QString>("description"); // "\n" is an Enter press
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "Wisła"
                               << "Rzeka."
                               << "Rzeka.";
        QTest::newRow("leading and trailing spaces kept") << " Żubr "
                                                          << "Inny."
                                                          << "Inny.";
        QTest::newRow("spaces only count as filled") << "   "
                                                     << "  "
                                                     << "  ";
        QTest::newRow("two lines become one, two blanks at the break") << "Odra"
                                                                       << "Rzeka\nw Polsce"
                                                                       << "Rzeka  w Polsce";
        QTest::newRow("Enter at the end") << "Warta"
                                          << "Rzeka\n"
                                          << "Rzeka  ";
        QTest::newRow("only Enter presses") << "Bug"
                                            << "\n\n"
                                            << "    ";
        QTest::newRow("TAB is kept") << "Noteć"
                                     << "a\tb"
                                     << "a\tb";
        QTest::newRow("200 characters") << QString(200, QLatin1Char('x')) << "Długie."
                                        << "Długie.";
    }

    void addingAnEntry() {
        QFETCH(QString, headword);
        QFETCH(QString, description);
        QFETCH(QString, stored);
        startWithSample();
        ui::list(mainWindow)->chooseRow(0);
        const QString shown = ui::descriptionBox(mainWindow)->toPlainText();
        fill(headword, description, QStringLiteral("Anna Kowal"));
        clickOk();

        QVERIFY(f->messages.shown.isEmpty());
        const auto& tables = tablesOf(f->program().model());
        QCOMPARE(tables.entryCount, 3);
        QCOMPARE(tables.headwords[3], headword);
        QCOMPARE(tables.descriptions[3], stored);
        QCOMPARE(tables.authorCount, 2); // a known author is not added again
        QVERIFY(tablesOnDisk(f->path(".")) == tables);
        QVERIFY(!QFile::exists(f->path("hasla.xxx")));
        QVERIFY(listItems(*mainWindow).contains(headword));
        QCOMPARE(listItems(*mainWindow).size(), 3);
        QCOMPARE(ui::entryCount(mainWindow)->text(), QStringLiteral("haseł:  3"));
        QCOMPARE(ui::descriptionBox(mainWindow)->toPlainText(),
                 shown); // the description box is untouched
        QCOMPARE(ui::list(mainWindow)->chosenRow(),
                 listItems(*mainWindow).indexOf(QStringLiteral("Dąb")));
        expectClosedAfterSaving();
    }

    // Texts pasted in decomposed form (a base letter and its combining mark) are kept as the
    // letters they are: composed, stored, and compared with the headwords in use as such.
    void decomposedTextsAreTakenComposed_data() {
        QTest::addColumn<QString>("headword");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("stored"); // "headword=description=author", or the refusal
        QTest::newRow("headword") << QStringLiteral("Gdan\u0301sk") << "Miasto."
                                  << "Anna Kowal" << QStringLiteral("Gdańsk=Miasto.=Anna Kowal");
        QTest::newRow("description")
            << "Wisła" << QStringLiteral("Rzeka z\u0307o\u0301\u0142ta.") << "Anna Kowal"
            << QStringLiteral("Wisła=Rzeka żółta.=Anna Kowal");
        QTest::newRow("new author")
            << "Odra"
            << "Rzeka." << QStringLiteral("Ewa Kon\u0301") << QStringLiteral("Odra=Rzeka.=Ewa Koń");
        QTest::newRow("capital with a mark")
            << QStringLiteral("Z\u0307uraw") << "Ptak."
            << "Anna Kowal" << QStringLiteral("Żuraw=Ptak.=Anna Kowal");
        QTest::newRow("headword in use, decomposed")
            << QStringLiteral("Da\u0328b") << "x"
            << "Anna Kowal" << QStringLiteral("Podane hasło już istnieje!");
        // A mark with no composed letter in the code page stays a refusal, named by its code.
        QTest::newRow("a mark nothing composes with")
            << QStringLiteral("Kot\u0301") << "x"
            << "Anna Kowal"
            << QStringLiteral("Pole „Nowe hasło”: Tekst zawiera niewidoczny znak U+0301 na "
                              "pozycji 4.");
    }

    void decomposedTextsAreTakenComposed() {
        QFETCH(QString, headword);
        QFETCH(QString, description);
        QFETCH(QString, author);
        QFETCH(QString, stored);
        startWithSample();
        fill(headword, description, author);
        clickOk();
        const auto& tables = tablesOf(f->program().model());
        if (!stored.contains(QLatin1Char('='))) {
            QCOMPARE(f->messages.shown.size(), 1);
            QVERIFY2(f->messages.shown.first().text.startsWith(stored),
                     qPrintable(f->messages.shown.first().text));
            QCOMPARE(tables.entryCount, 2);
            return;
        }
        QVERIFY(f->messages.shown.isEmpty());
        QCOMPARE(tables.entryCount, 3);
        const auto onDisk = tablesOnDisk(f->path("."));
        QVERIFY(onDisk == tables);
        const QStringList parts = stored.split(QLatin1Char('='));
        QCOMPARE(onDisk.headwords[3], parts[0]);
        QCOMPARE(onDisk.descriptions[3], parts[1]);
        QVERIFY(onDisk.findAuthor(parts[2]) != 0);
        QVERIFY(listItems(*mainWindow).contains(parts[0]));
        expectClosedAfterSaving();
    }

    void headwordLongerThan200IsCut() {
        startWithSample();
        ui::headwordField(dialog)->setFocus();
        QTest::keyClicks(ui::headwordField(dialog), QString(201, QLatin1Char('y')));
        QCOMPARE(ui::headwordField(dialog)->text().size(), 200);
    }

    // A description one character longer than the database holds is refused with a message
    // and nothing is saved; one at the limit is saved whole.
    void descriptionAtAndOverTheLongest_data() {
        QTest::addColumn<int>("length");
        QTest::newRow("32 766 characters") << 32766;
        QTest::newRow("32 767 characters") << 32767;
    }

    void descriptionAtAndOverTheLongest() {
        QFETCH(int, length);
        startWithSample();
        const QByteArray file = f->databaseBytes();
        const QString description = QStringLiteral("Źdźbło żółwia ").repeated(3000).left(length);
        QCOMPARE(description.size(), length);
        fill(QStringLiteral("Trawa"), description, QStringLiteral("Anna Kowal"));
        clickOk();
        if (length <= 32766) {
            QVERIFY(f->messages.shown.isEmpty());
            const auto& tables = tablesOf(f->program().model());
            QCOMPARE(tables.entryCount, 3);
            QCOMPARE(tables.descriptions[3], description);
            QCOMPARE(tablesOnDisk(f->path(".")).descriptions[3], description);
            expectClosedAfterSaving();
            return;
        }
        QCOMPARE(f->messages.shown.size(), 1);
        const auto& box = f->messages.shown.first();
        QCOMPARE(box.title, QStringLiteral("Nowe hasło"));
        QCOMPARE(box.icon, MessageIcon::Error);
        QCOMPARE(box.text, QStringLiteral("Pole „Opis”: tekst ma 32\u00A0767 znaków, a baza haseł "
                                          "mieści w tym polu najwyżej 32\u00A0766 znaków."));
        QVERIFY(dialog->isVisible());
        QVERIFY(!mainWindow->isEnabled());
        QCOMPARE(ui::headwordField(dialog)->text(), QStringLiteral("Trawa"));
        QCOMPARE(ui::descriptionBox(dialog)->toPlainText(), description);
        QCOMPARE(ui::authorBox(dialog)->text(), QStringLiteral("Anna Kowal"));
        QCOMPARE(tablesOf(f->program().model()).entryCount, 2);
        QCOMPARE(listItems(*mainWindow).size(), 2);
        QCOMPARE(f->databaseBytes(), file);
    }

#ifndef Q_OS_WIN
    // Root adding an entry to another user's database keeps it theirs: owner, group and mode
    // are those the file had.
    void aSaveKeepsTheDatabasesOwnerGroupAndMode() {
        if (::geteuid() != 0) {
            KORVALEN_SKIP_WITHOUT_ROOT("giving a file to another user needs root");
        }
        startWithSample();
        const QByteArray database = QFile::encodeName(f->path("dane.kvx"));
        QVERIFY(::chown(database.constData(), 4321, 4322) == 0);
        QVERIFY(::chmod(database.constData(), 0660) == 0);
        fill(QStringLiteral("Wisła"), QStringLiteral("Rzeka."), QStringLiteral("Nowy Autor"));
        clickOk();
        QVERIFY(f->messages.shown.isEmpty());
        expectClosedAfterSaving();
        QCOMPARE(tablesOnDisk(f->path(".")).entryCount, 3);
        struct stat saved {};
        QVERIFY(::stat(database.constData(), &saved) == 0);
        QCOMPARE(int(saved.st_uid), 4321);
        QCOMPARE(int(saved.st_gid), 4322);
        QCOMPARE(int(saved.st_mode & 07777), 0660);
    }

    // Another user of a folder that everyone may write moves dane.kvx away while root's
    // program runs and puts a link of theirs to a file of root's in its place: root's next
    // entry is refused with the link, its owner and its target named, and that file stays as
    // it was. The link is given to nobody, which needs root.
    void aLinkPlantedByAnotherUserIsNeverFollowed() {
        if (::geteuid() != 0) {
            KORVALEN_SKIP_WITHOUT_ROOT("giving a link to another user needs root");
        }
        QTemporaryDir rootsOwn;
        const QString target = rootsOwn.filePath(QStringLiteral("empty.conf"));
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        startWithSample();
        const QByteArray folder = QFile::encodeName(f->path("."));
        QVERIFY(::chmod(folder.constData(), 0777) == 0);
        QVERIFY(QFile::rename(f->path("dane.kvx"), f->path("stara.kvx")));
        const QByteArray link = QFile::encodeName(f->path("dane.kvx"));
        QVERIFY(::symlink(QFile::encodeName(target).constData(), link.constData()) == 0);
        QVERIFY(::lchown(link.constData(), 65534, 65534) == 0);

        fill(QStringLiteral("Wisła"), QStringLiteral("Rzeka."), QStringLiteral("Nowy Autor"));
        clickOk();
        QCOMPARE(f->messages.shown.size(), 1);
        const QString text = f->messages.shown.first().text;
        QVERIFY2(text.contains(QStringLiteral("„%1” jest dowiązaniem do pliku „%2”, ale należy do "
                                              "użytkownika „nobody”")
                                   .arg(f->path("dane.kvx"), target)) &&
                     text.contains(QStringLiteral("Nic nie zostało zmienione")),
                 qPrintable(text));
        QVERIFY(dialog->isVisible());
        QCOMPARE(QFileInfo(target).size(), 0);
        QCOMPARE(
            QDir(rootsOwn.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"empty.conf"});
        QVERIFY(QFileInfo(f->path("dane.kvx")).isSymLink());
    }

    // A database with a second name (a hard link) is saved as ever, and the user is told once
    // that the other name keeps the old file; the next entry says nothing more.
    void aHardLinkedDatabaseIsToldOnceItIsSplit() {
        startWithSample();
        const QString other = f->path("kopia.kvx");
        QVERIFY(::link(QFile::encodeName(f->path("dane.kvx")).constData(),
                       QFile::encodeName(other).constData()) == 0);
        const QByteArray before = f->databaseBytes();
        fill(QStringLiteral("Wisła"), QStringLiteral("Rzeka."), QStringLiteral("Nowy Autor"));
        clickOk();
        QCOMPARE(f->messages.shown.size(), 1);
        const QString text = f->messages.shown.first().text;
        QVERIFY2(text.startsWith(QStringLiteral("Baza haseł została zapisana, ale jej plik „%1” "
                                                "miał jeszcze 1 inną nazwę")
                                     .arg(f->path("dane.kvx"))),
                 qPrintable(text));
        expectClosedAfterSaving();
        QCOMPARE(tablesOnDisk(f->path(".")).entryCount, 3);
        QFile kept(other);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), before);

        QVERIFY(QFile::remove(other));
        QVERIFY(::link(QFile::encodeName(f->path("dane.kvx")).constData(),
                       QFile::encodeName(other).constData()) == 0);
        ui::newEntryAction(mainWindow)->trigger();
        fill(QStringLiteral("Odra"), QStringLiteral("Rzeka."), QStringLiteral("Nowy Autor"));
        clickOk();
        QCOMPARE(f->messages.shown.size(), 1);
        expectClosedAfterSaving();
        QCOMPARE(tablesOnDisk(f->path(".")).entryCount, 4);
    }

    // The database is a link, and the file it leads to goes away while the program runs (its
    // disk unmounted): an entry added then is refused with where the link points, the link
    // stays a link, and once the file is back the same OK saves it there.
    void aLinkWhoseFileIsGoneIsNeverReplaced() {
        QTemporaryDir disk;
        const QString real = disk.filePath(QStringLiteral("real.kvx"));
        writeDatabaseFile(real, ProgramFixture::database({{"Dąb", "Drzewo."}}, Authors));
        f = std::make_unique<ProgramFixture>();
        QVERIFY(QFile::remove(f->path("dane.kvx")));
        QVERIFY(QFile::link(real, f->path("dane.kvx")));
        QVERIFY(f->start());
        mainWindow = &f->mainWindow();
        QCOMPARE(listItems(*mainWindow), QStringList{"Dąb"});
        dialog = &f->program().newEntryDialog();
        ui::newEntryAction(mainWindow)->trigger();
        QVERIFY(dialog->isVisible());

        QVERIFY(QFile::rename(real, real + QStringLiteral(".odłączony")));
        fill(QStringLiteral("Wisła"), QStringLiteral("Rzeka."), QStringLiteral("Nowy Autor"));
        clickOk();
        QCOMPARE(f->messages.shown.size(), 1);
        const QString text = f->messages.shown.first().text;
        QVERIFY2(text.contains(
                     QStringLiteral("jest dowiązaniem do pliku „%1”, którego nie ma").arg(real)),
                 qPrintable(text));
        QVERIFY(dialog->isVisible());
        QCOMPARE(QFileInfo(f->path("dane.kvx")).symLinkTarget(), real);
        QVERIFY(!QFileInfo::exists(real));

        QVERIFY(QFile::rename(real + QStringLiteral(".odłączony"), real));
        clickOk();
        QCOMPARE(f->messages.shown.size(), 1);
        expectClosedAfterSaving();
        QVERIFY(QFileInfo(f->path("dane.kvx")).isSymLink());
        QCOMPARE(tablesOnDisk(f->path(".")).entryCount, 2);
        QCOMPARE(
            QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"real.kvx"});
    }
#endif

    void emptyFieldRefusesSilently_data() {
        QTest::addColumn<QString>("headword");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("author");
        QTest::newRow("no headword") << ""
                                     << "Opis."
                                     << "Anna Kowal";
        QTest::newRow("no description") << "Hasło"
                                        << ""
                                        << "Anna Kowal";
        QTest::newRow("no author") << "Hasło"
                                   << "Opis."
                                   << "";
    }

    void emptyFieldRefusesSilently() {
        QFETCH(QString, headword);
        QFETCH(QString, description);
        QFETCH(QString, author);
        startWithSample();
        const QByteArray file = f->databaseBytes();
        fill(headword, description, author);
        clickOk();
        QVERIFY(f->messages.shown.isEmpty());
        QVERIFY(dialog->isVisible());
        QVERIFY(!mainWindow->isEnabled());
        QCOMPARE(ui::headwordField(dialog)->text(), headword);
        QCOMPARE(ui::descriptionBox(dialog)->toPlainText(), description);
        QCOMPARE(ui::authorBox(dialog)->text(), author);
        QCOMPARE(tablesOf(f->program().model()).entryCount, 2);
        QCOMPARE(f->databaseBytes(), file);
    }

    void refusalsWithAMessage_data() {
        QTest::addColumn<QString>("headword");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("text");
        QTest::newRow("in use, other letter case") << "ŻUBR"
                                                   << "x"
                                                   << "Anna Kowal"
                                                   << "Podane hasło już istnieje!";
        QTest::newRow("in use, lower case") << "dąb"
                                            << "x"
                                            << "Nowy"
                                            << "Podane hasło już istnieje!";
        QTest::newRow("pi in the description") << "Pi"
                                               << "Liczba π."
                                               << "Anna Kowal"
                                               << "Pole „Opis”: Znaku „π”";
        QTest::newRow("dot above in the headword") << "Kropka˙"
                                                   << "x"
                                                   << "Anna Kowal"
                                                   << "Pole „Nowe hasło”: Znaku „˙”";
        QTest::newRow("control character in the author")
            << "Hasło"
            << "x" << QStringLiteral("Ann\x07") << "Pole „Autor”: Tekst zawiera niewidoczny znak";
        QTest::newRow("Cyrillic") << "Москва"
                                  << "x"
                                  << "Anna Kowal"
                                  << "Pole „Nowe hasło”: Znaku „М”";
        // Invisible characters are named by their code and never printed into the message.
        QTest::newRow("right-to-left override")
            << QStringLiteral("Odwr\u202Eotne") << "x"
            << "Anna Kowal"
            << "Pole „Nowe hasło”: Tekst zawiera niewidoczny znak U+202E na pozycji 5.";
        QTest::newRow("zero width space")
            << "Hasło" << QStringLiteral("Bez\u200Bodstępu") << "Anna Kowal"
            << "Pole „Opis”: Tekst zawiera niewidoczny znak U+200B na pozycji 4.";
        QTest::newRow("start of heading")
            << "Hasło"
            << "x" << QStringLiteral("\u0001Ann")
            << "Pole „Autor”: Tekst zawiera niewidoczny znak sterujący U+0001 na pozycji 1.";
    }

    void refusalsWithAMessage() {
        QFETCH(QString, headword);
        QFETCH(QString, description);
        QFETCH(QString, author);
        QFETCH(QString, text);
        startWithSample();
        const QByteArray file = f->databaseBytes();
        fill(headword, description, author);
        clickOk();
        QCOMPARE(f->messages.shown.size(), 1);
        const auto& box = f->messages.shown.first();
        QCOMPARE(box.title, QStringLiteral("Nowe hasło"));
        QCOMPARE(box.icon, MessageIcon::Error);
        QVERIFY2(box.text.startsWith(text), qPrintable(box.text));
        for (const QChar c : box.text) {
            QVERIFY2(c.isPrint() || c == QLatin1Char(' '), qPrintable(box.text));
        }
        QVERIFY(dialog->isVisible());
        QVERIFY(!mainWindow->isEnabled());
        QCOMPARE(ui::headwordField(dialog)->text(), headword);
        QCOMPARE(ui::authorBox(dialog)->text(), author);
        QCOMPARE(tablesOf(f->program().model()).entryCount, 2);
        QCOMPARE(listItems(*mainWindow).size(), 2);
        QCOMPARE(f->databaseBytes(), file);
    }

    // Every opening puts the cursor in the headword field, wherever it was when the dialog
    // last closed, so what the user types lands there.
    void eachOpeningStartsInTheHeadwordField_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("after Anuluj") << false;
        QTest::newRow("after OK") << true;
    }

    void eachOpeningStartsInTheHeadwordField() {
        QFETCH(bool, ok);
        startWithSample();
        // The dialog itself: Qt counts a dialog active also while its owner is.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(dialog));
        QCOMPARE(QApplication::focusWidget(), ui::headwordField(dialog));
        QTest::keyClicks(ui::headwordField(dialog), QStringLiteral("Klon"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Drzewo"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ui::authorBox(dialog)->editField());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Ola"));
        QTest::mouseClick(ok ? ui::okButton(dialog) : ui::cancelButton(dialog), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());

        ui::newEntryAction(mainWindow)->trigger();
        // The dialog itself: Qt counts a dialog active also while its owner is.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(dialog));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Jesion"));
        QCOMPARE(ui::headwordField(dialog)->text(), QStringLiteral("Jesion"));
        QVERIFY(ui::authorBox(dialog)->text().isEmpty());
    }

    // The refusal of a headword in use, shown for real, is plain text like every box.
    void theRefusalOfAHeadwordInUseIsPlainText() {
        startWith(ProgramFixture::database({{"<b>x</b> & <i>y", "Znaczniki."}}, Authors));
        toolkit::QtMessageBoxes real;
        f->messages.passThrough = &real;
        MessageBoxWatcher watcher;
        fill(QStringLiteral("<B>X</B> & <I>Y"), QStringLiteral("Opis."), QStringLiteral("Ola"));
        clickOk();
        QCOMPARE(watcher.seen.size(), 1);
        QCOMPARE(watcher.seen.first().format, Qt::PlainText);
        QCOMPARE(watcher.seen.first().text, QStringLiteral("Podane hasło już istnieje!"));
        QCOMPARE(watcher.seen.first().title, QStringLiteral("Nowe hasło"));
        QVERIFY(dialog->isVisible());
    }

    void newAuthorsJoinTheTableButNotTheList() {
        startWithSample();
        fill(QStringLiteral("Wisła"), QStringLiteral("Rzeka."), QStringLiteral("anna kowal"));
        clickOk();
        const auto& tables = tablesOf(f->program().model());
        QCOMPARE(tables.authorCount, 3);
        QCOMPARE(tables.authors[3], QStringLiteral("anna kowal"));
        QCOMPARE(ui::authorBox(dialog)->rowCount(), 2); // offered after the next full load
        QCOMPARE(tablesOnDisk(f->path(".")).authors[3], QStringLiteral("anna kowal"));
    }

    void anulujAndCloseRequestChangeNothing_data() {
        QTest::addColumn<bool>("closeRequest");
        QTest::newRow("Anuluj") << false;
        QTest::newRow("close request") << true;
    }

    void anulujAndCloseRequestChangeNothing() {
        QFETCH(bool, closeRequest);
        startWithSample();
        const QByteArray file = f->databaseBytes();
        fill(QStringLiteral("Wisła"), QStringLiteral("Rzeka."), QStringLiteral("Anna Kowal"));
        if (closeRequest) {
            dialog->close();
        } else {
            QTest::mouseClick(ui::cancelButton(dialog), Qt::LeftButton);
        }
        expectClosedAfterSaving();
        QCOMPARE(f->databaseBytes(), file);
        QCOMPARE(tablesOf(f->program().model()).entryCount, 2);
        ui::newEntryAction(mainWindow)->trigger();
        QVERIFY(ui::headwordField(dialog)->text().isEmpty()); // opens empty next time
    }

    void fullTablesRefuse_data() {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("authors");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("text"); // empty: accepted
        QTest::newRow("1000 entries") << 1000 << 1 << "Autor 1"
                                      << "Baza haseł jest pełna";
        QTest::newRow("100 authors, a new one") << 5 << 100 << "Ktoś nowy"
                                                << "Lista autorów jest pełna";
        QTest::newRow("100 authors, a known one") << 5 << 100 << "Autor 7"
                                                  << "";
    }

    void fullTablesRefuse() {
        QFETCH(int, entries);
        QFETCH(int, authors);
        QFETCH(QString, author);
        QFETCH(QString, text);
        QList<QPair<QString, QString>> list;
        for (int i = 1; i <= entries; ++i) {
            list.append({QStringLiteral("Hasło %1").arg(i), QStringLiteral("Opis.")});
        }
        QStringList names;
        for (int i = 1; i <= authors; ++i) {
            names << QStringLiteral("Autor %1").arg(i);
        }
        startWith(ProgramFixture::database(list, names));
        const QByteArray file = f->databaseBytes();
        fill(QStringLiteral("Nowe"), QStringLiteral("Opis."), author);
        clickOk();
        if (text.isEmpty()) {
            QVERIFY(f->messages.shown.isEmpty());
            QCOMPARE(tablesOf(f->program().model()).entryCount, entries + 1);
            return;
        }
        QCOMPARE(f->messages.shown.size(), 1);
        QVERIFY2(f->messages.shown.first().text.startsWith(text),
                 qPrintable(f->messages.shown.first().text));
        QCOMPARE(tablesOf(f->program().model()).entryCount, entries);
        QCOMPARE(tablesOf(f->program().model()).authorCount, authors);
        QCOMPARE(f->databaseBytes(), file);
        QVERIFY(dialog->isVisible());
    }

    void failedSaveLeavesEverythingAsOnDisk_data() {
        QTest::addColumn<bool>("injected");
        QTest::newRow("disk full while writing dane.kvx") << true;
        QTest::newRow("a folder stands where the plain file goes") << false;
    }

    void failedSaveLeavesEverythingAsOnDisk() {
        QFETCH(bool, injected);
        startWithSample();
        const QByteArray file = f->databaseBytes();
        const auto before = tablesOf(f->program().model());
        if (injected) {
            f->program().model().setFaultForTesting(
                [](store::FileStep s) { return s == store::FileStep::WriteDatabase ? ENOSPC : 0; });
        } else {
            QVERIFY(QDir(f->path(".")).mkdir(QStringLiteral("hasla.xxx")));
        }
        fill(QStringLiteral("Wisła"), QStringLiteral("Rzeka."), QStringLiteral("Nowy Autor"));
        clickOk();
        QCOMPARE(f->messages.shown.size(), 1);
        const auto& box = f->messages.shown.first();
        QCOMPARE(box.title, QStringLiteral("Nowe hasło"));
        QCOMPARE(box.icon, MessageIcon::Error);
        QVERIFY2(box.text.contains(QStringLiteral("nie została zmieniona")), qPrintable(box.text));
        QCOMPARE(f->databaseBytes(), file);
        QVERIFY(tablesOf(f->program().model()) == before);
        QCOMPARE(listItems(*mainWindow), (QStringList{"Dąb", "Żubr"}));
        QCOMPARE(ui::entryCount(mainWindow)->text(), QStringLiteral("haseł:  2"));
        // The dialog stays open with what was typed, so nothing is lost.
        QVERIFY(dialog->isVisible());
        QCOMPARE(ui::headwordField(dialog)->text(), QStringLiteral("Wisła"));

        // Once the disk is right again the same OK saves.
        f->program().model().setFaultForTesting({});
        QDir(f->path(".")).rmdir(QStringLiteral("hasla.xxx"));
        clickOk();
        QCOMPARE(tablesOnDisk(f->path(".")).entryCount, 3);
        QVERIFY(!dialog->isVisible());
    }
};

QTEST_MAIN(TestNewEntryDialog)
#include "tst_newentrydialog.moc"
