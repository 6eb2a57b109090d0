// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// korvalen-kvx as its users run it: a separate process, files in a folder, exit codes.
#include "model/Messages.h"
#include "store/CodePage.h"
#include "store/DatabaseLock.h"
#include "store/EntryStore.h"
#include "store/LineFile.h"
#include "store/LineScrambler.h"
#include "store/LockHolder.h"
#include "support/NeedsRoot.h"
#include "support/StoreReports.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

struct Run {
    int exitCode;
    QString out;
    QString err;
    QByteArray outBytes;
};

Run finished(QProcess& p) {
    const bool ended = p.waitForFinished(30000);
    const QByteArray out = p.readAllStandardOutput();
    return {ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(out), QString::fromUtf8(p.readAllStandardError()), out};
}

Run kvx(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(KVX_PATH), args);
    return finished(p);
}

// Runs the tool in folder with input on its standard input; prepare sets up the rest.
Run kvxIn(const QString& folder, const QStringList& args, const QByteArray& input = {},
          const std::function<void(QProcess&)>& prepare = {}) {
    QProcess p;
    p.setWorkingDirectory(folder);
    if (prepare) {
        prepare(p);
    }
    p.start(QStringLiteral(KVX_PATH), args);
    if (!input.isEmpty()) {
        p.write(input);
    }
    p.closeWriteChannel();
    return finished(p);
}

// The tool in a pipeline, each command's standard output the next one's standard input, as a
// shell runs "korvalen-kvx decode - | korvalen-kvx encode - out.kvx". The exit code is the
// first that is not 0; the error output is all of theirs.
Run pipeline(const QString& folder, const QList<QStringList>& commands, const QByteArray& input) {
    std::vector<std::unique_ptr<QProcess>> processes;
    for (qsizetype i = 0; i < commands.size(); ++i) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->setWorkingDirectory(folder);
    }
    for (size_t i = 0; i + 1 < processes.size(); ++i) {
        processes[i]->setStandardOutputProcess(processes[i + 1].get());
    }
    for (size_t i = 0; i < processes.size(); ++i) {
        processes[i]->start(QStringLiteral(KVX_PATH), commands[qsizetype(i)]);
    }
    processes.front()->write(input);
    processes.front()->closeWriteChannel();
    Run result{0, {}, {}, {}};
    for (auto& process : processes) {
        const Run each = finished(*process);
        if (result.exitCode == 0) {
            result.exitCode = each.exitCode;
        }
        result.err += each.err;
        result.out = each.out;
        result.outBytes = each.outBytes;
    }
    return result;
}

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The database file of a plain text, made here without the tool.
QByteArray databaseOf(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.removeLast();
    QList<QByteArray> plain;
    for (const QString& line : lines) {
        plain.append(*store::toCodePage(line));
    }
    return store::scrambleFile(store::joinLines(plain), store::ProgramShiftAmounts);
}

#ifndef Q_OS_WIN
// A shell script run in folder, with the tool as $KVX: for names whose bytes are not UTF-8,
// which a QProcess argument cannot carry.
Run shell(const QString& folder, const QString& script) {
    QProcess p;
    p.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KVX"), QStringLiteral(KVX_PATH));
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    return finished(p);
}

// What each file of a folder holds, by name; a folder or a special file shows as its kind.
QMap<QString, QByteArray> listing(const QString& folder) {
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        files.insert(info.fileName(), info.isSymLink() ? "link to " + info.symLinkTarget().toUtf8()
                                      : info.isDir()   ? QByteArray("folder")
                                      : info.isFile()  ? contentOf(info.filePath())
                                                       : QByteArray("special"));
    }
    return files;
}

// A database larger than a small disk of 20 KB: 40 entries of a thousand characters and more.
QString largeSample() {
    QString text = QStringLiteral("Zofia Brzęczyszczyk\n\n");
    for (int i = 1; i <= 40; ++i) {
        text += QStringLiteral("Hasło %1\n").arg(i) +
                QStringLiteral("Źdźbło trawy, łąka i żółw. ").repeated(40) + QStringLiteral("\n\n");
    }
    return text;
}

struct stat statOf(const QString& path) {
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}
#endif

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
        QTest::newRow("headwords with a percent sign and a digit")
            << QStringLiteral("Wzrost o 5%3\nOpis.\n\nWZROST O 5%3\nTeż.\n\n")
            << QStringLiteral("wiersz 4: hasło „WZROST O 5%3” powtarza hasło z wiersza 1 ");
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
        out.write(store::scrambleFile(store::joinLines(plain), store::ProgramShiftAmounts));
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
            QByteArrayLiteral("Ann\r\n\r\nOak\r\nA tree.\r\n"), store::ProgramShiftAmounts);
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
        QVERIFY(!storeReport(store.load()));
        QCOMPARE(store.tables().entryCount, 1);
        QCOMPARE(store.tables().descriptions[1], QStringLiteral("A tree."));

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
        QCOMPARE(lockTaken(program->acquire(0)), LockTaken::Held);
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

    // The tool's calls and their answers: the help lists the commands, the streams and the
    // exit codes; an unknown option is a wrong call; a missing file is a problem with a file.
    void callsAndTheirAnswers_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("out");
        QTest::addColumn<QStringList>("err");
        const QStringList help{QStringLiteral("korvalen-kvx decode PLIK.kvx"),
                               QStringLiteral("korvalen-kvx encode TEKST.txt PLIK.kvx"),
                               QStringLiteral("korvalen-kvx check PLIK.kvx"),
                               QStringLiteral("można podać „-”: polecenie czyta wtedy standardowe "
                                              "wejście"),
                               QStringLiteral("„-” w miejscu PLIK.kvx polecenia encode wypisuje "
                                              "bazę na\nstandardowe wyjście"),
                               QStringLiteral("Po „--” żaden argument nie jest już opcją"),
                               QStringLiteral("0  gotowe"),
                               QStringLiteral("1  problem z plikiem"),
                               QStringLiteral("2  błędne wywołanie")};
        QTest::newRow("--help") << QStringList{"--help"} << 0 << help << QStringList{};
        QTest::newRow("-h") << QStringList{"-h"} << 0 << help << QStringList{};
        QTest::newRow("--help after a command")
            << QStringList{"decode", "--help"} << 0 << help << QStringList{};
        QTest::newRow("an unknown option")
            << QStringList{"--bogus"} << 2 << QStringList{}
            << QStringList{"korvalen-kvx: nieznana opcja „--bogus”.", "Użycie:"};
        QTest::newRow("an unknown option after the command")
            << QStringList{"decode", "-x", "dane.kvx"} << 2 << QStringList{}
            << QStringList{"nieznana opcja „-x”"};
        QTest::newRow("only --") << QStringList{"--"} << 2 << QStringList{}
                                 << QStringList{"brak polecenia"};
        QTest::newRow("an unknown command")
            << QStringList{"shred", "dane.kvx"} << 2 << QStringList{}
            << QStringList{"nieznane polecenie „shred”"};
        QTest::newRow("check of a missing file")
            << QStringList{"check", "nie-ma.kvx"} << 1 << QStringList{}
            << QStringList{"korvalen-kvx: nie można odczytać pliku „nie-ma.kvx”: plik lub folder "
                           "nie istnieje."};
    }

    void callsAndTheirAnswers() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QStringList, out);
        QFETCH(QStringList, err);
        const Run r = kvxIn(m_dir.path(), args);
        QCOMPARE(r.exitCode, exitCode);
        for (const QString& text : out) {
            QVERIFY2(r.out.contains(text), qPrintable(text + QStringLiteral(" in:\n") + r.out));
        }
        for (const QString& text : err) {
            QVERIFY2(r.err.contains(text), qPrintable(text + QStringLiteral(" in:\n") + r.err));
        }
        if (out.isEmpty()) {
            QCOMPARE(r.out, QString());
        }
    }

    // "-" is standard input for what a command reads and standard output for what encode
    // writes, "--" ends the options, and a pipe is read like a file.
    void pipesAndStandardStreams_data() {
        QTest::addColumn<QList<QStringList>>("commands");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("written"); // what nowe.kvx holds afterwards, if anything
        const QByteArray database = databaseOf(Sample);
        const QByteArray text = Sample.toUtf8();
        using Commands = QList<QStringList>;
        QTest::newRow("cat dane.kvx | decode -")
            << Commands{{"decode", "-"}} << database << text << QByteArray();
        QTest::newRow("cat dane.kvx | check -")
            << Commands{{"check", "-"}} << database
            << QByteArray("hasła: 3\nautorzy: 2\nbez problemów\n") << QByteArray();
        QTest::newRow("decode -- dane.kvx")
            << Commands{{"decode", "--", "dane.kvx"}} << QByteArray() << text << QByteArray();
        QTest::newRow("decode -- -dane.kvx")
            << Commands{{"decode", "--", "-dane.kvx"}} << QByteArray() << text << QByteArray();
        QTest::newRow("decode - | encode - nowe.kvx")
            << Commands{{"decode", "-"}, {"encode", "-", "nowe.kvx"}} << database << QByteArray()
            << database;
        QTest::newRow("encode tekst.txt - | decode -")
            << Commands{{"encode", "tekst.txt", "-"}, {"decode", "-"}} << QByteArray() << text
            << QByteArray();
        QTest::newRow("encode - -")
            << Commands{{"encode", "-", "-"}} << text << database << QByteArray();
#ifndef Q_OS_WIN
        QTest::newRow("cat dane.kvx | decode /dev/stdin")
            << Commands{{"decode", "/dev/stdin"}} << database << text << QByteArray();
#endif
    }

    void pipesAndStandardStreams() {
        QFETCH(QList<QStringList>, commands);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, written);
        const QTemporaryDir folder;
        const QDir dir(folder.path());
        for (const char* name : {"dane.kvx", "-dane.kvx"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(databaseOf(Sample));
        }
        writeText(dir.filePath("tekst.txt"), Sample);
        const Run r = pipeline(folder.path(), commands, input);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.outBytes, out);
        QCOMPARE(QFileInfo::exists(dir.filePath("nowe.kvx")), !written.isEmpty());
        if (!written.isEmpty()) {
            QCOMPARE(contentOf(dir.filePath("nowe.kvx")), written);
        }
        QCOMPARE(QFileInfo::exists(dir.filePath("-")), false);
    }

    // Text that is not UTF-8 (a Polish code page, UTF-16) is refused as such, naming its line.
    void textThatIsNotUtf8IsRefusedWithItsLine_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("fromStandardInput");
        QTest::addColumn<QString>("message");
        const QString file = QStringLiteral("korvalen-kvx: plik „tekst.txt” nie jest tekstem w "
                                            "kodowaniu UTF-8 (wiersz %1)");
        const auto utf16 = [](const QString& text, bool bigEndian, bool mark) {
            QStringEncoder encoder(
                bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
            return QByteArray(encoder(text));
        };
        QTest::newRow("ISO-8859-2 on line 3")
            << QByteArray("Ann\n\nHas\xb3o\nOpis.\n\n") << false << file.arg(3) + QLatin1Char('.');
        QTest::newRow("Windows-1250 on line 4, CR LF")
            << QByteArray("Ann\r\n\r\n\xc5\x81\xc4\x85ka\r\nZ\xb9"
                          "bek\r\n\r\n")
            << false << file.arg(4) + QLatin1Char('.');
        QTest::newRow("a letter cut off at the end")
            << QByteArray("Ann\n\nOak\nA tree \xc5") << false << file.arg(4) + QLatin1Char('.');
        QTest::newRow("an overlong form")
            << QByteArray("Ann\n\n\xc0\xafx\nOpis.\n\n") << false << file.arg(3) + QLatin1Char('.');
        QTest::newRow("UTF-16LE with its mark") << utf16(Sample, false, true) << false
                                                << file.arg(1) + QStringLiteral(", tylko w UTF-16");
        QTest::newRow("UTF-16BE with its mark") << utf16(Sample, true, true) << false
                                                << file.arg(1) + QStringLiteral(", tylko w UTF-16");
        QTest::newRow("UTF-16LE without a mark")
            << utf16(Sample, false, false) << false
            << file.arg(1) + QStringLiteral(": zawiera bajt zerowy, jak tekst w UTF-16");
        QTest::newRow("ISO-8859-2 from standard input")
            << QByteArray("Ann\n\nHas\xb3o\nOpis.\n\n") << true
            << QStringLiteral("korvalen-kvx: standardowe wejście nie jest tekstem w kodowaniu "
                              "UTF-8 (wiersz 3).");
    }

    void textThatIsNotUtf8IsRefusedWithItsLine() {
        QFETCH(QByteArray, text);
        QFETCH(bool, fromStandardInput);
        QFETCH(QString, message);
        const QTemporaryDir folder;
        QFile f(QDir(folder.path()).filePath("tekst.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        const Run r =
            kvxIn(folder.path(), {"encode", fromStandardInput ? "-" : "tekst.txt", "nowe.kvx"},
                  fromStandardInput ? text : QByteArray());
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("Zapisz ten tekst w UTF-8")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("nie zapisano pliku „nowe.kvx”")),
                 qPrintable(r.err));
        QVERIFY2(!r.err.contains(QStringLiteral("U+FFFD")), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(QDir(folder.path()).filePath("nowe.kvx")));
    }

#ifndef Q_OS_WIN
    // Every write to standard output and its last flush and close are checked: what did not
    // arrive fails the command with a message, and a database file is never left half written
    // under its name. "small" is a folder with a database in it, for some rows on a full disk.
    void writeFailuresAreReported_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("output"); // "pipe", "/dev/full", "closed" or a file
        QTest::addColumn<bool>("smallDisk");
        QTest::addColumn<QString>("message");
        const QString noSpace = QStringLiteral("korvalen-kvx: nie można pisać na standardowe "
                                               "wyjście (brak miejsca na dysku), więc to, co "
                                               "zostało na nie wypisane, jest niepełne.");
        QTest::newRow("decode to /dev/full")
            << QStringList{"decode", "duza.kvx"} << "/dev/full" << false << noSpace;
        QTest::newRow("check to /dev/full")
            << QStringList{"check", "duza.kvx"} << "/dev/full" << false << noSpace;
        QTest::newRow("encode - to /dev/full")
            << QStringList{"encode", "duza.txt", "-"} << "/dev/full" << false << noSpace;
        QTest::newRow("--help to /dev/full")
            << QStringList{"--help"} << "/dev/full" << false << noSpace;
        QTest::newRow("decode, standard output closed")
            << QStringList{"decode", "duza.kvx"} << "closed" << false
            << QStringLiteral("korvalen-kvx: nie można pisać na standardowe wyjście (nie jest "
                              "otwarte do zapisu)");
        QTest::newRow("decode > a file on a full disk")
            << QStringList{"decode", "duza.kvx"} << "small/hasla.txt" << true << noSpace;
        QTest::newRow("encode into a file on a full disk")
            << QStringList{"encode", "duza.txt", "small/baza.kvx"} << "pipe" << true
            << QStringLiteral("korvalen-kvx: nie można zapisać pliku „small/baza.kvx”: brak "
                              "miejsca na dysku. Nic nie zostało zmienione.");
        QTest::newRow("encode into a folder")
            << QStringList{"encode", "duza.txt", "small"} << "pipe" << false
            << QStringLiteral("korvalen-kvx: nie zapisano pliku „small”: w tym miejscu jest "
                              "folder, a nie plik; nic w nim nie zostało zmienione.");
    }

    void writeFailuresAreReported() {
        QFETCH(QStringList, args);
        QFETCH(QString, output);
        QFETCH(bool, smallDisk);
        QFETCH(QString, message);
        QTemporaryDir folder;
        const QDir dir(folder.path());
        QVERIFY(dir.mkdir(QStringLiteral("small")));
        const QString small = dir.filePath(QStringLiteral("small"));
        bool mounted = false;
        const auto unmount = qScopeGuard([&] {
            if (mounted) {
                QProcess::execute(QStringLiteral("umount"), {small});
            }
        });
        if (smallDisk) {
            if (::geteuid() != 0) {
                KORVALEN_SKIP_WITHOUT_ROOT(
                    "a full disk is a small tmpfs, and mounting it needs root");
            }
            if (QProcess::execute(QStringLiteral("mount"),
                                  {"-t", "tmpfs", "-o", "size=20k", "tmpfs", small}) != 0) {
                KORVALEN_SKIP_WITHOUT_ROOT("this machine does not let tests mount a filesystem");
            }
            mounted = true;
        }
        QFile old(dir.filePath(QStringLiteral("small/baza.kvx")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        QVERIFY(old.write(databaseOf(QStringLiteral("Ola\n\n"))) > 0);
        old.close();
        writeText(dir.filePath(QStringLiteral("duza.txt")), largeSample());
        QFile large(dir.filePath(QStringLiteral("duza.kvx")));
        QVERIFY(large.open(QIODevice::WriteOnly));
        large.write(databaseOf(largeSample()));
        large.close();
        QVERIFY(large.size() > 20 * 1024);
        const auto before = listing(small);

        const Run r = kvxIn(folder.path(), args, {}, [&](QProcess& p) {
            if (output == QLatin1String("closed")) {
                p.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
            } else if (output != QLatin1String("pipe")) {
                p.setStandardOutputFile(QDir(folder.path()).absoluteFilePath(output));
            }
        });
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        auto after = listing(small);
        after.remove(QStringLiteral("hasla.txt")); // made by the redirection, not by the tool
        QCOMPARE(after, before);
    }

    // What stands under the name encode is told to write and is not a regular file (or a link
    // to one) is refused at once and left exactly as it was; nothing is waited on.
    void specialOutputsAreLeftAsTheyWere_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("device node") << "device"
                                     << "to urządzenie, a nie zwykły plik";
        QTest::newRow("FIFO") << "fifo"
                              << "to kolejka FIFO, a nie zwykły plik";
        QTest::newRow("folder") << "folder"
                                << "w tym miejscu jest folder, a nie plik";
        QTest::newRow("link to a device") << "link to a device"
                                          << "to urządzenie, a nie zwykły plik";
        QTest::newRow("link to a FIFO") << "link to a fifo"
                                        << "to kolejka FIFO, a nie zwykły plik";
        QTest::newRow("link to a missing file")
            << "link to nothing"
            << "to dowiązanie do pliku „%1/nie-ma.kvx”, którego nie ma";
    }

    void specialOutputsAreLeftAsTheyWere() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QTemporaryDir folder;
        const QDir dir(folder.path());
        writeText(dir.filePath("tekst.txt"), Sample);
        const QByteArray target = QFile::encodeName(dir.filePath("cel.kvx"));
        const QByteArray fifo = QFile::encodeName(dir.filePath("rura"));
        // The device is made here, never the system's own: a tool that replaced what it is
        // given would otherwise replace /dev/null when run by root.
        const QByteArray device = QFile::encodeName(dir.filePath("urzadzenie"));
        if (kind.contains(QLatin1String("device"))) {
            if (::geteuid() != 0) {
                KORVALEN_SKIP_WITHOUT_ROOT("making a device node needs root");
            }
            QVERIFY(::mknod(device.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0);
        }
        if (kind == QLatin1String("device")) {
            QVERIFY(::rename(device.constData(), target.constData()) == 0);
        } else if (kind == QLatin1String("link to a device")) {
            QVERIFY(::symlink("urzadzenie", target.constData()) == 0);
        } else if (kind == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(target.constData(), 0600) == 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(dir.mkdir("cel.kvx"));
        } else if (kind == QLatin1String("link to a fifo")) {
            QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
            QVERIFY(::symlink("rura", target.constData()) == 0);
        } else {
            QVERIFY(::symlink("nie-ma.kvx", target.constData()) == 0);
        }
        const struct stat before = statOf(dir.filePath("cel.kvx"));
        struct stat leadsTo {};
        const bool leads = ::stat(target.constData(), &leadsTo) == 0;
        const auto listed = listing(folder.path());

        QElapsedTimer took;
        took.start();
        const Run r = kvxIn(folder.path(), {"encode", "tekst.txt", "cel.kvx"});
        QVERIFY2(took.elapsed() < 10000, "encode waited on what stands there");
        QCOMPARE(r.exitCode, 1);
        const QString expected = message.contains(QLatin1String("%1"))
                                     ? message.arg(QFileInfo(folder.path()).absoluteFilePath())
                                     : message;
        QVERIFY2(r.err.contains(QStringLiteral("nie zapisano pliku „cel.kvx”: ") + expected),
                 qPrintable(r.err));
        const struct stat after = statOf(dir.filePath("cel.kvx"));
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_rdev, before.st_rdev);
        struct stat leadsToAfter {};
        QCOMPARE(::stat(target.constData(), &leadsToAfter) == 0, leads);
        if (leads) {
            QCOMPARE(leadsToAfter.st_ino, leadsTo.st_ino);
            QCOMPARE(leadsToAfter.st_mode, leadsTo.st_mode);
        }
        QCOMPARE(listing(folder.path()), listed);
    }

    // Input is read up to the largest a command can take, so a device that never ends is
    // refused rather than read for ever; a FIFO or a device is read as a pipe is.
    void endlessInputIsRefused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("fromStandardInput");
        QTest::addColumn<QString>("message");
        const QString database = QStringLiteral("to ponad 36\u00a0249\u00a0000 bajtów, a plik bazy "
                                                "haseł ma najwyżej 36\u00a0249\u00a0000 bajtów");
        QTest::newRow("decode /dev/zero")
            << QStringList{"decode", "/dev/zero"} << false
            << QStringLiteral("korvalen-kvx: nie można odczytać pliku „/dev/zero”: ") + database;
        QTest::newRow("check - < /dev/zero")
            << QStringList{"check", "-"} << true
            << QStringLiteral("korvalen-kvx: nie można odczytać standardowego wejścia: ") +
                   database;
        QTest::newRow("encode /dev/zero nowe.kvx")
            << QStringList{"encode", "/dev/zero", "nowe.kvx"} << false
            << QStringLiteral("korvalen-kvx: nie można odczytać pliku „/dev/zero”: to ponad "
                              "108\u00a0747\u00a0003 bajtów, a tekst bazy haseł ma najwyżej "
                              "108\u00a0747\u00a0003 bajtów");
    }

    void endlessInputIsRefused() {
        QFETCH(QStringList, args);
        QFETCH(bool, fromStandardInput);
        QFETCH(QString, message);
        const QTemporaryDir folder;
        QElapsedTimer took;
        took.start();
        const Run r = kvxIn(folder.path(), args, {}, [&](QProcess& p) {
            if (fromStandardInput) {
                p.setStandardInputFile(QStringLiteral("/dev/zero"));
            }
        });
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY2(took.elapsed() < 20000, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A text with more lines than any database has (here 100 MB of line feeds alone) is
    // turned away before its lines are taken apart, at once and in little memory.
    void aTextOfMoreLinesThanADatabaseHasIsRefused() {
        const QTemporaryDir folder;
        QTemporaryDir texts;
        const QString text = texts.filePath(QStringLiteral("puste.txt"));
        {
            QFile file(text);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray block(1 << 20, '\n');
            for (int i = 0; i < 100; ++i) {
                QCOMPARE(file.write(block), block.size());
            }
        }
        QElapsedTimer took;
        took.start();
        const Run r = kvxIn(folder.path(), {"encode", text, "nowe.kvx"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("ma ponad 3200 wierszy, a plik bazy haseł ma ich "
                                               "najwyżej tyle")),
                 qPrintable(r.err));
        QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A name whose bytes are not UTF-8 names its own file, never the one whose name Qt would
    // make of it ("z�b.kvx"); encode, which writes through Qt's file names, refuses it.
    void namesThatAreNotUtf8KeepTheirBytes() {
        const QTemporaryDir folder;
        const QByteArray base = QFile::encodeName(folder.path()) + '/';
        const auto write = [](const QByteArray& path, const QByteArray& content) {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const bool written =
                fd >= 0 &&
                ::write(fd, content.constData(), size_t(content.size())) == ssize_t(content.size());
            ::close(fd);
            return written;
        };
        const auto rawContent = [](const QByteArray& path) {
            QFile f;
            const int fd = ::open(path.constData(), O_RDONLY);
            return fd >= 0 && f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)
                       ? f.readAll()
                       : QByteArray();
        };
        const QByteArray raw = base + "z\xb1"
                                      "b.kvx";
        const QByteArray lookalike = base + "z\xef\xbf\xbd"
                                            "b.kvx";
        QVERIFY(write(raw, databaseOf(Sample)));
        QVERIFY(write(lookalike, databaseOf(QStringLiteral("Ola\n\n"))));
        writeText(folder.filePath("tekst.txt"), QStringLiteral("Ewa\n\n"));
        const QString name = QStringLiteral("\"$(printf 'z\\261b.kvx')\"");

        const Run decoded = shell(folder.path(), QStringLiteral("exec \"$KVX\" decode ") + name);
        QCOMPARE(decoded.exitCode, 0);
        QCOMPARE(decoded.out, Sample);
        const Run checked = shell(folder.path(), QStringLiteral("exec \"$KVX\" check ") + name);
        QCOMPARE(checked.out, QStringLiteral("hasła: 3\nautorzy: 2\nbez problemów\n"));

        const auto listed = listing(folder.path());
        const Run encoded =
            shell(folder.path(), QStringLiteral("exec \"$KVX\" encode tekst.txt ") + name);
        QCOMPARE(encoded.exitCode, 1);
        QVERIFY2(encoded.err.contains(QStringLiteral("nie zapisano pliku „z\ufffdb.kvx”: jego "
                                                     "nazwa nie jest zapisana w kodowaniu UTF-8")),
                 qPrintable(encoded.err));
        QCOMPARE(listing(folder.path()), listed);
        // The way the message gives: the shell makes the file of those bytes.
        QCOMPARE(
            shell(folder.path(), QStringLiteral("\"$KVX\" encode tekst.txt - > ") + name).exitCode,
            0);
        QCOMPARE(rawContent(raw), databaseOf(QStringLiteral("Ewa\n\n")));
        QCOMPARE(contentOf(QFile::decodeName(lookalike)), databaseOf(QStringLiteral("Ola\n\n")));

        QVERIFY(::unlink(raw.constData()) == 0);
        const Run missing = shell(folder.path(), QStringLiteral("exec \"$KVX\" check ") + name);
        QCOMPARE(missing.exitCode, 1);
        QVERIFY2(missing.err.contains(QStringLiteral("plik lub folder nie istnieje")),
                 qPrintable(missing.err));
        QCOMPARE(missing.out, QString());
    }

    // encode saves as the program does: under the lock of the folder, held here by
    // util-linux's flock as another copy of the program would hold it, also for a file that is
    // not there yet.
    void encodeWaitsForTheFoldersLock() {
        if (QStandardPaths::findExecutable(QStringLiteral("flock")).isEmpty()) {
            QSKIP("util-linux's flock is not installed");
        }
        const QTemporaryDir folder;
        writeText(folder.filePath("tekst.txt"), Sample);
        QProcess holder;
        holder.start(QStringLiteral("flock"), {folder.path(), "sh", "-c", "echo held; read line"});
        auto release = qScopeGuard([&] {
            holder.closeWriteChannel(); // its shell reads the end and goes, and flock with it
            holder.waitForFinished(5000);
        });
        QVERIFY2(holder.waitForReadyRead(5000), qPrintable(holder.errorString()));
        QCOMPARE(holder.readAllStandardOutput(), QByteArray("held\n"));

        QElapsedTimer took;
        took.start();
        const Run busy = kvxIn(folder.path(), {"encode", "tekst.txt", "nowe.kvx"});
        QCOMPARE(busy.exitCode, 1);
        QVERIFY2(took.elapsed() >= store::DatabaseLock::WaitMs - 500,
                 qPrintable(QString::number(took.elapsed())));
        QVERIFY2(busy.err.contains(
                     QStringLiteral("nie zapisano pliku „nowe.kvx”: ") +
                     model::messageOf(store::StoreError(store::StoreError::Cause::LockBusy))),
                 qPrintable(busy.err));
        QCOMPARE(
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"tekst.txt"});

        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(5000));
        release.dismiss();
        const Run done = kvxIn(folder.path(), {"encode", "tekst.txt", "nowe.kvx"});
        QVERIFY2(done.exitCode == 0, qPrintable(done.err));
        QCOMPARE(contentOf(folder.filePath("nowe.kvx")), databaseOf(Sample));
    }

    // Another computer's copy holds the database (its lock file, in the one form every
    // system's copy writes, stands in the folder): encode waits, then names that computer and
    // writes nothing. Its lock is left as it was.
    void encodeNamesAnotherComputersLock() {
        const QTemporaryDir folder;
        writeText(folder.filePath("tekst.txt"), Sample);
        store::LockHolder other;
        other.host = QStringLiteral("serwer-linux.example");
        other.machine = QStringLiteral("00112233445566778899aabbccddeeff");
        other.process = 4194305;
        other.started = QStringLiteral("b0a7/1234");
        other.user = QStringLiteral("ola");
        other.sinceMs = QDateTime::currentMSecsSinceEpoch();
        const QString lockPath = folder.filePath(store::DatabaseLock::FileName);
        {
            QFile lock(lockPath);
            QVERIFY(lock.open(QIODevice::WriteOnly));
            QCOMPARE(lock.write(other.toText()), other.toText().size());
        }
        const Run busy = kvxIn(folder.path(), {"encode", "tekst.txt", "nowe.kvx"});
        QCOMPARE(busy.exitCode, 1);
        QVERIFY2(busy.err.contains(QStringLiteral("zmieniana na komputerze „serwer-linux.example” "
                                                  "(użytkownik „ola”")),
                 qPrintable(busy.err));
        QVERIFY(!QFile::exists(folder.filePath("nowe.kvx")));
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::ReadOnly));
        QCOMPARE(lock.readAll(), other.toText());
    }

    // encode over a link writes the file it leads to through the save's own temporary file
    // beside it (which a load of the program clears when a killed encode leaves it), and the
    // file keeps its owner, group and mode while the link stays a link.
    void encodeSavesAsTheProgramDoes() {
        const QTemporaryDir folder;
        const QDir dir(folder.path());
        QVERIFY(dir.mkdir("baza"));
        const QString real = dir.filePath("baza/dane.kvx");
        {
            QFile f(real);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(databaseOf(QStringLiteral("Ola\n\n")));
        }
        QVERIFY(::chmod(QFile::encodeName(real).constData(), 0640) == 0);
        if (::geteuid() == 0) {
            QVERIFY(::chown(QFile::encodeName(real).constData(), 65534, 65534) == 0);
        }
        const struct stat before = statOf(real);
        QVERIFY(QFile::link(QStringLiteral("baza/dane.kvx"), dir.filePath("link.kvx")));
        writeText(dir.filePath("tekst.txt"), Sample);

        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        const auto closeWatch = qScopeGuard([&] { ::close(watch); });
        const int realFolder = ::inotify_add_watch(watch, QFile::encodeName(dir.filePath("baza")),
                                                   IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO);
        const int linkFolder = ::inotify_add_watch(watch, QFile::encodeName(folder.path()),
                                                   IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO);
        QVERIFY(realFolder >= 0 && linkFolder >= 0);

        const Run r = kvxIn(folder.path(), {"encode", "tekst.txt", "link.kvx"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));

        QStringList events;
        alignas(struct inotify_event) char buffer[8192];
        for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(at);
                const QString what = event->mask & IN_CREATE       ? QStringLiteral("made")
                                     : event->mask & IN_MOVED_FROM ? QStringLiteral("renamed")
                                                                   : QStringLiteral("renamed to");
                events << QStringLiteral("%1 %2 %3")
                              .arg(event->wd == realFolder ? "baza" : ".", what,
                                   QFile::decodeName(event->name));
                at += sizeof(struct inotify_event) + event->len;
            }
        }
        // The lock file first, made in the folder of the file really written.
        QCOMPARE(events.size(), 4);
        QCOMPARE(events[0], QStringLiteral("baza made .dane.kvx.lock"));
        static const QRegularExpression saveFile(
            QStringLiteral("^baza made (%1)$")
                .arg(store::EntryStore::saveFilePattern().mid(1).chopped(1)));
        const auto made = saveFile.match(events[1]);
        QVERIFY2(made.hasMatch(), qPrintable(events.join(QLatin1String(", "))));
        QCOMPARE(events[2], QStringLiteral("baza renamed ") + made.captured(1));
        QCOMPARE(events[3], QStringLiteral("baza renamed to dane.kvx"));

        QCOMPARE(QFileInfo(dir.filePath("link.kvx")).symLinkTarget(), real);
        QCOMPARE(contentOf(real), databaseOf(Sample));
        const struct stat after = statOf(real);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QVERIFY(after.st_ino != before.st_ino); // a new file, put in place whole
    }

    // encode follows a link as the program does: not one of another user's in a folder that
    // others may write (the link is given to nobody, which needs root), nor one to a name that
    // is not UTF-8; it says why, and the file the link leads to stays as it was.
    void encodeFollowsOnlyLinksItMayTrust_data() {
        QTest::addColumn<bool>("nobodysLink");
        QTest::addColumn<QByteArray>("targetFolder");
        QTest::addColumn<QString>("said");
        QTest::newRow("nobody's link in a folder for all")
            << true << QByteArray("R") << QStringLiteral("należy do użytkownika „nobody”");
        QTest::newRow("a link to a name that is not UTF-8") << false << QByteArray("Kat\xe9gorie")
                                                            << QStringLiteral("nie jest zapisana w "
                                                                              "kodowaniu UTF-8");
    }

    void encodeFollowsOnlyLinksItMayTrust() {
        QFETCH(bool, nobodysLink);
        QFETCH(QByteArray, targetFolder);
        QFETCH(QString, said);
        if (nobodysLink && ::geteuid() != 0) {
            KORVALEN_SKIP_WITHOUT_ROOT("giving a link to another user needs root");
        }
        const QTemporaryDir folder;
        const QByteArray top = QFile::encodeName(folder.path());
        const QByteArray targetDir = top + '/' + targetFolder;
        QVERIFY(::mkdir(targetDir.constData(), 0755) == 0);
        const auto removeTarget = qScopeGuard([&] {
            ::unlink((targetDir + "/empty.conf").constData());
            ::rmdir(targetDir.constData());
        });
        const int fd = ::open((targetDir + "/empty.conf").constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        QVERIFY(::mkdir((top + "/wspolny").constData(), 0777) == 0);
        QVERIFY(::chmod((top + "/wspolny").constData(), 0777) == 0);
        const QByteArray link = top + "/wspolny/dane.kvx";
        QVERIFY(::symlink((targetDir + "/empty.conf").constData(), link.constData()) == 0);
        if (nobodysLink) {
            QVERIFY(::lchown(link.constData(), 65534, 65534) == 0);
        }
        writeText(folder.filePath("tekst.txt"), Sample);

        const Run r = kvxIn(folder.path(), {"encode", "tekst.txt", "wspolny/dane.kvx"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(said) &&
                     r.err.contains(QStringLiteral("dowiązanie „wspolny/dane.kvx”")) &&
                     r.err.contains(QStringLiteral("Nic nie zostało zapisane")),
                 qPrintable(r.err));
        struct stat target {};
        QVERIFY(::stat((targetDir + "/empty.conf").constData(), &target) == 0);
        QCOMPARE(target.st_size, off_t(0));
        QCOMPARE(QDir(folder.filePath("wspolny"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"dane.kvx"});
    }
#endif
};

QTEST_GUILESS_MAIN(TestKvx)
#include "tst_kvx.moc"
