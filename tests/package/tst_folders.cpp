#include "app/Desktop.h"
#include "main_window/Zor.h"
#include "support/Recorders.h"
#include "support/ScriptedMessageBoxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestFolders : public QObject {
    Q_OBJECT

private slots:
    void portableCopyKeepsEverythingInItsFolder() {
        const ProgramFolders f = programFolders(QStringLiteral("/opt/kv"), true,
                                                QStringLiteral("/x/data"), QStringLiteral("/h"));
        QCOMPARE(f.data, QStringLiteral("/opt/kv"));
        QCOMPARE(f.music, QStringLiteral("/opt/kv"));
    }

    void installedCopyUsesXdgDataHome() {
        const ProgramFolders f = programFolders(QStringLiteral("/usr/lib/korvalen"), false,
                                                QStringLiteral("/x/data/"), QStringLiteral("/h"));
        QCOMPARE(f.data, QStringLiteral("/x/data/korvalen"));
        QCOMPARE(f.music, QStringLiteral("/usr/lib/korvalen"));
    }

    void installedCopyFallsBackToHome() {
        // Unset, empty or relative: the XDG rules say to use the default then.
        for (const QString& xdg : {QString(), QStringLiteral(""), QStringLiteral("data")}) {
            const ProgramFolders f = programFolders(QStringLiteral("/usr/lib/korvalen"), false, xdg,
                                                    QStringLiteral("/home/ala"));
            QCOMPARE(f.data, QStringLiteral("/home/ala/.local/share/korvalen"));
            QCOMPARE(f.music, QStringLiteral("/usr/lib/korvalen"));
        }
    }

    void installedCopyWithoutHomeStaysInItsFolder() {
        const ProgramFolders f =
            programFolders(QStringLiteral("/usr/lib/korvalen"), false, QString(), QString());
        QCOMPARE(f.data, QStringLiteral("/usr/lib/korvalen"));
        QCOMPARE(f.music, QStringLiteral("/usr/lib/korvalen"));
    }

    void writableFolders() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(folderWritable(dir.path()));
        QVERIFY(!folderWritable(dir.path() + QStringLiteral("/missing")));
        QVERIFY(!folderWritable(QString()));
        // A file where a folder should be: nobody, not even root, can create files in it.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("plik")), "x"));
        QVERIFY(!folderWritable(dir.filePath(QStringLiteral("plik"))));
        if (::geteuid() != 0) {
            const QString locked = dir.filePath(QStringLiteral("locked"));
            QVERIFY(QDir().mkdir(locked));
            QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            QVERIFY(!folderWritable(locked));
            QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        }
    }

    void seedingMakesTheFolderAndCopiesTheSample() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString installed = dir.filePath(QStringLiteral("usr/lib/korvalen"));
        QVERIFY(QDir().mkpath(installed));
        const QByteArray sample("sample database bytes\x01\x02", 23);
        QVERIFY(writeFile(installed + QStringLiteral("/dane.kvx"), sample));
        // The installed file is read-only; the user's copy must still take the saves.
        QVERIFY(QFile::setPermissions(installed + QStringLiteral("/dane.kvx"),
                                      QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ReadOther));

        const QString data = dir.filePath(QStringLiteral("home/.local/share/korvalen"));
        QVERIFY(seedDataFolder(data, installed));
        QCOMPARE(readFile(data + QStringLiteral("/dane.kvx")), sample);
        QVERIFY(QFile::permissions(data + QStringLiteral("/dane.kvx")) & QFileDevice::WriteOwner);
        QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("dane.kvx")});
    }

    void seedingNeverOverwritesTheUsersDatabase() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString installed = dir.filePath(QStringLiteral("installed"));
        const QString data = dir.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(installed));
        QVERIFY(QDir().mkpath(data));
        QVERIFY(writeFile(installed + QStringLiteral("/dane.kvx"), "sample"));
        QVERIFY(writeFile(data + QStringLiteral("/dane.kvx"), "the user's own entries"));
        QVERIFY(seedDataFolder(data, installed));
        QCOMPARE(readFile(data + QStringLiteral("/dane.kvx")),
                 QByteArray("the user's own entries"));
    }

    void seedingWithoutSampleLeavesTheFolderEmpty() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString data = dir.filePath(QStringLiteral("data"));
        QVERIFY(!seedDataFolder(data, dir.filePath(QStringLiteral("nothing-here"))));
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
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot create the data folder"));
        QVERIFY(!seedDataFolder(data, installed));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("share"))), QByteArray("not a folder"));
    }

    void desktopServicesOfAWritableFolderArePortable() {
        // The test binary's folder is writable: the run is a portable one.
        const QString appDir = QCoreApplication::applicationDirPath();
        QVERIFY(folderWritable(appDir));
        Desktop desktop;
        const ProgramServices s = desktop.services(false);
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
        ProgramServices services;
        services.folder = data.path();
        services.musicFolder = music.path();
        services.messages = &messages;
        services.opener = &opener;
        services.makePlayer = [&player]() -> std::unique_ptr<toolkit::MidiPlayer> {
            auto made = std::make_unique<RecordingMidiPlayer>();
            player = made.get();
            return made;
        };
        services.screen = [] { return toolkit::ScreenMetrics{1024, 96.0}; };
        services.quit = [](int) {};
        Program program(std::move(services));
        QCOMPARE(program.model().folder(), data.path());
        program.zor().Form_Load();
        QVERIFY(player != nullptr);
        QCOMPARE(player->fileName, music.path() + QStringLiteral("/probe.mid"));
    }

    void musicFolderDefaultsToTheFolder() {
        ScriptedMessageBoxes messages;
        RecordingAddressOpener opener;
        RecordingMidiPlayer* player = nullptr;
        ProgramServices services;
        services.folder = QStringLiteral("/some/folder");
        services.messages = &messages;
        services.opener = &opener;
        services.makePlayer = [&player]() -> std::unique_ptr<toolkit::MidiPlayer> {
            auto made = std::make_unique<RecordingMidiPlayer>();
            player = made.get();
            return made;
        };
        Program program(std::move(services));
        program.zor();
        QVERIFY(player != nullptr);
        QCOMPARE(player->fileName, QStringLiteral("/some/folder/probe.mid"));
    }
};

QTEST_MAIN(TestFolders)
#include "tst_folders.moc"
