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

#include <QApplication>
#include <QTest>

#include <algorithm>

using toolkit::MessageAnswer;

namespace {

// Every description holds "Opis" and ends in a word no other entry has.
const QList<QPair<QString, QString>> Sample{{"Unia lubelska", "Opis unii zawartej w Lublinie."},
                                            {"Hołd pruski", "Opis hołdu złożonego w Krakowie."},
                                            {"Wisła", "Opis rzeki i jej dorzecza."},
                                            {"Odra", "Opis rzeki granicznej."}};

QStringList sorted(QStringList list) {
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

// Every kind of change, made by this copy through its windows or by another copy on the disk,
// is followed by every view: after each, the main list, the count, the description shown and
// the search's hits agree with what the disk holds, and each hit opens its own entry.
class TestViewsFollow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFixture> f;
    main_window::MainWindow* mainWindow = nullptr;

    QString folder() const { return f->path(QStringLiteral(".")); }

    static void activate(QWidget* window) {
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    void choose(const QString& headword) {
        const int row = int(listItems(*mainWindow).indexOf(headword));
        QVERIFY(row >= 0);
        QVERIFY(ui::list(mainWindow)->chooseRow(row));
    }

    // The search's hits for a query, as headwords in the order shown; the dialog stays open.
    QStringList hitsFor(const QString& query) {
        QTest::keyClick(mainWindow, Qt::Key_F, Qt::ControlModifier);
        search::SearchDialog& dialog = f->program().searchDialog();
        if (!dialog.isVisible()) {
            return {QStringLiteral("<no search>")};
        }
        activate(&dialog);
        QTest::keyClicks(ui::queryField(dialog), query);
        QStringList hits;
        const QAbstractItemModel* rows = ui::hitList(dialog)->model();
        for (int i = 0; i < rows->rowCount(); ++i) {
            if (rows->flags(rows->index(i, 0)) & Qt::ItemIsSelectable) {
                hits << rows->index(i, 0).data().toString().section(QStringLiteral(" — "), 0, 0);
            }
        }
        return hits;
    }

    // Chooses the hit of this headword in the open search with the keyboard.
    void chooseHit(const QStringList& hits, const QString& headword) {
        search::SearchDialog& dialog = f->program().searchDialog();
        const qsizetype row = hits.indexOf(headword);
        QVERIFY2(row >= 0, qPrintable(headword + QStringLiteral(" not found")));
        for (qsizetype i = 0; i < row; ++i) {
            QTest::keyClick(ui::queryField(dialog), Qt::Key_Down);
        }
        QTest::keyClick(ui::queryField(dialog), Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        activate(mainWindow);
    }

    void closeSearch() {
        search::SearchDialog& dialog = f->program().searchDialog();
        QTest::keyClick(ui::queryField(dialog), Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        activate(mainWindow);
    }

    // The views against the disk, read by a copy of its own.
    void expectAgreement(const QString& step) {
        model::EntryDatabase disk(folder());
        QVERIFY2(disk.load().ok(), qPrintable(step));
        const QStringList headwords = disk.headwords();
        QVERIFY2(sorted(listItems(*mainWindow)) == sorted(headwords), qPrintable(step));
        QCOMPARE(ui::entryCount(mainWindow)->text(), model::entryCountText(disk.count()));
        const int current = ui::list(mainWindow)->chosenRow();
        if (current >= 0) {
            QCOMPARE(ui::descriptionBox(mainWindow)->toPlainText(),
                     disk.descriptionOf(ui::list(mainWindow)->rowText(current)).value_or("<gone>"));
        }
        QStringList all = hitsFor(QStringLiteral("opis"));
        closeSearch();
        QVERIFY2(sorted(all) == sorted(headwords),
                 qPrintable(step + QStringLiteral(": ") + all.join(QStringLiteral(", "))));
        for (const model::Entry& entry : disk.entries()) {
            const QString word = entry.description.section(QLatin1Char(' '), -1).chopped(1);
            const QStringList hits = hitsFor(word);
            chooseHit(hits, entry.headword);
            const int chosen = ui::list(mainWindow)->chosenRow();
            QVERIFY(chosen >= 0);
            QCOMPARE(ui::list(mainWindow)->rowText(chosen), entry.headword);
            QCOMPARE(ui::descriptionBox(mainWindow)->toPlainText(), entry.description);
        }
    }

private slots:
    void cleanup() {
        mainWindow = nullptr;
        f.reset();
    }

    void everyKindOfChangeIsFollowed() {
        f = std::make_unique<ProgramFixture>(ProgramFixture::database(Sample, {"Anna Kowal"}));
        QVERIFY(f->start());
        mainWindow = &f->mainWindow();
        activate(mainWindow);
        expectAgreement(QStringLiteral("loaded"));

        QTest::keyClick(mainWindow, Qt::Key_N, Qt::ControlModifier);
        editing::NewEntryDialog& newEntry = f->program().newEntryDialog();
        ui::headwordField(newEntry)->insert(QStringLiteral("Zamek"));
        ui::descriptionBox(newEntry)->setPlainText(QStringLiteral("Opis warowni."));
        ui::authorBox(newEntry)->setText(QStringLiteral("Anna Kowal"));
        QTest::mouseClick(ui::okButton(newEntry), Qt::LeftButton);
        activate(mainWindow);
        expectAgreement(QStringLiteral("added"));

        choose(QStringLiteral("Hołd pruski"));
        f->messages.answer({MessageAnswer::Yes});
        QTest::keyClick(mainWindow, Qt::Key_D, Qt::ControlModifier);
        expectAgreement(QStringLiteral("deleted"));

        choose(QStringLiteral("Wisła"));
        QTest::keyClick(mainWindow, Qt::Key_E, Qt::ControlModifier);
        editing::CorrectEntryDialog& correction = f->program().correctEntryDialog();
        ui::descriptionBox(correction)
            ->setPlainText(QStringLiteral("Opis rzeki i jej dorzecza, kajakami."));
        QTest::mouseClick(ui::okButton(correction), Qt::LeftButton);
        activate(mainWindow);
        expectAgreement(QStringLiteral("corrected"));

        writeDatabaseFile(f->path("inne.kvx"),
                          {"Piotr Lis", "", "Warta", "Opis dopływu Odry.", ""});
        QTest::keyClick(mainWindow, Qt::Key_P, Qt::ControlModifier);
        editing::ImportDialog& import = f->program().importDialog();
        QVERIFY(ui::fileList(import)->selectFile(QStringLiteral("inne.kvx")));
        QTest::mouseClick(ui::okButton(import), Qt::LeftButton);
        activate(mainWindow);
        expectAgreement(QStringLiteral("imported"));

        for (const char* undone : {"import undone", "correction undone", "deletion undone"}) {
            QTest::keyClick(mainWindow, Qt::Key_Z, Qt::ControlModifier);
            expectAgreement(QString::fromLatin1(undone));
        }
        QTest::keyClick(mainWindow, Qt::Key_Y, Qt::ControlModifier);
        expectAgreement(QStringLiteral("deletion redone"));
        QTest::keyClick(mainWindow, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        expectAgreement(QStringLiteral("correction redone"));

        // Another copy adds one entry and removes another; the main window finds it on the
        // disk by itself.
        choose(QStringLiteral("Odra"));
        {
            model::EntryDatabase other(folder());
            QVERIFY(other.load().ok());
            QVERIFY(other
                        .addEntry(QStringLiteral("Bug"), QStringLiteral("Opis rzeki wschodniej."),
                                  QStringLiteral("Anna Kowal"))
                        .ok());
            QVERIFY(other.deleteEntry(QStringLiteral("Unia lubelska")).ok());
            QVERIFY(other
                        .correctEntry(*other.entryNamed(QStringLiteral("Odra")),
                                      QStringLiteral("Odra"),
                                      QStringLiteral("Opis rzeki granicznej i szerokiej."), {})
                        .ok());
        }
        QTRY_VERIFY(listItems(*mainWindow).contains(QStringLiteral("Bug")));
        QCOMPARE(ui::descriptionBox(mainWindow)->toPlainText(),
                 QStringLiteral("Opis rzeki granicznej i szerokiej."));
        expectAgreement(QStringLiteral("another copy's change"));
        QVERIFY(f->messages.shown.size() == 1); // the deletion's question alone
    }
};

QTEST_MAIN(TestViewsFollow)
#include "tst_viewsfollow.moc"
