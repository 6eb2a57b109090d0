// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/ImportDialog.h"
#include "editing/NewEntryDialog.h"
#include "main_window/MainWindow.h"
#include "store/CodePage.h"
#include "store/DurableReplace.h"
#include "store/EntryStore.h"
#include "store/LineFile.h"
#include "store/LineScrambler.h"
#include "support/Controls.h"
#include "support/DatabaseFiles.h"
#include "support/EditingHelpers.h"
#include "support/MessageBoxWatcher.h"
#include "support/NonRegularFiles.h"
#include "support/ProgramFixture.h"
#include "toolkit/FileListBox.h"
#include "toolkit/LabelButton.h"
#include "toolkit/MainWindowAccess.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/SimpleComboBox.h"
#include "tools/kvx/KvxCommands.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <cerrno>

#include <malloc.h>

using toolkit::MessageIcon;

namespace {

QStringList entriesOf(const store::EntryTables& t) {
    QStringList out;
    for (int i = 1; i <= t.entryCount; ++i) {
        out << t.headwords[i] + QLatin1Char('=') + t.descriptions[i];
    }
    return out;
}

QStringList authorsOf(const store::EntryTables& t) {
    QStringList out;
    for (int i = 1; i <= t.authorCount; ++i) {
        out << t.authors[i];
    }
    return out;
}

// A count as the messages write it: its digits in threes, with no-break spaces between.
QString number(qint64 n) {
    QString digits = QString::number(n);
    // Works from the right, so an insertion never shifts the places still to come. For 100000000
    // the breaks go in at 6 and then 3, giving 100 000 000; 1000 gets one at 1, and 201 gets none
    // because the first place is already 0.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, QChar(0x00A0));
    }
    return digits;
}

// A text of exactly `length` characters, Polish letters among them (one byte each in the file).
QString textOf(qsizetype length) {
    const QString pattern = QStringLiteral("Źdźbło żółwia ");
    // One copy more than the whole division gives is always enough to cut from. The pattern has 14
    // characters, so a length of 201 takes 14 + 1 copies, 210 characters, and keeps the first 201.
    return pattern.repeated(length / pattern.size() + 1).left(length);
}

// The first line of /proc/self/status that starts with `field`, in kB; -1 if there is none.
qint64 memoryKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return -1;
    }
    // The colon ends the field name, so a longer name with the same beginning does not match.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            // The line has the form name, colon, blanks, number, kB. Trimming drops the blanks
            // before the number, and the first part up to a space is the number.
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// Starts the process's peak resident memory (VmHWM) again from what it uses now, once what
// was freed has gone back to the system.
bool resetPeakMemory() {
    // Freed heap that the process still holds would count as in use and raise the baseline, hiding
    // part of what the import takes.
    malloc_trim(0);
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs is how Linux resets the peak to the current resident size. False
    // means the file could not be opened or written, and the caller then leaves out the memory
    // check.
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

// Notes how long after the clock was started the first message box came up.
class StopWatchBoxes : public toolkit::MessageBoxes {
public:
    toolkit::MessageAnswer show(QWidget*, const QString&, const QString&, toolkit::MessageIcon,
                                toolkit::MessageButtons) override {
        // A negative value means that no box has come up yet, so later boxes do not overwrite the
        // first time.
        if (firstBoxMs < 0) {
            firstBoxMs = clock.elapsed();
        }
        return toolkit::MessageAnswer::Ok;
    }

    // The test starts this right before the click; until then elapsed has no meaning.
    QElapsedTimer clock;
    qint64 firstBoxMs = -1;
};

// Notes the steps of a dialog's closing as they are carried out (the main window's through
// this stand-in, which passes them on), and the message boxes among them.
class ClosingSteps : public QObject,
                     public toolkit::MainWindowAccess,
                     public toolkit::MessageBoxes {
public:
    ClosingSteps(toolkit::MainWindowAccess& main, QWidget& dialog)
        : m_main(main) {
        // Hiding the dialog does not pass through MainWindowAccess, so it is observed as an event.
        // Qt drops the filter by itself when this object is destroyed.
        dialog.installEventFilter(this);
    }

    void setMainEnabled(bool enabled) override {
        // Noted before the call is passed on, so anything the main window sets off in turn is
        // listed after it.
        steps << (enabled ? QStringLiteral("enable main") : QStringLiteral("disable main"));
        m_main.setMainEnabled(enabled);
    }
    void showMain() override {
        steps << QStringLiteral("show main");
        m_main.showMain();
    }
    toolkit::MessageAnswer show(QWidget*, const QString&, const QString&, toolkit::MessageIcon,
                                toolkit::MessageButtons) override {
        steps << QStringLiteral("message");
        // Answers at once without showing a box, so nothing waits for a user.
        return toolkit::MessageAnswer::Ok;
    }

    QStringList steps;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            steps << QStringLiteral("hide dialog");
        }
        // False lets the event go on to the dialog, which is then hidden as usual.
        return false;
    }

private:
    // Not owned; the main window has to outlive this object.
    toolkit::MainWindowAccess& m_main;
};

} // namespace

class TestImport : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFixture> f;
    main_window::MainWindow* mainWindow = nullptr;
    editing::ImportDialog* dialog = nullptr;

    void start() {
        f = std::make_unique<ProgramFixture>(
            ProgramFixture::database({{"Żubr", "Ssak."}, {"Dąb", "Drzewo."}}, {"Anna Kowal"}));
        QVERIFY(f->start());
        mainWindow = &f->mainWindow();
        QApplication::setActiveWindow(mainWindow);
        QVERIFY(QTest::qWaitForWindowActive(mainWindow));
    }

    void open() {
        QTest::keyClick(mainWindow, Qt::Key_P, Qt::ControlModifier);
        dialog = &f->program().importDialog();
        QVERIFY(dialog->isVisible());
        QVERIFY(!mainWindow->isEnabled());
    }

    void importFile(const QString& name) {
        QVERIFY2(ui::fileList(dialog)->selectFile(name), qPrintable(name));
        QTest::mouseClick(ui::okButton(dialog), Qt::LeftButton);
    }

private slots:
    void cleanup() {
        dialog = nullptr;
        mainWindow = nullptr;
        f.reset();
    }

    void mergesNewEntriesAndAuthorsAndReloads() {
        start();
        writeDatabaseFile(f->path("nowe.kvx"), {"Anna Kowal",
                                                "",
                                                "anna kowal",
                                                "",
                                                "Piotr Lis",
                                                "",
                                                "Piotr Lis",
                                                "",
                                                "Dąb",
                                                "Inny opis.",
                                                "",
                                                "żubr",
                                                "Mały ssak.",
                                                "",
                                                "Wisła",
                                                "Rzeka.",
                                                "",
                                                "Wisła",
                                                "Druga Wisła.",
                                                "",
                                                "Odra",
                                                "Bez pustego wiersza."});
        ui::list(mainWindow)->chooseRow(0);
        open();
        importFile(QStringLiteral("nowe.kvx"));

        QVERIFY(f->messages.shown.isEmpty());
        const auto& tables = tablesOf(f->program().model());
        QCOMPARE(entriesOf(tables), (QStringList{"Żubr=Ssak.", "Dąb=Drzewo.", "żubr=Mały ssak.",
                                                 "Wisła=Rzeka.", "Odra=Bez pustego wiersza."}));
        QCOMPARE(authorsOf(tables), (QStringList{"Anna Kowal", "anna kowal", "Piotr Lis"}));
        QVERIFY(tablesOnDisk(f->path(".")) == tables);
        QVERIFY(!QFile::exists(f->path("hasla.xxx")));
        QCOMPARE(listItems(*mainWindow), (QStringList{"Dąb", "Odra", "Wisła", "żubr", "Żubr"}));
        QCOMPARE(ui::list(mainWindow)->chosenRow(), -1);
        QVERIFY(ui::list(mainWindow)->text().isEmpty()); // emptied with the list, not left over
        QVERIFY(ui::descriptionBox(mainWindow)->toPlainText().isEmpty());
        QCOMPARE(ui::entryCount(mainWindow)->text(), QStringLiteral("haseł:  5"));
        toolkit::SimpleComboBox* authors = ui::authorBox(f->program().newEntryDialog());
        QCOMPARE(authors->rowCount(), 3); // each author once, reloaded in full
        QVERIFY(!dialog->isVisible());
        QVERIFY(mainWindow->isEnabled());
        QVERIFY(mainWindow->isVisible());

        // The same file again adds nothing, but still saves and reloads.
        open();
        importFile(QStringLiteral("nowe.kvx"));
        QCOMPARE(tablesOf(f->program().model()).entryCount, 5);
        QCOMPARE(tablesOf(f->program().model()).authorCount, 3);
        QCOMPARE(authors->rowCount(), 3);
    }

    // OK with the file merged: the dialog goes, the main window is enabled, refilled from the
    // database read anew, and last shown. When the database cannot be read back, the main
    // window still comes back, after the message, with what it showed.
    void closingStepsComeInTheirOrder_data() {
        QTest::addColumn<bool>("readBackFails");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("read back")
            << false
            << QStringList{"hide dialog", "enable main", "refilled, haseł:  3", "show main"}
            << QStringList{"Dąb", "Wisła", "Żubr"};
        // The file is already saved by then, but the list still shows the two entries from before.
        QTest::newRow("not read back")
            << true << QStringList{"hide dialog", "enable main", "message", "show main"}
            << QStringList{"Dąb", "Żubr"};
    }

    void closingStepsComeInTheirOrder() {
        QFETCH(bool, readBackFails);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, listed);
        start();
        writeDatabaseFile(f->path("nowe.kvx"), {"Wisła", "Rzeka.", ""});
        open();
        ClosingSteps closing(*mainWindow, *dialog);
        dialog->setMainWindow(&closing);
        const auto putBack = qScopeGuard([this] {
            dialog->setMainWindow(mainWindow);
            f->messages.passThrough = nullptr;
        });
        f->messages.passThrough = &closing;
        // After the main window's own refilling, which was connected first.
        connect(&f->program().model(), &model::EntryDatabase::changed, &closing,
                [&](const model::DatabaseChange& change) {
                    if (change.kind == model::DatabaseChange::Kind::Loaded) {
                        closing.steps
                            << QStringLiteral("refilled, ") + ui::entryCount(mainWindow)->text();
                    }
                });
        if (readBackFails) {
            f->program().model().setFaultForTesting(
                [](store::FileStep s) { return s == store::FileStep::ReadDatabase ? EIO : 0; });
        }
        importFile(QStringLiteral("nowe.kvx"));
        QCOMPARE(closing.steps, steps);
        QCOMPARE(f->messages.shown.size(), readBackFails ? 1 : 0);
        QCOMPARE(listItems(*mainWindow), listed);
        QCOMPARE(tablesOnDisk(f->path(".")).entryCount, 3);
        QVERIFY(!dialog->isVisible());
        QVERIFY(mainWindow->isEnabled());
        QVERIFY(mainWindow->isVisible());
    }

    void theDatabaseItselfIsRefusedSilently() {
        start();
        const QByteArray file = f->databaseBytes();
        open();
        importFile(QStringLiteral("dane.kvx"));
        QVERIFY(f->messages.shown.isEmpty());
        QVERIFY(dialog->isVisible());
        QVERIFY(!mainWindow->isEnabled());
        QCOMPARE(f->databaseBytes(), file);
    }

    void sameNameInOtherLetterCaseIsImported() {
        start();
        writeDatabaseFile(f->path("DANE.KVX"), {"Wisła", "Rzeka."});
        open();
        importFile(QStringLiteral("DANE.KVX"));
        QCOMPARE(tablesOf(f->program().model()).entryCount, 3);
        QVERIFY(!dialog->isVisible());
    }

    // A file that loads as the database is taken by an import too, as it is: a control
    // character in a description (made by another program) included.
    void anImportTakesWhatALoadTakes() {
        const QStringList plain = {"Ewa Sowa", "", "Buk", "Drzewo\u0001 liściaste.", ""};
        {
            ProgramFixture loaded(plain);
            QVERIFY(loaded.start());
            QVERIFY(!loaded.program().ended());
            QCOMPARE(tablesOf(loaded.program().model()).descriptions[1],
                     QStringLiteral("Drzewo\u0001 liściaste."));
        }
        start();
        writeDatabaseFile(f->path("inne.kvx"), plain);
        open();
        importFile(QStringLiteral("inne.kvx"));
        QVERIFY2(f->messages.shown.isEmpty(),
                 f->messages.shown.isEmpty() ? "" : qPrintable(f->messages.shown.first().text));
        QVERIFY(!dialog->isVisible());
        const store::EntryTables onDisk = tablesOnDisk(f->path("."));
        const int slot = onDisk.findHeadword(QStringLiteral("Buk"));
        QVERIFY(slot > 0);
        QCOMPARE(onDisk.descriptions[slot], QStringLiteral("Drzewo\u0001 liściaste."));
        QVERIFY(onDisk.findAuthor(QStringLiteral("Ewa Sowa")) > 0);
    }

    void badFilesAreRefusedAndChangeNothing_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text");
        // The author Ann and its blank line are complete; the third line begins a record that has
        // no second line.
        QTest::newRow("cut after a first line")
            << QByteArray("Ann\r\n\r\nDqb\r\n") << "kończy się w połowie rekordu";
    }

    void badFilesAreRefusedAndChangeNothing() {
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        start();
        QFile bad(f->path("zly.kvx"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The bytes go in as they stand, without scrambling.
        bad.write(content);
        bad.close();
        const QByteArray file = f->databaseBytes();
        // Copied, so that the comparison after the refusal is with the earlier state and not with
        // the live tables.
        const auto before = tablesOf(f->program().model());
        open();
        importFile(QStringLiteral("zly.kvx"));
        QCOMPARE(f->messages.shown.size(), 1);
        const auto& box = f->messages.shown.first();
        QCOMPARE(box.title, QStringLiteral("Z pliku"));
        QCOMPARE(box.icon, MessageIcon::Error);
        QVERIFY2(box.text.contains(text), qPrintable(box.text));
        QCOMPARE(f->databaseBytes(), file);
        QVERIFY(tablesOf(f->program().model()) == before);
        QVERIFY(dialog->isVisible());
        QVERIFY(!QFile::exists(f->path("hasla.xxx")));
    }

    // A file far larger than any database, or with a text longer than the database holds, is
    // turned away at once, without being read whole; texts right at the limits are merged.
    void hugeAndAbsurdFilesThroughTheImportDialog_data() {
        QTest::addColumn<QString>("kind"); // line feeds, sparse (only its size), records
        QTest::addColumn<qint64>("size");  // of the line feeds and sparse files
        // Of the records' one entry and one author after a first author and a first entry;
        // 0: that text is not in the file.
        QTest::addColumn<int>("headword");
        QTest::addColumn<int>("description");
        QTest::addColumn<int>("author");
        QTest::addColumn<QString>("reason"); // empty: merged

        const qint64 largest = store::EntryTables::LargestFileBytes;
        // Both numbers go into a single arg call, which fills the two places in one pass.
        const auto tooLarge = [largest](qint64 size) {
            return QStringLiteral("ma %1 bajtów, a plik bazy haseł ma najwyżej %2 bajtów (1000 "
                                  "haseł i 100 autorów o najdłuższych tekstach), więc nie jest "
                                  "plikiem bazy haseł")
                .arg(number(size), number(largest));
        };
        // The first author takes lines 1 and 2, the first entry 3 to 5.
        const auto tooLong = [](int line, const QString& what, qint64 length, qint64 longest) {
            // The first arg fills %1 with the plain line number. The second call then fills %2 to
            // %4 in that order, with the two lengths grouped in threes.
            return QStringLiteral("nie jest poprawnym plikiem bazy haseł (wiersz %1): %2 ma %3 "
                                  "znaków, a baza haseł mieści najwyżej %4.")
                .arg(line)
                .arg(what, number(length), number(longest));
        };
        const int headwordLength = store::EntryTables::HeadwordLength;
        const int textLength = store::EntryTables::TextLength;

        QTest::newRow("100 MB of line feeds")
            << "line feeds" << qint64(100'000'000) << 0 << 0 << 0 << tooLarge(100'000'000);
        QTest::newRow("1 GB, sparse")
            << "sparse" << (qint64(1) << 30) << 0 << 0 << 0 << tooLarge(qint64(1) << 30);
        // Sits just past the limit, so it would catch a comparison that lets one byte too many
        // through.
        QTest::newRow("one byte over the largest database")
            << "sparse" << largest + 1 << 0 << 0 << 0 << tooLarge(largest + 1);
        QTest::newRow("10 MB headword")
            << "records" << qint64(0) << 10'000'000 << 5 << 0
            << tooLong(6, QStringLiteral("wiersz"), 10'000'000, textLength);
        // Short enough for an author, so the line after it has to settle that it is a headword;
        // the smaller headword limit then applies.
        QTest::newRow("headword of 201 characters")
            << "records" << qint64(0) << headwordLength + 1 << 5 << 0
            << tooLong(6, QStringLiteral("hasło"), headwordLength + 1, headwordLength);
        QTest::newRow("description of 32 767 characters")
            << "records" << qint64(0) << 5 << textLength + 1 << 0
            << tooLong(7, QStringLiteral("opis"), textLength + 1, textLength);
        QTest::newRow("author of 32 767 characters")
            << "records" << qint64(0) << 0 << 0 << textLength + 1
            << tooLong(6, QStringLiteral("wiersz"), textLength + 1, textLength);
        // Each text is exactly at its limit, and the empty reason sends the row down the merge
        // branch of the test.
        QTest::newRow("every text at its longest")
            << "records" << qint64(0) << headwordLength << textLength << textLength << QString();
    }

    void hugeAndAbsurdFilesThroughTheImportDialog() {
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QFETCH(int, headword);
        QFETCH(int, description);
        QFETCH(int, author);
        QFETCH(QString, reason);
        start();
        const QString name = QStringLiteral("obcy.kvx");
        QFile file(f->path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QString newHeadword, newDescription, newAuthor;
        if (kind == QLatin1String("line feeds")) {
            const QByteArray block(1 << 20, '\n');
            for (qint64 left = size; left > 0; left -= block.size()) {
                const qint64 part = std::min(left, qint64(block.size()));
                QCOMPARE(file.write(block.constData(), part), part);
            }
        } else if (kind == QLatin1String("sparse")) {
            QVERIFY(file.resize(size));
        } else {
            QStringList plain{"Piotr Lis", "", "Wisła", "Rzeka.", ""};
            if (headword > 0) {
                newHeadword = textOf(headword);
                newDescription = textOf(description);
                plain << newHeadword << newDescription << QString();
            }
            if (author > 0) {
                newAuthor = textOf(author);
                plain << newAuthor << QString();
            }
            file.write(scrambledDatabase(plain));
        }
        file.close();
        if (kind != QLatin1String("records")) {
            QCOMPARE(QFileInfo(f->path(name)).size(), size);
        }

        const QByteArray before = f->databaseBytes();
        const auto tablesBefore = tablesOf(f->program().model());
        const QStringList listBefore = listItems(*mainWindow);
        open();
        QVERIFY(ui::fileList(dialog)->selectFile(name));
        StopWatchBoxes stopWatch;
        f->messages.passThrough = &stopWatch;
        const bool peakReset = resetPeakMemory();
        const qint64 residentKb = memoryKb("VmRSS");
        stopWatch.clock.start();
        QTest::mouseClick(ui::okButton(dialog), Qt::LeftButton);
        const qint64 tookMs = stopWatch.clock.elapsed();
        const qint64 peakGrowthKb = peakReset ? memoryKb("VmHWM") - residentKb : -1;
        qInfo("%lld ms to the %s, peak memory %lld kB over what was in use before",
              reason.isEmpty() ? tookMs : stopWatch.firstBoxMs,
              reason.isEmpty() ? "merge" : "refusal", peakGrowthKb);
        if (peakReset) {
            // A file refused for its size is not read at all; another is held at most three
            // times over while it is read.
            const qint64 fileKb = QFileInfo(f->path(name)).size() / 1024;
            const qint64 allowedKb = 4 * 1024 + (kind == QLatin1String("records") ? 3 * fileKb : 0);
            QVERIFY2(peakGrowthKb < allowedKb,
                     qPrintable(QStringLiteral("%1 kB").arg(peakGrowthKb)));
        }

        if (reason.isEmpty()) {
            QVERIFY(f->messages.shown.isEmpty());
            const auto& tables = tablesOf(f->program().model());
            QCOMPARE(tables.entryCount, 4);
            QCOMPARE(tables.headwords[4], newHeadword);
            QCOMPARE(tables.descriptions[4], newDescription);
            QCOMPARE(tables.authorCount, 3);
            QCOMPARE(tables.authors[3], newAuthor);
            // The database the program wrote with them reads back whole.
            QVERIFY(tablesOnDisk(f->path(".")) == tables);
            QVERIFY(listItems(*mainWindow).contains(newHeadword));
            QVERIFY(!dialog->isVisible());
            QVERIFY(mainWindow->isEnabled());
            return;
        }
        QCOMPARE(f->messages.shown.size(), 1);
        QVERIFY2(stopWatch.firstBoxMs < 1000, qPrintable(QString::number(stopWatch.firstBoxMs)));
        const auto& box = f->messages.shown.first();
        QCOMPARE(box.title, QStringLiteral("Z pliku"));
        QCOMPARE(box.icon, MessageIcon::Error);
        QVERIFY2(box.text.startsWith(QStringLiteral("Plik „obcy.kvx” ") + reason),
                 qPrintable(box.text));
        QCOMPARE(f->databaseBytes(), before);
        QVERIFY(tablesOf(f->program().model()) == tablesBefore);
        QCOMPARE(listItems(*mainWindow), listBefore);
        QVERIFY(dialog->isVisible());
        QVERIFY(!mainWindow->isEnabled());
        QVERIFY(!QFile::exists(f->path("hasla.xxx")));
    }

    void anEmptyFileAddsNothing() {
        start();
        writeDatabaseFile(f->path("pusty.kvx"), {});
        open();
        importFile(QStringLiteral("pusty.kvx"));
        QVERIFY(f->messages.shown.isEmpty());
        QCOMPARE(tablesOf(f->program().model()).entryCount, 2);
        QVERIFY(!dialog->isVisible());
    }

    void nothingSelectedIsRefused() {
        start();
        open();
        QTest::mouseClick(ui::okButton(dialog), Qt::LeftButton);
        QCOMPARE(f->messages.shown.size(), 1);
        QCOMPARE(f->messages.shown.first().text, QStringLiteral("Nie wybrano pliku do wczytania."));
        QVERIFY(dialog->isVisible());
    }

    void anImportThatWouldNotFitIsRefusedWhole() {
        start();
        QStringList plain;
        for (int i = 1; i <= 999; ++i) {
            plain << QStringLiteral("Hasło %1").arg(i) << QStringLiteral("Opis.") << QString();
        }
        writeDatabaseFile(f->path("duzy.kvx"), plain);
        const QByteArray file = f->databaseBytes();
        open();
        importFile(QStringLiteral("duzy.kvx"));
        QCOMPARE(f->messages.shown.size(), 1);
        QVERIFY2(
            f->messages.shown.first().text.contains(QStringLiteral("miałaby ponad 1000 haseł")),
            qPrintable(f->messages.shown.first().text));
        QCOMPARE(tablesOf(f->program().model()).entryCount, 2);
        QCOMPARE(f->databaseBytes(), file);
    }

    void failedSaveChangesNothing() {
        start();
        writeDatabaseFile(f->path("nowe.kvx"), {"Wisła", "Rzeka."});
        const QByteArray file = f->databaseBytes();
        const auto before = tablesOf(f->program().model());
        f->program().model().setFaultForTesting(
            [](store::FileStep s) { return s == store::FileStep::WriteDatabase ? ENOSPC : 0; });
        open();
        importFile(QStringLiteral("nowe.kvx"));
        QCOMPARE(f->messages.shown.size(), 1);
        QVERIFY(f->messages.shown.first().text.contains(QStringLiteral("brak miejsca na dysku")));
        QCOMPARE(f->databaseBytes(), file);
        QVERIFY(tablesOf(f->program().model()) == before);
        QCOMPARE(listItems(*mainWindow), (QStringList{"Dąb", "Żubr"}));
        QVERIFY(dialog->isVisible());
    }

    void anulujAndCloseRequest_data() {
        QTest::addColumn<bool>("closeRequest");
        QTest::newRow("Anuluj") << false;
        QTest::newRow("close request") << true;
    }

    void anulujAndCloseRequest() {
        QFETCH(bool, closeRequest);
        start();
        writeDatabaseFile(f->path("nowe.kvx"), {"Wisła", "Rzeka."});
        ui::list(mainWindow)->chooseRow(1);
        const QString shown = ui::descriptionBox(mainWindow)->toPlainText();
        const QByteArray file = f->databaseBytes();
        open();
        QVERIFY(ui::fileList(dialog)->selectFile(QStringLiteral("nowe.kvx")));
        if (closeRequest) {
            dialog->close();
        } else {
            QTest::mouseClick(ui::cancelButton(dialog), Qt::LeftButton);
        }
        QVERIFY(!dialog->isVisible());
        QVERIFY(mainWindow->isEnabled());
        QCOMPARE(f->databaseBytes(), file);
        QCOMPARE(ui::descriptionBox(mainWindow)->toPlainText(), shown);
        QCOMPARE(ui::list(mainWindow)->chosenRow(), 1);
        QCOMPARE(tablesOf(f->program().model()).entryCount, 2);
    }

    // Opened from the keyboard, the file list has the focus; the arrows choose a file, and
    // the keys given then read it or cancel.
    void keys_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("imported");

        // End goes to the last file in the list, nowe.kvx, which sorts after dane.kvx. Return is
        // the main Enter key and Enter the keypad's; Qt has a separate code for each.
        QTest::newRow("Enter in the list") << QStringList{"End", "Return"} << true;
        QTest::newRow("keypad Enter in the list") << QStringList{"End", "Enter"} << true;
        QTest::newRow("Ctrl+Enter in the list") << QStringList{"End", "Ctrl+Return"} << true;
        QTest::newRow("Tab to OK, Space") << QStringList{"End", "Tab", "Space"} << true;
        QTest::newRow("Tab to OK, Enter") << QStringList{"End", "Tab", "Return"} << true;
        QTest::newRow("Esc in the list") << QStringList{"End", "Escape"} << false;
        // The focus goes from the list to OK and then to Anuluj, so two Tabs reach the cancel
        // button.
        QTest::newRow("Tab to Anuluj, Enter")
            << QStringList{"End", "Tab", "Tab", "Return"} << false;
        QTest::newRow("Esc on OK") << QStringList{"End", "Tab", "Escape"} << false;
    }

    void keys() {
        QFETCH(QStringList, keys);
        QFETCH(bool, imported);
        start();
        writeDatabaseFile(f->path("nowe.kvx"), {"Wisła", "Rzeka.", ""});
        open();
        // The dialog itself: Qt counts a dialog active also while its owner is.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(dialog));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ui::fileList(dialog)));
        const QByteArray file = f->databaseBytes();
        for (const QString& key : keys) {
            QWidget* at = QApplication::focusWidget();
            QVERIFY2(at, qPrintable(key));
            const QKeySequence sequence(key);
            QTest::keyClick(at, sequence[0].key(), sequence[0].keyboardModifiers());
        }
        QCOMPARE(ui::fileList(dialog)->fileName(), QStringLiteral("nowe.kvx")); // the last one
        QVERIFY(!dialog->isVisible());
        QVERIFY(mainWindow->isEnabled());
        QCOMPARE(listItems(*mainWindow).contains(QStringLiteral("Wisła")), imported);
        if (!imported) {
            QCOMPARE(f->databaseBytes(), file);
        }
    }

    void theFileListIsTheFoldersKvxFilesReadAtEachOpening() {
        start();
        writeDatabaseFile(f->path("a.kvx"), {});
        writeDatabaseFile(f->path("B.KVX"), {});
        writeDatabaseFile(f->path(".ukryty.kvx"), {});
        writeDatabaseFile(f->path("inny.txt"), {});
        open();
        QStringList names;
        for (int i = 0; i < ui::fileList(dialog)->count(); ++i) {
            names << ui::fileList(dialog)->item(i)->text();
        }
        QCOMPARE(names, (QStringList{"a.kvx", "B.KVX", "dane.kvx"}));
        QTest::mouseClick(ui::cancelButton(dialog), Qt::LeftButton);
        writeDatabaseFile(f->path("c.kvx"), {});
        open();
        QCOMPARE(ui::fileList(dialog)->count(), 4);
    }

    // The user's own files beside the database stay through a start, a save and an import,
    // whatever their names; only a killed save's own temporary file is cleared away.
    void theUsersFilesBesideTheDatabaseStay() {
        const QStringList users{"dane.kvx.backup",  "dane.kvx.kopia1", "dane.kvx.bak",
                                "dane.kvx.2024-01", "DANE.KVX.abcdef", "kopia.kvx",
                                "hasla.txt"};
        // A killed save of this computer's: no process has a number above the largest the
        // system gives out.
        const QString leftover = store::EntryStore::SaveFilePrefix + store::saveFileComputerTag() +
                                 QStringLiteral("-4194305-Ab12Cd");
        const auto present = [this](const QStringList& names) {
            for (const QString& name : names) {
                if (!QFile::exists(f->path(name))) {
                    qWarning("%s is gone", qPrintable(name));
                    return false;
                }
            }
            return true;
        };
        f = std::make_unique<ProgramFixture>(
            ProgramFixture::database({{"Żubr", "Ssak."}, {"Dąb", "Drzewo."}}, {"Anna Kowal"}));
        for (const QString& name : users) {
            writeDatabaseFile(f->path(name), {"Ola", ""});
        }
        writeDatabaseFile(f->path(leftover), {"Pół", "zapisu"});
        QVERIFY(f->start());
        mainWindow = &f->mainWindow();
        QVERIFY(present(users));
        QVERIFY(!QFile::exists(f->path(leftover)));

        ui::newEntryAction(mainWindow)->trigger();
        editing::NewEntryDialog& newEntryDialog = f->program().newEntryDialog();
        ui::headwordField(newEntryDialog)->setText(QStringLiteral("Klon"));
        ui::descriptionBox(newEntryDialog)->setPlainText(QStringLiteral("Drzewo."));
        ui::authorBox(newEntryDialog)->setText(QStringLiteral("Anna Kowal"));
        QTest::mouseClick(ui::okButton(newEntryDialog), Qt::LeftButton);
        QVERIFY(!newEntryDialog.isVisible());
        QCOMPARE(tablesOnDisk(f->path(".")).entryCount, 3);
        QVERIFY(present(users));

        QApplication::setActiveWindow(mainWindow);
        QVERIFY(QTest::qWaitForWindowActive(mainWindow));
        open();
        importFile(QStringLiteral("kopia.kvx"));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(tablesOnDisk(f->path(".")).authorCount, 2);
        QVERIFY(present(users));
        QCOMPARE(QDir(f->path(".")).entryList(QDir::Files | QDir::Hidden).size(), users.size() + 1);
    }

    // One numbering everywhere: the import names the same line of the file as
    // korvalen-kvx check does, the file's own 1-based line.
    void theImportAndCheckNameTheSameLine_data() {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<int>("line");
        QTest::newRow("a description too long")
            << QByteArray("Ann\r\n\r\nOak\r\n" + QByteArray(32767, 'o') + "\r\n\r\n") << 4;
        QTest::newRow("a headword too long") << QByteArray("Ann\r\n\r\nOak\r\nA tree.\r\n\r\n" +
                                                           QByteArray(201, 'E') + "\r\nTree.\r\n")
                                             << 6;
        QTest::newRow("cut after a first line")
            << QByteArray("Ann\r\n\r\nOak\r\nA tree.\r\n\r\nElm\r\n") << 6;
    }

    void theImportAndCheckNameTheSameLine() {
        QFETCH(QByteArray, plain);
        QFETCH(int, line);
        start();
        const QByteArray scrambled = store::scrambleFile(plain, store::ProgramShiftAmounts);
        QFile file(f->path("wadliwy.kvx"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(scrambled);
        file.close();
        open();
        importFile(QStringLiteral("wadliwy.kvx"));
        QCOMPARE(f->messages.shown.size(), 1);
        const QString refusal = f->messages.shown.first().text;
        QVERIFY2(refusal.contains(QStringLiteral("(wiersz %1)").arg(line)), qPrintable(refusal));

        const kvx::CheckReport report = kvx::checkContent(scrambled);
        const QString prefix = QStringLiteral("wiersz %1: ").arg(line);
        QVERIFY2(std::any_of(report.problems.begin(), report.problems.end(),
                             [&](const QString& p) { return p.startsWith(prefix); }),
                 qPrintable(report.problems.join(QLatin1Char('\n'))));
    }

    // A refusal quotes the file's name as it is: markup in it is not read as markup.
    void aRefusalShowsTheFileNameAsPlainText() {
        start();
        const QString name = QStringLiteral("<b>x & <i>y &amp;.kvx"); // no "/" in a file name
        QFile file(f->path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(store::scrambleFile("Ann\r\n\r\nOak\r\n", store::ProgramShiftAmounts));
        file.close();
        toolkit::QtMessageBoxes real;
        f->messages.passThrough = &real;
        MessageBoxWatcher watcher;
        open();
        importFile(name);
        QCOMPARE(watcher.seen.size(), 1);
        QCOMPARE(watcher.seen.first().format, Qt::PlainText);
        QCOMPARE(watcher.seen.first().text,
                 QStringLiteral("Plik „") + name +
                     QStringLiteral("” jest uszkodzony: kończy się w połowie rekordu (wiersz 3)."));
    }

    // A "%1" or "%2" in a file's name is part of the name, never a place for a number.
    void aRefusalShowsAPercentInTheFileNameAsItIs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("plain");
        QTest::addColumn<QString>("text");
        // If the name were put in first and the line number filled in by a later arg call, the %2
        // in the name could be taken for a place and replaced.
        QTest::newRow("cut short")
            << QStringLiteral("kopia %2.kvx") << QStringList{"Ann", "", "Oak"}
            << QStringLiteral("Plik „kopia %2.kvx” jest uszkodzony: kończy "
                              "się w połowie rekordu (wiersz 3).");
        QStringList tooMany;
        // Together with the two entries from start this comes to 1001, one over the limit.
        for (int i = 1; i <= 999; ++i) {
            tooMany << QStringLiteral("Hasło %1").arg(i) << QStringLiteral("Opis.") << QString();
        }
        // The places stand in reverse order in this name, so a message that filled them would
        // differ from the expected text.
        QTest::newRow("too many entries")
            << QStringLiteral("lista %2 %1.kvx") << tooMany
            << QStringLiteral("Po wczytaniu pliku „lista %2 %1.kvx” baza miałaby ponad 1000 haseł, "
                              "a mieści najwyżej 1000. Nic nie zostało zmienione.");
    }

    void aRefusalShowsAPercentInTheFileNameAsItIs() {
        QFETCH(QString, name);
        QFETCH(QStringList, plain);
        QFETCH(QString, text);
        start();
        writeDatabaseFile(f->path(name), plain);
        open();
        importFile(name);
        QCOMPARE(f->messages.shown.size(), 1);
        // Compared in full, so a place filled anywhere in the message fails the test.
        QCOMPARE(f->messages.shown.first().text, text);
    }

    // A FIFO, a device or a folder named like a database file is not offered: choosing it
    // would wait for ever or fail.
    void onlyRegularFilesAreOffered() {
        start();
        writeDatabaseFile(f->path("zwykly.kvx"), {});
        QVERIFY(QFile::link(QStringLiteral("zwykly.kvx"), f->path("dowiazanie.kvx")));
        for (const char* kind : {"fifo", "link to fifo", "link to device", "folder"}) {
            const QString name =
                QString::fromLatin1(kind).replace(QLatin1Char(' '), '_') + QStringLiteral(".kvx");
            QVERIFY(makeNonRegularFile(f->path(name), QString::fromLatin1(kind)));
        }
        open();
        QStringList names;
        for (int i = 0; i < ui::fileList(dialog)->count(); ++i) {
            names << ui::fileList(dialog)->item(i)->text();
        }
        QCOMPARE(names, (QStringList{"dane.kvx", "dowiazanie.kvx", "zwykly.kvx"}));
    }
};

// The dialogs are widgets, so the main function made here has to create a QApplication.
QTEST_MAIN(TestImport)
#include "tst_import.moc"
