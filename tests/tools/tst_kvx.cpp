// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// korvalen-kvx as its users run it: a separate process, files in a folder, exit codes.
#include "store/CodePage.h"
#include "store/DatabaseLock.h"
#include "store/EntryStore.h"
#include "store/LineFile.h"
#include "store/LineScrambler.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

struct Run {
    int exitCode;
    QString out;
    QString err;
};

Run kvx(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(KVX_PATH), args);
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

void writeText(const QString& path, const QString& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

const QString Sample = QStringLiteral("Zofia Brzęczyszczyk\n\nAdam Nowak\n\n"
                                      "Żubr\nNajwiększy ssak lądowy Europy.\n\n"
                                      "Łódź\nMiasto w środkowej Polsce.\n\n"
                                      "Wisła\nNajdłuższa rzeka Polski, 1047 km.\n\n");

} // namespace

class TestKvx : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Encodes plain text into a .kvx of the folder and returns its path.
    QString encoded(const QString& name, const QString& text) {
        writeText(path(name + QStringLiteral(".txt")), text);
        const Run r = kvx({QStringLiteral("encode"), path(name + QStringLiteral(".txt")),
                           path(name + QStringLiteral(".kvx"))});
        if (r.exitCode != 0) {
            qWarning("%s", qPrintable(r.err));
        }
        return path(name + QStringLiteral(".kvx"));
    }

private slots:
    void encodeDecodeRoundTrip() {
        const QString file = encoded(QStringLiteral("sample"), Sample);
        const Run decoded = kvx({QStringLiteral("decode"), file});
        QCOMPARE(decoded.exitCode, 0);
        QCOMPARE(decoded.out, Sample);

        const Run checked = kvx({QStringLiteral("check"), file});
        QCOMPARE(checked.exitCode, 0);
        QCOMPARE(checked.out, QStringLiteral("hasła: 3\nautorzy: 2\nbez problemów\n"));
    }

    void encodeRefusesTextItCannotCarry() {
        writeText(path("bad.txt"), QStringLiteral("Ann\n\nPi\nLiczba π.\n\nKropka\nZnak ˙.\n\n"));
        const Run r = kvx({QStringLiteral("encode"), path("bad.txt"), path("bad.kvx")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("wiersz 4: Znaku „π”")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("wiersz 7: Znaku „˙”")), qPrintable(r.err));
        QVERIFY(!QFile::exists(path("bad.kvx")));
    }

    void encodeRefusesACutRecord() {
        writeText(path("cut.txt"), QStringLiteral("Oak\nA tree.\n\nElm\n"));
        const Run r = kvx({QStringLiteral("encode"), path("cut.txt"), path("cut.kvx")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains(QStringLiteral("wiersz 4")));
        QVERIFY(!QFile::exists(path("cut.kvx")));
    }

    void checkListsEveryProblem_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        QTest::newRow("headwords equal ignoring case")
            << QStringLiteral("Żubr\nSsak.\n\nŻUBR\nTeż ssak.\n\n")
            << QStringLiteral("wiersz 4: hasło „ŻUBR” powtarza hasło z wiersza 1");
        QTest::newRow("author twice") << QStringLiteral("Ann\n\nAnn\n\n")
                                      << QStringLiteral("wiersz 3: autor „Ann” powtarza autora");
        QTest::newRow("tab is fine but a bell is not")
            << QStringLiteral("Oak\nA\ttree\x07.\n\n")
            << QStringLiteral("wiersz 2: Tekst zawiera niewidoczny znak sterujący U+0007");
        QTest::newRow("over capacity") << [] {
            QString t;
            for (int i = 0; i < 101; ++i) {
                t += QStringLiteral("Autor %1\n\n").arg(i);
            }
            return t;
        }() << QStringLiteral("plik ma 101 autorów, a program mieści najwyżej 100.");
    }

    void checkListsEveryProblem() {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        // encode refuses some of these, so the file is scrambled here directly.
        QStringList lines = text.split(QLatin1Char('\n'));
        lines.removeLast();
        QList<QByteArray> plain;
        for (const QString& line : lines) {
            plain.append(*store::toCodePage(line));
        }
        const QString file = path(QStringLiteral("case.kvx"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(store::scrambleFile(store::joinLines(plain), store::ProgramCodeKey));
        out.close();
        const Run r = kvx({QStringLiteral("check"), file});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains(problem), qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("problemy: ")));
    }

    // A last line without its CR LF is a problem for check (the file may have been cut
    // short), though the program itself still reads the record.
    void checkReportsALastLineWithoutItsLineEnd() {
        const QByteArray whole = store::scrambleFile(
            QByteArrayLiteral("Ann\r\n\r\nOak\r\nA tree.\r\n"), store::ProgramCodeKey);
        QFile out(path(QStringLiteral("dane.kvx")));
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(whole.chopped(2));
        out.close();
        const Run r = kvx({QStringLiteral("check"), path(QStringLiteral("dane.kvx"))});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains(QStringLiteral("wiersz 4: ostatni wiersz nie kończy się znakami "
                                               "CR LF")),
                 qPrintable(r.out));
        store::EntryStore store(m_dir.path());
        QVERIFY(!store.load());
        QCOMPARE(store.tables().PhraseCount, 1);
        QCOMPARE(store.tables().PhraseTexts[1], QStringLiteral("A tree."));

        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(whole);
        out.close();
        QCOMPARE(kvx({QStringLiteral("check"), path(QStringLiteral("dane.kvx"))}).exitCode, 0);
    }

    // Writing over a database waits for the program's load or save, as another copy would;
    // one that stays locked is left as it is.
    void encodeOverADatabaseTakesItsLock() {
        const QString file = encoded(QStringLiteral("sample"), Sample);
        QFile before(file);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray original = before.readAll();
        before.close();
        auto program = std::make_unique<store::DatabaseLock>(QFileInfo(file).absolutePath());
        QCOMPARE(program->acquire(0), store::DatabaseLock::State::Held);
        writeText(path("inne.txt"), QStringLiteral("Ola\n\n"));
        const Run r = kvx({QStringLiteral("encode"), path("inne.txt"), file});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("inną kopię programu Korvalen")), qPrintable(r.err));
        QFile after(file);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), original);
        after.close(); // Windows replaces no file that is open
        program.reset();
        const Run again = kvx({QStringLiteral("encode"), path("inne.txt"), file});
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    }

    void badCallsAndMissingFiles() {
        QCOMPARE(kvx({}).exitCode, 2);
        QCOMPARE(kvx({QStringLiteral("shred"), QStringLiteral("x")}).exitCode, 2);
        QCOMPARE(kvx({QStringLiteral("decode")}).exitCode, 2);
        const Run help = kvx({QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains(QStringLiteral("korvalen-kvx check PLIK.kvx")));
        const Run version = kvx({QStringLiteral("--version")});
        QCOMPARE(version.exitCode, 0);
        QVERIFY2(version.out.startsWith(QStringLiteral("korvalen-kvx 1.0\n")),
                 qPrintable(version.out));

        const Run missing = kvx({QStringLiteral("decode"), path("nie-ma.kvx")});
        QCOMPARE(missing.exitCode, 1);
        QVERIFY2(missing.err.contains(QStringLiteral("plik lub folder nie istnieje")),
                 qPrintable(missing.err));
        QCOMPARE(kvx({QStringLiteral("check"), path("nie-ma.kvx")}).exitCode, 1);

        const Run noFolder = kvx({QStringLiteral("decode"), path("nie-ma/baza.kvx")});
        QCOMPARE(noFolder.exitCode, 1);
        QVERIFY2(noFolder.err.contains(QStringLiteral("plik lub folder nie istnieje")),
                 qPrintable(noFolder.err));
        writeText(path("ok.txt"), QStringLiteral("Ann\n\n"));
        const Run noTarget =
            kvx({QStringLiteral("encode"), path("ok.txt"), path("nie-ma/baza.kvx")});
        QCOMPARE(noTarget.exitCode, 1);
        QVERIFY2(noTarget.err.contains(QStringLiteral("nie można zapisać pliku")) &&
                     noTarget.err.contains(QStringLiteral("plik lub folder nie istnieje")),
                 qPrintable(noTarget.err));
    }
};

QTEST_GUILESS_MAIN(TestKvx)
#include "tst_kvx.moc"
