// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "editing/Message.h"
#include "editing/NoweHaslo.h"
#include "main_window/Zor.h"
#include "store/CodePage.h"
#include "store/LineFile.h"
#include "store/LineScrambler.h"
#include "support/EditingHelpers.h"
#include "support/ProgramFixture.h"
#include "toolkit/FileListBox.h"
#include "toolkit/LabelButton.h"
#include "toolkit/SimpleComboBox.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <cerrno>

using toolkit::MessageIcon;

namespace {

void writeKvx(const QString& path, const QStringList& plain) {
    QList<QByteArray> lines;
    for (const QString& line : plain) {
        lines.append(*store::toCodePage(line));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(store::scrambleFile(store::joinLines(lines), store::ProgramCodeKey));
}

QStringList entriesOf(const store::EntryTables& t) {
    QStringList out;
    for (int i = 1; i <= t.PhraseCount; ++i) {
        out << t.PhraseNames[i] + QLatin1Char('=') + t.PhraseTexts[i];
    }
    return out;
}

QStringList authorsOf(const store::EntryTables& t) {
    QStringList out;
    for (int i = 1; i <= t.AuthorCount; ++i) {
        out << t.AuthorNames[i];
    }
    return out;
}

} // namespace

class TestImport : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFixture> f;
    Zor* zor = nullptr;
    Message* dialog = nullptr;

    void start() {
        f = std::make_unique<ProgramFixture>(
            ProgramFixture::database({{"Żubr", "Ssak."}, {"Dąb", "Drzewo."}}, {"Anna Kowal"}));
        QVERIFY(f->start());
        zor = &f->zor();
        QApplication::setActiveWindow(zor);
        QVERIFY(QTest::qWaitForWindowActive(zor));
    }

    void open() {
        QTest::keyClick(zor, Qt::Key_P, Qt::ControlModifier);
        dialog = &f->program().message();
        QVERIFY(dialog->isVisible());
        QVERIFY(!zor->isEnabled());
    }

    void importFile(const QString& name) {
        QVERIFY2(dialog->File->selectFile(name), qPrintable(name));
        QTest::mouseClick(dialog->Label2, Qt::LeftButton);
    }

private slots:
    void cleanup() {
        dialog = nullptr;
        zor = nullptr;
        f.reset();
    }

    void mergesNewEntriesAndAuthorsAndReloads() {
        start();
        writeKvx(f->path("nowe.kvx"), {"Anna Kowal",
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
        zor->List->setListIndex(0);
        open();
        importFile(QStringLiteral("nowe.kvx"));

        QVERIFY(f->messages.shown.isEmpty());
        const auto& tables = f->program().store().tables();
        QCOMPARE(entriesOf(tables), (QStringList{"Żubr=Ssak.", "Dąb=Drzewo.", "żubr=Mały ssak.",
                                                 "Wisła=Rzeka.", "Odra=Bez pustego wiersza."}));
        QCOMPARE(authorsOf(tables), (QStringList{"Anna Kowal", "anna kowal", "Piotr Lis"}));
        QVERIFY(tablesOnDisk(f->path(".")) == tables);
        QVERIFY(!QFile::exists(f->path("hasla.xxx")));
        QCOMPARE(listItems(*zor), (QStringList{"Dąb", "Odra", "Wisła", "żubr", "Żubr"}));
        QCOMPARE(zor->List->ListIndex(), -1);
        QVERIFY(zor->List->text().isEmpty()); // emptied with the list, not left over
        QVERIFY(zor->Text->toPlainText().isEmpty());
        QCOMPARE(zor->LblHasel->text(), QStringLiteral("haseł:  5"));
        toolkit::SimpleComboBox* authors = f->program().noweHaslo().Autorzy;
        QCOMPARE(authors->ListCount(), 3); // each author once, reloaded in full
        QVERIFY(!dialog->isVisible());
        QVERIFY(zor->isEnabled());
        QVERIFY(zor->isVisible());

        // The same file again adds nothing, but still saves and reloads.
        open();
        importFile(QStringLiteral("nowe.kvx"));
        QCOMPARE(f->program().store().tables().PhraseCount, 5);
        QCOMPARE(f->program().store().tables().AuthorCount, 3);
        QCOMPARE(authors->ListCount(), 3);
    }

    void theDatabaseItselfIsRefusedSilently() {
        start();
        const QByteArray file = f->databaseBytes();
        open();
        importFile(QStringLiteral("dane.kvx"));
        QVERIFY(f->messages.shown.isEmpty());
        QVERIFY(dialog->isVisible());
        QVERIFY(!zor->isEnabled());
        QCOMPARE(f->databaseBytes(), file);
    }

    void sameNameInOtherLetterCaseIsImported() {
        start();
        writeKvx(f->path("DANE.KVX"), {"Wisła", "Rzeka."});
        open();
        importFile(QStringLiteral("DANE.KVX"));
        QCOMPARE(f->program().store().tables().PhraseCount, 3);
        QVERIFY(!dialog->isVisible());
    }

    void badFilesAreRefusedAndChangeNothing_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text");
        QTest::newRow("garbage") << QByteArray("\x01\x02\x03\x04\xff\xfe garbage\r\n\x05\x06\r\n",
                                               20)
                                 << "nie jest poprawnym plikiem bazy haseł";
        QTest::newRow("cut after a first line")
            << QByteArray("Ann\r\n\r\nDqb\r\n") << "kończy się w połowie rekordu";
    }

    void badFilesAreRefusedAndChangeNothing() {
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        start();
        QFile bad(f->path("zly.kvx"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(content);
        bad.close();
        const QByteArray file = f->databaseBytes();
        const auto before = f->program().store().tables();
        open();
        importFile(QStringLiteral("zly.kvx"));
        QCOMPARE(f->messages.shown.size(), 1);
        const auto& box = f->messages.shown.first();
        QCOMPARE(box.title, QStringLiteral("Z pliku"));
        QCOMPARE(box.icon, MessageIcon::Error);
        QVERIFY2(box.text.contains(text), qPrintable(box.text));
        QCOMPARE(f->databaseBytes(), file);
        QVERIFY(f->program().store().tables() == before);
        QVERIFY(dialog->isVisible());
        QVERIFY(!QFile::exists(f->path("hasla.xxx")));
    }

    void anEmptyFileAddsNothing() {
        start();
        writeKvx(f->path("pusty.kvx"), {});
        open();
        importFile(QStringLiteral("pusty.kvx"));
        QVERIFY(f->messages.shown.isEmpty());
        QCOMPARE(f->program().store().tables().PhraseCount, 2);
        QVERIFY(!dialog->isVisible());
    }

    void nothingSelectedIsRefused() {
        start();
        open();
        QTest::mouseClick(dialog->Label2, Qt::LeftButton);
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
        writeKvx(f->path("duzy.kvx"), plain);
        const QByteArray file = f->databaseBytes();
        open();
        importFile(QStringLiteral("duzy.kvx"));
        QCOMPARE(f->messages.shown.size(), 1);
        QVERIFY2(f->messages.shown.first().text.contains(QStringLiteral("miałaby 1001 haseł")),
                 qPrintable(f->messages.shown.first().text));
        QCOMPARE(f->program().store().tables().PhraseCount, 2);
        QCOMPARE(f->databaseBytes(), file);
    }

    void failedSaveChangesNothing() {
        start();
        writeKvx(f->path("nowe.kvx"), {"Wisła", "Rzeka."});
        const QByteArray file = f->databaseBytes();
        const auto before = f->program().store().tables();
        f->program().store().setFaultForTesting(
            [](store::FileStep s) { return s == store::FileStep::WriteDatabase ? ENOSPC : 0; });
        open();
        importFile(QStringLiteral("nowe.kvx"));
        QCOMPARE(f->messages.shown.size(), 1);
        QVERIFY(f->messages.shown.first().text.contains(QStringLiteral("brak miejsca na dysku")));
        QCOMPARE(f->databaseBytes(), file);
        QVERIFY(f->program().store().tables() == before);
        QCOMPARE(listItems(*zor), (QStringList{"Dąb", "Żubr"}));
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
        writeKvx(f->path("nowe.kvx"), {"Wisła", "Rzeka."});
        zor->List->setListIndex(1);
        const QString shown = zor->Text->toPlainText();
        const QByteArray file = f->databaseBytes();
        open();
        QVERIFY(dialog->File->selectFile(QStringLiteral("nowe.kvx")));
        if (closeRequest) {
            dialog->close();
        } else {
            QTest::mouseClick(dialog->Label1, Qt::LeftButton);
        }
        QVERIFY(!dialog->isVisible());
        QVERIFY(zor->isEnabled());
        QCOMPARE(f->databaseBytes(), file);
        QCOMPARE(zor->Text->toPlainText(), shown);
        QCOMPARE(zor->List->ListIndex(), 1);
        QCOMPARE(f->program().store().tables().PhraseCount, 2);
    }

    void theFileListIsTheFoldersKvxFilesReadAtEachOpening() {
        start();
        writeKvx(f->path("a.kvx"), {});
        writeKvx(f->path("B.KVX"), {});
        writeKvx(f->path(".ukryty.kvx"), {});
        writeKvx(f->path("inny.txt"), {});
        open();
        QStringList names;
        for (int i = 0; i < dialog->File->count(); ++i) {
            names << dialog->File->item(i)->text();
        }
        QCOMPARE(names, (QStringList{"a.kvx", "B.KVX", "dane.kvx"}));
        QTest::mouseClick(dialog->Label1, Qt::LeftButton);
        writeKvx(f->path("c.kvx"), {});
        open();
        QCOMPARE(dialog->File->count(), 4);
    }
};

QTEST_MAIN(TestImport)
#include "tst_import.moc"
