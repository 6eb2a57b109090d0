// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// The program's own command line, as a user's shell passes it: the real binary, without a
// display, answers or refuses before it opens any window.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void answeredWithoutADisplay_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out"); // how standard output starts
        QTest::addColumn<QString>("err"); // what standard error holds
        const QString usage = QStringLiteral("Użycie: korvalen [--help | --version]\n");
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
            << QStringLiteral("korvalen: brak nazwy sesji po opcji „-session”.");
    }

    void answeredWithoutADisplay() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess p;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(QString::fromLatin1(name));
        }
        p.setProcessEnvironment(environment);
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
        QVERIFY2(gotErr.startsWith(QStringLiteral("korvalen: nie można otworzyć okna programu: ")),
                 qPrintable(gotErr));
        QVERIFY2(gotErr.contains(err), qPrintable(gotErr));
        QVERIFY2(gotErr.endsWith(QStringLiteral("uruchom go na pulpicie graficznym (X11 albo "
                                                "Wayland).\n")),
                 qPrintable(gotErr));
        QVERIFY2(!gotErr.contains(QStringLiteral("Reinstalling")), qPrintable(gotErr));
        QCOMPARE(p.readAllStandardOutput(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
