// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// The program's own command line, as a user's shell passes it: the real binary, without a
// display, answers or refuses before it opens any window.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

const QString Usage = QStringLiteral("Użycie: korvalen [--help | --version | OPCJE QT]\n");

// The environment of a desktop without a display: only what the test adds opens one.
QProcessEnvironment withoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    return environment;
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void answeredWithoutADisplay_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out"); // how standard output starts
        QTest::addColumn<QString>("err"); // what standard error holds
        const QString usage = Usage;
        QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QString();
        QTest::newRow("--version")
            << QStringList{"--version"} << 0 << QStringLiteral("korvalen 1.0\n") << QString();
        QTest::newRow("an unknown option")
            << QStringList{"--no-such-option"} << 2 << QString()
            << QStringLiteral("korvalen: nieznana opcja „--no-such-option”.\n") + usage;
        QTest::newRow("a short unknown option")
            << QStringList{"-x"} << 2 << QString()
            << QStringLiteral("korvalen: nieznana opcja „-x”.\n") + usage;
        QTest::newRow("a file name") << QStringList{"dane.kvx"} << 2 << QString()
                                     << QStringLiteral("korvalen: nieoczekiwany argument "
                                                       "„dane.kvx”.\n") +
                                            usage;
        QTest::newRow("-") << QStringList{"-"} << 2 << QString()
                           << QStringLiteral("korvalen: nieoczekiwany argument „-”.");
        QTest::newRow("an unknown option before --help")
            << QStringList{"--bogus", "--help"} << 2 << QString()
            << QStringLiteral("nieznana opcja „--bogus”");
        QTest::newRow("a file name after the session")
            << QStringList{"-session", "1abc", "dane.kvx"} << 2 << QString()
            << QStringLiteral("nieoczekiwany argument „dane.kvx”");
        QTest::newRow("-session without its name")
            << QStringList{"-session"} << 2 << QString()
            << QStringLiteral("korvalen: brak wartości po opcji „-session”.");
        QTest::newRow("--style without its name")
            << QStringList{"-reverse", "--style"} << 2 << QString()
            << QStringLiteral("korvalen: brak wartości po opcji „--style”.");
        QTest::newRow("a value given to a switch")
            << QStringList{"-reverse=yes"} << 2 << QString()
            << QStringLiteral("korvalen: opcja „-reverse” nie przyjmuje wartości.");
        QTest::newRow("an unknown option with a value")
            << QStringList{"--colour=red"} << 2 << QString()
            << QStringLiteral("korvalen: nieznana opcja „--colour”.");
        QTest::newRow("Qt's options before --version")
            << QStringList{"-style", "Fusion", "-reverse", "--version"} << 0
            << QStringLiteral("korvalen 1.0\n") << QString();
    }

    void answeredWithoutADisplay() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess p;
        p.setProcessEnvironment(withoutDisplay());
        p.start(QStringLiteral(KORVALEN_PATH), args);
        QVERIFY(p.waitForFinished(10000));
        const QString gotOut = QString::fromUtf8(p.readAllStandardOutput());
        const QString gotErr = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), exitCode);
        QVERIFY2(gotOut.startsWith(out), qPrintable(gotOut));
        if (out.isEmpty()) {
            QCOMPARE(gotOut, QString());
        }
        QVERIFY2(err.isEmpty() ? gotErr.isEmpty() : gotErr.contains(err), qPrintable(gotErr));
    }

    // Started with no display it can open, the program says so in Polish, naming the display
    // it was given, and ends with status 1 (not Qt's abort and its English advice).
    void noDisplayIsToldInPolish_data() {
        QTest::addColumn<QStringList>("environment"); // NAME=value, set after the three go
        QTest::addColumn<QString>("err");
        QTest::newRow("no display at all")
            << QStringList{}
            << QStringLiteral("brak ekranu, bo zmienne DISPLAY i WAYLAND_DISPLAY nie są "
                              "ustawione.");
        QTest::newRow("an X display nobody serves")
            << QStringList{"DISPLAY=:4193"}
            << QStringLiteral("nie można połączyć się z ekranem X „:4193” (zmienna DISPLAY).");
        QTest::newRow("a Wayland display nobody serves")
            << QStringList{"WAYLAND_DISPLAY=korvalen-nikt", "QT_QPA_PLATFORM=wayland"}
            << QStringLiteral("przez wtyczkę „wayland” (zmienna QT_QPA_PLATFORM).");
        QTest::newRow("a platform that is not there")
            << QStringList{"QT_QPA_PLATFORM=korvalen-nic"}
            << QStringLiteral("przez wtyczkę „korvalen-nic” (zmienna QT_QPA_PLATFORM).");
    }

    void noDisplayIsToldInPolish() {
        QFETCH(QStringList, environment);
        QFETCH(QString, err);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            env.remove(QString::fromLatin1(name));
        }
        // Nothing the program might find at the start is the user's own.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        env.insert(QStringLiteral("HOME"), home.path());
        for (const QString& setting : environment) {
            env.insert(setting.section(QLatin1Char('='), 0, 0),
                       setting.section(QLatin1Char('='), 1));
        }
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KORVALEN_PATH), {});
        QVERIFY(p.waitForFinished(10000));
        const QString gotErr = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(gotErr.contains(QStringLiteral("korvalen: nie można otworzyć okna programu: ")),
                 qPrintable(gotErr));
        QVERIFY2(gotErr.contains(err), qPrintable(gotErr));
        QVERIFY2(gotErr.endsWith(QStringLiteral("uruchom go na pulpicie graficznym (X11 albo "
                                                "Wayland).\n")),
                 qPrintable(gotErr));
        QVERIFY2(!gotErr.contains(QStringLiteral("Reinstalling")), qPrintable(gotErr));
        QCOMPARE(p.readAllStandardOutput(), QByteArray());
    }

    // --help lists Qt's options.
    void helpListsQtsOptions() {
        QProcess p;
        p.setProcessEnvironment(withoutDisplay());
        p.start(QStringLiteral(KORVALEN_PATH), {QStringLiteral("--help")});
        QVERIFY(p.waitForFinished(10000));
        const QString help = QString::fromUtf8(p.readAllStandardOutput());
        for (const char* option : {"-platform NAZWA", "-style NAZWA", "-reverse",
                                   "-qwindowgeometry GEOMETRIA", "-display EKRAN", "-session"}) {
            QVERIFY2(help.contains(QStringLiteral("\n  ") + QLatin1String(option)),
                     qPrintable(QLatin1String(option) + QLatin1Char('\n') + help));
        }
    }

    // Qt's options pass the program's own check and reach Qt, in either spelling: the platform
    // named last is looked for (and, there being none of that name, Qt ends the program), the
    // X server named by -display is called.
    void qtsOptionsReachQt_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("qtSays");
        QTest::addColumn<QString>("programSays");
        const QString noPlatform =
            QStringLiteral("Could not find the Qt platform plugin \"no-such-platform\"");
        const QString noSuchPlugin = QStringLiteral(
            "nie udało się otworzyć ekranu przez wtyczkę „no-such-platform” (opcja -platform).");
        QTest::newRow("-platform")
            << QStringList{"-platform", "no-such-platform"} << noPlatform << noSuchPlugin;
        QTest::newRow("--platform=")
            << QStringList{"--platform=no-such-platform"} << noPlatform << noSuchPlugin;
        QTest::newRow("the others before it")
            << QStringList{"-reverse",     "-qwindowgeometry", "640x480+10+10",
                           "--style",      "Fusion",           "-style=Windows",
                           "-stylesheet",  "none.qss",         "-qwindowtitle",
                           "Tytuł",        "-session",         "1abc_2",
                           "-widgetcount", "-platformtheme",   "none",
                           "-name",        "korvalen",         "-nograb",
                           "-platform",    "no-such-platform"}
            << noPlatform << noSuchPlugin;
        QTest::newRow("-display") << QStringList{"-platform", "xcb", "-display", ":4711"}
                                  << QStringLiteral("could not connect to display :4711")
                                  << QStringLiteral("nie udało się otworzyć ekranu przez wtyczkę "
                                                    "„xcb” (opcja -platform).");
    }

    void qtsOptionsReachQt() {
        QFETCH(QStringList, args);
        QFETCH(QString, qtSays);
        QFETCH(QString, programSays);
        QProcess p;
        p.setProcessEnvironment(withoutDisplay());
        p.start(QStringLiteral(KORVALEN_PATH), args);
        QVERIFY(p.waitForFinished(20000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // Qt's own words come first, then the program's, which name the option.
        QVERIFY2(err.contains(qtSays), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("korvalen: nie można otworzyć okna programu: ") +
                              programSays),
                 qPrintable(err));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
    }

    // A style Qt does not know is told about by Qt itself once the program runs: the name got
    // there. The program runs from a copy in a temporary folder, where it keeps its database.
    void aStyleReachesQt() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString program = folder.filePath(QStringLiteral("korvalen"));
        QVERIFY(QFile::copy(QStringLiteral(KORVALEN_PATH), program));
        QVERIFY(QFile::copy(
            QFileInfo(QStringLiteral(KORVALEN_PATH)).dir().filePath(QStringLiteral("dane.kvx")),
            folder.filePath(QStringLiteral("dane.kvx"))));
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("home")));
        QProcessEnvironment environment = withoutDisplay();
        environment.insert(QStringLiteral("HOME"), folder.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"),
                           folder.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           folder.filePath(QStringLiteral("home")));
        QProcess p;
        p.setProcessEnvironment(environment);
        p.start(program, {QStringLiteral("-platform"), QStringLiteral("offscreen"),
                          QStringLiteral("-style"), QStringLiteral("NoSuchStyle")});
        QVERIFY(p.waitForStarted());
        QString err;
        QTRY_VERIFY_WITH_TIMEOUT(
            (err += QString::fromUtf8(p.readAllStandardError()))
                .contains(QLatin1String("invalid style override 'NoSuchStyle'")),
            20000);
        QCOMPARE(p.state(), QProcess::Running); // the program went on with its own style
        p.kill();
        QVERIFY(p.waitForFinished());
    }

    // An answer that cannot reach standard output fails the run and says why, in both
    // programs alike.
    void answersThatCannotBeWritten_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("output"); // "/dev/full" or "closed"
        QTest::addColumn<QString>("reason");
        const QString noSpace = QStringLiteral("brak miejsca na dysku");
        const QString closed = QStringLiteral("nie jest otwarte do zapisu");
        for (const QString& program :
             {QStringLiteral("korvalen"), QStringLiteral("korvalen-kvx")}) {
            for (const QString& option : {QStringLiteral("--help"), QStringLiteral("--version")}) {
                QTest::addRow("%s %s >/dev/full", qPrintable(program), qPrintable(option))
                    << program << option << QStringLiteral("/dev/full") << noSpace;
                QTest::addRow("%s %s >&-", qPrintable(program), qPrintable(option))
                    << program << option << QStringLiteral("closed") << closed;
            }
        }
    }

    void answersThatCannotBeWritten() {
        QFETCH(QString, program);
        QFETCH(QString, option);
        QFETCH(QString, output);
        QFETCH(QString, reason);
        QProcess p;
        p.setProcessEnvironment(withoutDisplay());
        if (output == QLatin1String("closed")) {
            p.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
        } else {
            p.setStandardOutputFile(output);
        }
        p.start(program == QLatin1String("korvalen") ? QStringLiteral(KORVALEN_PATH)
                                                     : QStringLiteral(KORVALEN_KVX_PATH),
                {option});
        QVERIFY(p.waitForFinished(10000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(err.startsWith(program +
                                QStringLiteral(": nie można pisać na standardowe "
                                               "wyjście (") +
                                reason +
                                QStringLiteral("), więc to, co zostało na nie "
                                               "wypisane, jest niepełne.")),
                 qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
