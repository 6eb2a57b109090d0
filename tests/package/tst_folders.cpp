// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "app/Desktop.h"
#include "main_window/MainWindow.h"
#include "store/Seeding.h"
#include "support/Recorders.h"
#include "support/ScriptedMessageBoxes.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Replaces what the file held. It does not make folders, so the parent must exist; a failed open
// or a short write gives false.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The marker text keeps a file that cannot be opened apart from an empty one, which gives an empty
// array, and shows up readably in a failed comparison.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file under the folder with its bytes' hash, to show that nothing in it changed.
QStringList treeState(const QString& root) {
    QStringList state;
    // Folders and hidden entries are listed too, so a newly made empty folder also changes the
    // state.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A folder cannot be opened as a file, so its line carries the hash of "<missing>"; only
        // its path tells it apart.
        const QByteArray hash =
            QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex();
        state << path + QLatin1Char(' ') + QString::fromLatin1(hash);
    }
    // The iterator promises no order, and two states are compared line by line.
    state.sort();
    return state;
}

// A program folder as the package installs it (the binary's folder usr/bin, the data in
// usr/share/korvalen with the marker) or as a portable copy (everything in one folder).
struct Layout {
    // Where the korvalen binary lies; the tests hand it to prepareFolders as the program's folder.
    QString appDir;
    QString installedData; // empty for a portable copy
};

Layout makeLayout(const QString& root, bool installed, const QByteArray& sample) {
    if (installed) {
        const QString appDir = root + QStringLiteral("/usr/bin");
        const QString data = QDir::cleanPath(appDir + QLatin1Char('/') + app::installedDataPath());
        QDir().mkpath(appDir);
        QDir().mkpath(data);
        writeFile(appDir + QStringLiteral("/korvalen"), "the program");
        writeFile(data + QStringLiteral("/dane.kvx"), sample);
        writeFile(data + QLatin1Char('/') + app::InstalledMarkerName, "installed by the package\n");
        return {appDir, data};
    }
    const QString appDir = root + QStringLiteral("/kopia");
    QDir().mkpath(appDir);
    writeFile(appDir + QStringLiteral("/korvalen"), "the program");
    writeFile(appDir + QStringLiteral("/dane.kvx"), sample);
    return {appDir, {}};
}

} // namespace

class TestFolders : public QObject {
    Q_OBJECT

private slots:
    void userDataFolderFollowsTheXdgRules_data() {
        QTest::addColumn<QString>("xdg");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("expected");
        const QString acct = QStringLiteral("/root");
        QTest::newRow("XDG_DATA_HOME") << "/x/data/"
                                       << "/h" << acct << "/x/data/korvalen";
        QTest::newRow("XDG_DATA_HOME unset")
            << QString() << "/home/ala" << acct << "/home/ala/.local/share/korvalen";
        // Empty or relative: the XDG rules say to use the default then.
        QTest::newRow("XDG_DATA_HOME empty")
            << ""
            << "/home/ala" << acct << "/home/ala/.local/share/korvalen";
        QTest::newRow("XDG_DATA_HOME relative")
            << "data"
            << "/home/ala" << acct << "/home/ala/.local/share/korvalen";
        QTest::newRow("no HOME: the account's home")
            << QString() << "" << acct << "/root/.local/share/korvalen";
        QTest::newRow("relative HOME")
            << QString() << "ala" << acct << "/root/.local/share/korvalen";
        QTest::newRow("nothing usable") << QString() << QString() << QString() << QString();
    }
    void userDataFolderFollowsTheXdgRules() {
        QFETCH(QString, xdg);
        QFETCH(QString, home);
        QFETCH(QString, account);
        QFETCH(QString, expected);
        QCOMPARE(app::userDataFolder(xdg, home, account), expected);
    }

    void eachPortableCopyHasAFallbackOfItsOwn() {
        const QString user = QStringLiteral("/home/ala/.local/share/korvalen");
        const QString stick =
            app::portableFallbackFolder(user, QStringLiteral("/media/ala/Mój dysk"));
        QVERIFY2(stick.startsWith(user + QStringLiteral("/przenosne/M_j_dysk-")),
                 qPrintable(stick));
        QCOMPARE(stick.size(), (user + QStringLiteral("/przenosne/M_j_dysk-12345678")).size());
        // The same place, however it is written, is the same folder; another place is not.
        QCOMPARE(app::portableFallbackFolder(user, QStringLiteral("/media/ala/Mój dysk/")), stick);
        QVERIFY(app::portableFallbackFolder(user, QStringLiteral("/media/bob/Mój dysk")) != stick);
        QVERIFY(app::portableFallbackFolder(user, QStringLiteral("/media/ala/Moj_dysk")) != stick);
        const QString root = app::portableFallbackFolder(user, QStringLiteral("/"));
        QVERIFY2(root.startsWith(user + QStringLiteral("/przenosne/korvalen-")), qPrintable(root));
    }

    // Start after start, each with its own answer to whether the program's folder can be
    // written: the database found holds every entry added at the starts before, the
    // installed files never change, and the user is told once when the database moves.
    void everyStartFindsTheSameDatabase_data() {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QList<bool>>("writable");
        // Per start: where the database is ("own" folder, "user" data folder, "fallback"
        // folder of the portable copy), with "!" when the user is told where it is.
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("installed, run by root")
            << true << QList<bool>{true, true} << QStringList{"user", "user"};
        QTest::newRow("installed, run by a user")
            << true << QList<bool>{false, false} << QStringList{"user", "user"};
        QTest::newRow("portable, writable")
            << false << QList<bool>{true, true} << QStringList{"own", "own"};
        QTest::newRow("portable, read-only")
            << false << QList<bool>{false, false} << QStringList{"fallback!", "fallback"};
        QTest::newRow("read-only, then writable again")
            << false << QList<bool>{false, true, true}
            << QStringList{"fallback!", "fallback", "fallback"};
        QTest::newRow("writable, then read-only, then writable")
            << false << QList<bool>{true, false, true}
            << QStringList{"own", "fallback!", "fallback"};
    }
    void everyStartFindsTheSameDatabase() {
        QFETCH(bool, installed);
        QFETCH(QList<bool>, writable);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const Layout layout = makeLayout(dir.path(), installed, "sample\n");
        const QString home = dir.filePath(QStringLiteral("home"));
        const QString user = home + QStringLiteral("/.local/share/korvalen");
        const QString fallback = app::portableFallbackFolder(user, layout.appDir);
        const QStringList installedTree =
            installed ? treeState(dir.filePath(QStringLiteral("usr"))) : QStringList();

        QByteArray entries = "sample\n";
        for (qsizetype start = 0; start < writable.size(); ++start) {
            const QString row = QStringLiteral("start %1").arg(start + 1);
            const QStringList ownBefore = treeState(layout.appDir);
            const app::ProgramFolders f = app::prepareFolders(
                {layout.appDir, writable[start], QString(), home, QStringLiteral("/nowhere")});

            QString where = expected[start];
            const bool told = where.endsWith(QLatin1Char('!'));
            where.remove(QLatin1Char('!'));
            const QString folder = where == QLatin1String("own")    ? layout.appDir
                                   : where == QLatin1String("user") ? user
                                                                    : fallback;
            QVERIFY2(f.data == folder, qPrintable(row + QStringLiteral(": ") + f.data));
            QCOMPARE(f.music, installed ? layout.installedData : layout.appDir);
            QVERIFY(!f.fatal);
            QVERIFY2(f.notice.isEmpty() != told, qPrintable(row + QStringLiteral(": ") + f.notice));
            if (told) {
                QVERIFY(f.notice.contains(fallback));
                QVERIFY(f.notice.contains(QStringLiteral("nie można zapisywać")));
            }
            QVERIFY2(readFile(f.data + QStringLiteral("/dane.kvx")) == entries, qPrintable(row));
            if (!writable[start] && !installed) {
                QCOMPARE(treeState(layout.appDir), ownBefore);
            }

            // The program saves an entry where it was told to.
            entries += QStringLiteral("entry %1\n").arg(start + 1).toUtf8();
            QVERIFY(writeFile(f.data + QStringLiteral("/dane.kvx"), entries));
        }
        if (installed) {
            QCOMPARE(treeState(dir.filePath(QStringLiteral("usr"))), installedTree);
        }
    }

    void installedCopyWithoutAnyHomeRefusesToStart() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const Layout layout = makeLayout(dir.path(), true, "sample");
        const QStringList before = treeState(dir.path());
        const app::ProgramFolders f = app::prepareFolders({layout.appDir, true, {}, {}, {}});
        QVERIFY(f.fatal);
        QVERIFY(f.data.isEmpty());
        QVERIFY2(f.notice.contains(QStringLiteral("HOME")), qPrintable(f.notice));
        QCOMPARE(treeState(dir.path()), before);
    }

    // The system names no folder of a program whose path is longer than it takes: the start
    // is refused with words that say so, and nothing is made anywhere.
    void aProgramFolderTheSystemDoesNotNameRefusesToStart() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString home = dir.filePath(QStringLiteral("home"));
        const app::ProgramFolders f = app::prepareFolders({{}, false, {}, home, {}});
        QVERIFY(f.fatal);
        QVERIFY(f.data.isEmpty());
        QVERIFY2(f.notice.contains(QStringLiteral("dłuższa, niż system pozwala")) &&
                     f.notice.contains(QStringLiteral("krótszej ścieżce")),
                 qPrintable(f.notice));
        QVERIFY(!QFileInfo::exists(home));
    }

    void installedCopyTellsWhenItsFolderCannotBeMade() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const Layout layout = makeLayout(dir.path(), true, "sample");
        // A plain file stands where the data folder's parent should be.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("data")), "not a folder"));
        // The user is told in the notice; the developer finds the system's reason.
        QLoggingCategory::setFilterRules(QStringLiteral("korvalen.seeding.debug=true"));
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression("^cannot make the data folder .*/data/korvalen: "
                                                "errno [1-9][0-9]* "));
        const app::ProgramFolders f = app::prepareFolders(
            {layout.appDir, true, dir.filePath(QStringLiteral("data")), {}, {}});
        QCOMPARE(f.data, dir.filePath(QStringLiteral("data/korvalen")));
        QVERIFY(!f.fatal);
        QVERIFY2(f.notice.contains(f.data), qPrintable(f.notice));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("data"))), QByteArray("not a folder"));
    }

    void pathsOfOtherBytesThanUtf8AreUnnamable_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("nameable");
        QTest::newRow("ASCII") << QByteArray("/home/ala/korvalen") << true;
        QTest::newRow("Polish letters in UTF-8") << QByteArray("/media/ala/Mój dysk") << true;
        QTest::newRow("none") << QByteArray() << true;
        QTest::newRow("\"ą\" in ISO-8859-2") << QByteArray("/tmp/kopia-\xb1") << false;
        QTest::newRow("a letter cut short") << QByteArray("/tmp/kopia-\xc5") << false;
        QTest::newRow("a bad byte between folders") << QByteArray("/tmp/\xb1/kopia") << false;
    }
    void pathsOfOtherBytesThanUtf8AreUnnamable() {
        QFETCH(QByteArray, path);
        QFETCH(bool, nameable);
        QCOMPARE(app::pathNameable(path), nameable);
    }

    void programFactsTellWhichVariablesAreUnnamable() {
        const auto setFor = [](const char* name, const QByteArray& value) {
            const bool wasSet = qEnvironmentVariableIsSet(name);
            const QByteArray was = qgetenv(name);
            qputenv(name, value);
            return [=] { wasSet ? qputenv(name, was) : qunsetenv(name); };
        };
        const auto restoreHome = setFor("HOME", "/home/\xb1la");
        const auto restoreXdg = setFor("XDG_DATA_HOME", "/dane/żółw");
        const app::FolderFacts facts = app::programFacts();
        restoreHome();
        restoreXdg();
        QVERIFY(facts.unnamable.home);
        QCOMPARE(facts.home, QStringLiteral("/home/\uFFFDla"));
        QVERIFY(!facts.unnamable.xdgDataHome);
        QCOMPARE(facts.xdgDataHome, QStringLiteral("/dane/żółw"));
        QVERIFY(!facts.unnamable.appDir);
        QCOMPARE(facts.appDir, QCoreApplication::applicationDirPath());
    }

    // Facts of which some paths are unnamable. A path counts as unset where the rules have
    // another choice; where they have none the program refuses to start, names the folder and
    // makes nothing anywhere.
    void unnamablePathsAreNeverUsed_data() {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("writable");
        // Which of "app", "xdg", "home" and "account" are unnamable; "no xdg": XDG_DATA_HOME
        // is unset.
        QTest::addColumn<QStringList>("unnamable");
        // "own" folder, "user" data folder or "fallback" folder of the portable copy, then
        // the one of xdg, home and account it is under; or "refused" and the folder named.
        QTest::addColumn<QString>("expected");
        QTest::newRow("portable copy") << false << true << QStringList{"app"} << "refused app";
        QTest::newRow("read-only portable copy")
            << false << false << QStringList{"app"} << "refused app";
        QTest::newRow("installed copy") << true << false << QStringList{"app"} << "refused app";
        QTest::newRow("installed, XDG_DATA_HOME")
            << true << false << QStringList{"xdg"} << "user home";
        QTest::newRow("installed, XDG_DATA_HOME and HOME")
            << true << false << QStringList{"xdg", "home"} << "user account";
        QTest::newRow("installed, every home")
            << true << false << QStringList{"xdg", "home", "account"} << "refused xdg";
        QTest::newRow("installed, HOME and the account's home, no XDG_DATA_HOME")
            << true << false << QStringList{"home", "account", "no xdg"} << "refused home";
        QTest::newRow("read-only portable copy, HOME, no XDG_DATA_HOME")
            << false << false << QStringList{"home", "no xdg"} << "fallback account";
        QTest::newRow("read-only portable copy, every home")
            << false << false << QStringList{"xdg", "home", "account"} << "own";
    }
    void unnamablePathsAreNeverUsed() {
        QFETCH(bool, installed);
        QFETCH(bool, writable);
        QFETCH(QStringList, unnamable);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const Layout layout = makeLayout(dir.path(), installed, "sample\n");
        const QString xdg = dir.filePath(QStringLiteral("xdg"));
        const QString home = dir.filePath(QStringLiteral("home"));
        const QString account = dir.filePath(QStringLiteral("account"));
        app::FolderFacts facts{layout.appDir, writable,
                               unnamable.contains(QStringLiteral("no xdg")) ? QString() : xdg, home,
                               account};
        facts.unnamable.appDir = unnamable.contains(QStringLiteral("app"));
        facts.unnamable.xdgDataHome = unnamable.contains(QStringLiteral("xdg"));
        facts.unnamable.home = unnamable.contains(QStringLiteral("home"));
        facts.unnamable.accountHome = unnamable.contains(QStringLiteral("account"));
        const QStringList before = treeState(dir.path());

        const app::ProgramFolders f = app::prepareFolders(facts);

        const QString where = expected.section(QLatin1Char(' '), 0, 0);
        const QString base = expected.section(QLatin1Char(' '), 1);
        const QString user = base == QLatin1String("xdg")
                                 ? xdg + QStringLiteral("/korvalen")
                                 : (base == QLatin1String("home") ? home : account) +
                                       QStringLiteral("/.local/share/korvalen");
        if (where == QLatin1String("refused")) {
            QVERIFY(f.fatal);
            QVERIFY(f.data.isEmpty());
            const QString named = base == QLatin1String("app") ? layout.appDir : user;
            QVERIFY2(
                f.notice.contains(QStringLiteral("w folderze „") + named + QStringLiteral("”")),
                qPrintable(f.notice));
            QVERIFY2(f.notice.contains(QStringLiteral("UTF-8")), qPrintable(f.notice));
            QCOMPARE(treeState(dir.path()), before);
            return;
        }
        const QString folder = where == QLatin1String("own") ? layout.appDir
                               : where == QLatin1String("user")
                                   ? user
                                   : app::portableFallbackFolder(user, layout.appDir);
        QCOMPARE(f.data, folder);
        QVERIFY(!f.fatal);
        QCOMPARE(readFile(f.data + QStringLiteral("/dane.kvx")), QByteArray("sample\n"));
        // Nothing was made under an unnamable home.
        for (const auto& [name, path] :
             {std::pair{"xdg", xdg}, {"home", home}, {"account", account}}) {
            if (unnamable.contains(QLatin1String(name))) {
                QVERIFY2(!QFileInfo::exists(path), name);
            }
        }
    }

    void portableCopyWithNowhereElseStaysInItsFolder() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // No home at all; then a read-only copy without a database of its own.
        const Layout layout = makeLayout(dir.path(), false, "sample");
        app::ProgramFolders f = app::prepareFolders({layout.appDir, false, {}, {}, {}});
        QCOMPARE(f.data, layout.appDir);
        QVERIFY(f.notice.isEmpty() && !f.fatal);

        QVERIFY(QFile::remove(layout.appDir + QStringLiteral("/dane.kvx")));
        const QString home = dir.filePath(QStringLiteral("home"));
        f = app::prepareFolders({layout.appDir, false, {}, home, {}});
        QCOMPARE(f.data, layout.appDir);
        QVERIFY(f.notice.isEmpty());
        QVERIFY(!QFileInfo::exists(app::portableFallbackFolder(
            home + QStringLiteral("/.local/share/korvalen"), layout.appDir)));
    }

    void writableFolders() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(app::folderWritable(dir.path()));
        QVERIFY(!app::folderWritable(dir.path() + QStringLiteral("/missing")));
        QVERIFY(!app::folderWritable(QString()));
        // A file where a folder should be: nobody, not even root, can create files in it.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("plik")), "x"));
        QVERIFY(!app::folderWritable(dir.filePath(QStringLiteral("plik"))));
        if (::geteuid() != 0) {
            const QString locked = dir.filePath(QStringLiteral("locked"));
            QVERIFY(QDir().mkdir(locked));
            QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            QVERIFY(!app::folderWritable(locked));
            QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        }
    }

    void seedingMakesTheFolderAndCopiesTheSample() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString installed = dir.filePath(QStringLiteral("usr/share/korvalen"));
        QVERIFY(QDir().mkpath(installed));
        const QByteArray sample("sample database bytes\x01\x02", 23);
        QVERIFY(writeFile(installed + QStringLiteral("/dane.kvx"), sample));
        // The installed file is read-only; the user's copy must still take the saves.
        QVERIFY(QFile::setPermissions(installed + QStringLiteral("/dane.kvx"),
                                      QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ReadOther));

        const QString data = dir.filePath(QStringLiteral("home/.local/share/korvalen"));
        QCOMPARE(store::seedDatabase(data, installed), store::Seeding::Copied);
        QCOMPARE(readFile(data + QStringLiteral("/dane.kvx")), sample);
        QVERIFY(QFile::permissions(data + QStringLiteral("/dane.kvx")) & QFileDevice::WriteOwner);
        QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("dane.kvx")});
    }

#ifndef Q_OS_WIN
    // The folders a first start makes for the user's database are the user's alone, as the
    // XDG base directory rules ask; a folder that was there keeps its mode.
    void foldersMadeAtTheFirstStartAreTheUsersAlone_data() {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QStringList>("made"); // below the home folder
        QTest::newRow("installed")
            << true << QStringList{".local", ".local/share", ".local/share/korvalen"};
        QTest::newRow("portable, read-only")
            << false
            << QStringList{".local", ".local/share", ".local/share/korvalen",
                           ".local/share/korvalen/przenosne"};
    }
    void foldersMadeAtTheFirstStartAreTheUsersAlone() {
        QFETCH(bool, installed);
        QFETCH(QStringList, made);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const Layout layout = makeLayout(dir.path(), installed, "sample\n");
        const QString home = dir.filePath(QStringLiteral("home"));
        const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                          QFileDevice::ExeOther;
        QVERIFY(QDir().mkdir(home, open));
        const app::ProgramFolders f = app::prepareFolders(
            {layout.appDir, false, QString(), home, QStringLiteral("/nowhere")});
        QVERIFY2(readFile(f.data + QStringLiteral("/dane.kvx")) == "sample\n", qPrintable(f.data));
        if (!installed) {
            made << QFileInfo(f.data).absoluteFilePath().mid(home.size() + 1);
        }
        const auto ownerOnly =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        for (const QString& folder : std::as_const(made)) {
            const QFileInfo info(home + QLatin1Char('/') + folder);
            QVERIFY2(info.isDir(), qPrintable(folder));
            QVERIFY2((info.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser |
                                             QFileDevice::ExeUser)) == ownerOnly,
                     qPrintable(folder + QStringLiteral(": %1").arg(info.permissions(), 0, 16)));
        }
        QCOMPARE(QFileInfo(home).permissions() & open, open);
    }
#endif

    void seedingNeverOverwritesTheUsersDatabase() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString installed = dir.filePath(QStringLiteral("installed"));
        const QString data = dir.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(installed));
        QVERIFY(QDir().mkpath(data));
        QVERIFY(writeFile(installed + QStringLiteral("/dane.kvx"), "sample"));
        QVERIFY(writeFile(data + QStringLiteral("/dane.kvx"), "the user's own entries"));
        QCOMPARE(store::seedDatabase(data, installed), store::Seeding::AlreadyThere);
        QCOMPARE(readFile(data + QStringLiteral("/dane.kvx")),
                 QByteArray("the user's own entries"));
    }

    void seedingWithoutSampleLeavesTheFolderEmpty() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString data = dir.filePath(QStringLiteral("data"));
        QCOMPARE(store::seedDatabase(data, dir.filePath(QStringLiteral("nothing-here"))),
                 store::Seeding::Failed);
        QVERIFY(QDir(data).exists());
        QVERIFY(!QFile::exists(data + QStringLiteral("/dane.kvx")));
    }

    void seedingFailsQuietlyWhenTheFolderCannotBeMade() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString installed = dir.filePath(QStringLiteral("installed"));
        QVERIFY(QDir().mkpath(installed));
        QVERIFY(writeFile(installed + QStringLiteral("/dane.kvx"), "sample"));
        // A plain file stands where the data folder's parent should be.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("share")), "not a folder"));
        const QString data = dir.filePath(QStringLiteral("share/korvalen"));
        // No sentence for the user here (the caller words one where the user must know), but
        // a line for the developer, with the folder and the system's reason.
        QLoggingCategory::setFilterRules(QStringLiteral("korvalen.seeding.debug=true"));
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression("^cannot make the data folder .*/share/korvalen: "
                                                "errno [1-9][0-9]* "));
        QCOMPARE(store::seedDatabase(data, installed), store::Seeding::Failed);
        QCOMPARE(readFile(dir.filePath(QStringLiteral("share"))), QByteArray("not a folder"));
    }

    void desktopServicesOfAWritableFolderArePortable() {
        // The test binary's folder is writable: the run is a portable one.
        const QString appDir = QCoreApplication::applicationDirPath();
        QVERIFY(app::folderWritable(appDir));
        app::Desktop desktop;
        const app::ProgramServices s = desktop.services(false);
        QCOMPARE(s.folder, appDir);
        QCOMPARE(s.musicFolder, appDir);
    }

    void musicIsReadFromTheMusicFolder() {
        QTemporaryDir data;
        QTemporaryDir music;
        QVERIFY(data.isValid() && music.isValid());
        ScriptedMessageBoxes messages;
        RecordingAddressOpener opener;
        RecordingMidiPlayer* player = nullptr;
        app::ProgramServices services;
        services.folder = data.path();
        services.musicFolder = music.path();
        services.messages = &messages;
        services.opener = &opener;
        services.makePlayer = [&player]() -> std::unique_ptr<music::MidiPlayer> {
            auto made = std::make_unique<RecordingMidiPlayer>();
            player = made.get();
            return made;
        };
        services.screen = [] { return toolkit::ScreenMetrics{1024, 96.0}; };
        services.quit = [](int) {};
        app::Program program(std::move(services));
        QCOMPARE(program.model().folder(), data.path());
        program.mainWindow().startPicturesAndMusic();
        QVERIFY(player != nullptr);
        QCOMPARE(player->fileName, music.path() + QStringLiteral("/probe.mid"));
    }

    void musicFolderDefaultsToTheFolder() {
        ScriptedMessageBoxes messages;
        RecordingAddressOpener opener;
        RecordingMidiPlayer* player = nullptr;
        app::ProgramServices services;
        services.folder = QStringLiteral("/some/folder");
        services.messages = &messages;
        services.opener = &opener;
        services.makePlayer = [&player]() -> std::unique_ptr<music::MidiPlayer> {
            auto made = std::make_unique<RecordingMidiPlayer>();
            player = made.get();
            return made;
        };
        app::Program program(std::move(services));
        program.mainWindow();
        QVERIFY(player != nullptr);
        QCOMPARE(player->fileName, QStringLiteral("/some/folder/probe.mid"));
    }
};

// An application object is needed here, as applicationDirPath depends on one.
QTEST_MAIN(TestFolders)
#include "tst_folders.moc"
