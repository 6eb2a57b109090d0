// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/Messages.h"
#include "store/CodePage.h"
#include "store/DurableReplace.h"
#include "store/EntryStore.h"
#include "store/FileSystem.h"
#include "store/LineFile.h"
#include "store/LineScrambler.h"
#include "support/DatabaseFiles.h"
#include "support/NeedsRoot.h"
#include "support/StoreReports.h"

#include "support/NonRegularFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdarg>
#include <mutex>
#include <vector>

// Every file this test creates, with the flags and the mode its open call gave: what the file
// was from its first byte, before any later change of its mode.
struct Creation {
    QByteArray path;
    int flags;
    // The mode as asked for in the call, before the umask takes bits away.
    mode_t mode;
};
// Guards creations, since open may be called from any thread of the program.
std::mutex creationsLock;
// Holds calls and not files: an entry is added before the real open runs, so an attempt that fails
// is listed as well.
std::vector<Creation> creations;

// Stands in front of the C library's open for the whole test program, notes each call that may
// create a file and passes it on unchanged. Being in the executable, this definition is found
// before the library's when symbols are resolved.
extern "C" int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    // The third argument is there only when a file may be created; reading it without O_CREAT
    // would be undefined.
    if (flags & O_CREAT) {
        va_list args;
        va_start(args, flags);
        // Read as int and then converted, because a narrower mode_t would be promoted to int when
        // passed through the dots.
        mode = mode_t(va_arg(args, int));
        va_end(args);
        const std::lock_guard guard(creationsLock);
        creations.push_back({QByteArray(path), flags, mode});
    }
    using Open = int (*)(const char*, int, ...);
    // RTLD_NEXT looks for the symbol after this program, which gives the library's function and
    // not this one again. It is looked up once, at the first call.
    static const auto real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "open"));
    return real(path, flags, mode);
}
#endif

using store::EntryStore;
using store::EntryTables;
using store::FileStep;
using store::StoreError;

namespace {

// A file that cannot be opened gives a marker and not empty bytes, so a missing database does not
// compare equal to an empty one.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return "<missing>";
    }
    return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

#ifndef Q_OS_WIN
// A file's access list as getfacl prints it, without the lines naming the file, its owner and
// its group.
QByteArray accessListOf(const QString& path) {
    QProcess getfacl;
    getfacl.start(QStringLiteral("getfacl"), {QStringLiteral("--omit-header"), path});
    if (!getfacl.waitForFinished() || getfacl.exitCode() != 0) {
        return "<getfacl failed>";
    }
    return getfacl.readAllStandardOutput();
}
#endif

// Lines of a plain file: an author is a name and an empty line, an entry is a headword, a
// description and an empty line. So entriesFile(3, 101) gives 202 + 9 = 211 lines.
QStringList entriesFile(int entries, int authors) {
    QStringList plain;
    for (int i = 1; i <= authors; ++i) {
        plain << QStringLiteral("Autor %1").arg(i) << QString();
    }
    for (int i = 1; i <= entries; ++i) {
        plain << QStringLiteral("Hasło %1").arg(i) << QStringLiteral("Opis hasła %1.").arg(i)
              << QString();
    }
    return plain;
}

void fillSample(store::EntryTables& t) {
    QVERIFY(t.appendAuthor(QStringLiteral("Zofia Brzęczyszczyk")));
    QVERIFY(t.appendAuthor(QStringLiteral("Adam Nowak")));
    QVERIFY(
        t.appendEntry(QStringLiteral("Żubr"), QStringLiteral("Największy ssak lądowy Europy.")));
    QVERIFY(t.appendEntry(QStringLiteral("Ąkwa"), QStringLiteral("\t wcięty opis ")));
    QVERIFY(t.appendEntry(QStringLiteral("abc"), QStringLiteral("x")));
    QVERIFY(t.appendEntry(QStringLiteral("Abc"),
                          QStringLiteral("długi opis ") + QString(300, QLatin1Char('z'))));
}

} // namespace

class TestEntryStore : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Lists hidden files too, so a save's temporary file shows up. Without QDir::System, FIFOs and
    // links to missing files are not in the list; the test of a broken link makes its own listing.
    QStringList folderFiles() const {
        return QDir(m_dir->path())
            .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    // Qt runs this before each test and each data row. Assigning the new folder destroys the
    // previous QTemporaryDir, which removes its folder.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void saveThenLoadGivesTheSameTables() {
        EntryStore saver(m_dir->path());
        fillSample(saver.tables());
        QVERIFY(!storeReport(saver.save()));
        QCOMPARE(folderFiles(), QStringList{"dane.kvx"});

        EntryStore loader(m_dir->path());
        QVERIFY(!storeReport(loader.load()));
        QVERIFY(loader.tables() == saver.tables());
        QCOMPARE(folderFiles(), QStringList{"dane.kvx"});

        // The database has as many lines as the plain file: 2 per author, 3 per entry.
        const auto lines = store::splitLines(readBytes(path("dane.kvx")));
        QCOMPARE(lines.size(), 2 * 2 + 4 * 3);
        QVERIFY(readBytes(path("dane.kvx")).startsWith("]vhrf")); // "Zofia" scrambled
    }

    // Where the file system may keep old times, every look compares the file's bytes with the
    // digest of the last save, which the save takes from memory and, after a save, only from
    // its first change on: after every kind of change, and after a save that failed on the
    // way, the file is still the one this copy wrote.
    void theDigestOfASaveIsThatOfTheFileWritten() {
        store::setFileSystemForTesting(
            [](const QString&) { return store::fileSystemOfMount("fuse.sshfs", "rw"); });
        const auto reset = qScopeGuard([] { store::setFileSystemForTesting({}); });
        EntryStore store(m_dir->path());
        EntryTables& t = store.tables();
        for (int i = 1; i <= 5; ++i) {
            QVERIFY(t.appendAuthor(QStringLiteral("Autor %1").arg(i)));
        }
        for (int i = 1; i <= 400; ++i) {
            QVERIFY(t.appendEntry(QStringLiteral("Hasło %1").arg(i),
                                  QString(300, QChar(u'a' + i % 26))));
        }
        QVERIFY(!storeReport(store.save()));
        QVERIFY(!store.diskChanged());
        const std::vector<std::pair<const char*, std::function<void()>>> changes = {
            {"an entry added", [&] { QVERIFY(t.appendEntry(QStringLiteral("Nowe"), "x")); }},
            {"the last description", [&] { t.descriptions[t.entryCount] += QLatin1Char('y'); }},
            {"a middle entry removed", [&] { t.removeEntry(200); }},
            {"the first author", [&] { t.authors[1] = QStringLiteral("Autorka"); }},
            {"nothing", [] {}},
            {"the last entry removed", [&] { t.removeEntry(t.entryCount); }},
        };
        for (const auto& [what, change] : changes) {
            change();
            QVERIFY2(!storeReport(store.save()), what);
            QVERIFY2(!store.diskChanged(), what);
        }
        // A save that failed before the disk took anything, then one that goes through.
        t.descriptions[300] = QStringLiteral("zmieniony");
        store.setFaultForTesting([](FileStep s) { return s == FileStep::WritePlain ? EIO : 0; });
        QVERIFY(storeReport(store.save()));
        store.setFaultForTesting({});
        t.descriptions[399] = QStringLiteral("też zmieniony");
        QVERIFY(!storeReport(store.save()));
        QVERIFY(!store.diskChanged());
        EntryStore loader(m_dir->path());
        QVERIFY(!storeReport(loader.load()));
        QVERIFY(loader.tables() == t);
    }

#ifdef Q_OS_LINUX
    // A save holds the file it replaces open over the rename and lets it go on another
    // thread: soon after, no old version is held, however many saves there were, and every
    // one of them reads back.
    void theFilesASaveReplacesAreLetGo() {
        // The open files of this process whose names are gone ("… (deleted)").
        const auto heldOldFiles = [] {
            int held = 0;
            for (int fd = 0; fd < 1024; ++fd) {
                char target[4096];
                const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
                const ssize_t length = ::readlink(link.constData(), target, sizeof target);
                held += length > 0 && QByteArray(target, length).endsWith(" (deleted)") ? 1 : 0;
            }
            return held;
        };
        EntryStore store(m_dir->path());
        fillSample(store.tables());
        for (int i = 0; i < 60; ++i) {
            QVERIFY(store.tables().appendEntry(QStringLiteral("Nowe %1").arg(i), "x"));
            QVERIFY(!storeReport(store.save()));
        }
        QTRY_COMPARE_WITH_TIMEOUT(heldOldFiles(), 0, 5000);
        EntryStore loader(m_dir->path());
        QVERIFY(!storeReport(loader.load()));
        QVERIFY(loader.tables() == store.tables());
    }
#endif

    void unscramblingHandsOverThroughThePlainFile() {
        writeBytes(path("dane.kvx"), scrambledDatabase({"Ann", "", "Dąb", "Drzewo.", ""}));
        EntryStore store(m_dir->path());
        const auto plain = store.unscrambleDatabase();
        QVERIFY(plain.ok());
        QCOMPARE(readBytes(path("hasla.xxx")), QByteArray("Ann\r\n\r\nD\xb9"
                                                          "b\r\nDrzewo.\r\n\r\n"));
        QCOMPARE(plain.value(), readBytes(path("hasla.xxx")));
    }

    // A folder that will not take the plain file is still read, from memory; why it would not
    // is a line in the debug category korvalen.store, with the folder and the error number.
    void aHandOverThePlainFileCouldNotTakeLeavesATrace() {
        writeBytes(path("dane.kvx"), scrambledDatabase({"Ann", "", "Dąb", "Drzewo.", ""}));
        EntryStore store(m_dir->path());
        store.setFaultForTesting(
            [](FileStep step) { return step == FileStep::WritePlain ? ENOSPC : 0; });
        QLoggingCategory::setFilterRules(QStringLiteral("korvalen.store.debug=true"));
        const auto rules = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        QTest::ignoreMessage(
            QtDebugMsg, QRegularExpression(QStringLiteral("^no plain hand-over file, read from "
                                                          "memory: %1: cause [0-9]+, errno %2 ")
                                               .arg(QRegularExpression::escape(m_dir->path()))
                                               .arg(ENOSPC)));
        QVERIFY(!storeReport(store.load()));
        QCOMPARE(store.tables().entryCount, 1);
        QCOMPARE(folderFiles(), QStringList{"dane.kvx"});
    }

    void missingDatabaseIsEmptyAndTheFirstSaveCreatesIt() {
        EntryStore store(m_dir->path());
        QVERIFY(!storeReport(store.load()));
        QCOMPARE(store.tables().entryCount, 0);
        QCOMPARE(store.tables().authorCount, 0);
        QVERIFY(store.saveAllowed());
        QVERIFY(store.tables().appendEntry(QStringLiteral("Oak"), QStringLiteral("A tree.")));
        QVERIFY(!storeReport(store.save()));
        QCOMPARE(folderFiles(), QStringList{"dane.kvx"});
    }

    void emptyDatabaseAndEmptySave() {
        writeBytes(path("dane.kvx"), QByteArray());
        EntryStore store(m_dir->path());
        QVERIFY(!storeReport(store.load()));
        QCOMPARE(store.tables().entryCount, 0);
        QVERIFY(!storeReport(store.save()));
        QCOMPARE(readBytes(path("dane.kvx")), QByteArray());
    }

    void badDatabaseIsNeverOverwritten_data() {
        QTest::addColumn<QStringList>("plain");
        QTest::addColumn<int>("kind");
        // The last record has a headword but no description, so the file ends in the middle of an
        // entry.
        QTest::newRow("cut after a first line")
            << QStringList{"Ann", "", "Oak", "A tree.", "", "Elm"}
            << int(StoreError::Kind::Damaged);
        QTest::newRow("1001 entries")
            << entriesFile(1001, 1) << int(StoreError::Kind::OverCapacity);
        QTest::newRow("101 authors") << entriesFile(3, 101) << int(StoreError::Kind::OverCapacity);
    }

    void badDatabaseIsNeverOverwritten() {
        QFETCH(QStringList, plain);
        QFETCH(int, kind);
        const QByteArray original = scrambledDatabase(plain);
        writeBytes(path("dane.kvx"), original);

        EntryStore store(m_dir->path());
        fillSample(store.tables());
        const auto before = store.tables();
        const auto error = storeReport(store.load());
        QVERIFY(error);
        QCOMPARE(int(error->kind), kind);
        QVERIFY(!model::messageOf(*error).isEmpty());
        QVERIFY(store.tables() == before); // nothing half-loaded

        const auto refused = storeReport(store.save());
        QVERIFY(refused);
        QCOMPARE(refused->kind, StoreError::Kind::Refused);
        QCOMPARE(readBytes(path("dane.kvx")), original);
        QCOMPARE(folderFiles(), QStringList{"dane.kvx"});
    }

    void capacityExactlyFitsAndSaysHowMany() {
        writeBytes(path("dane.kvx"), scrambledDatabase(entriesFile(1000, 100)));
        EntryStore store(m_dir->path());
        QVERIFY(!storeReport(store.load()));
        QCOMPARE(store.tables().entryCount, 1000);
        QCOMPARE(store.tables().authorCount, 100);

        writeBytes(path("dane.kvx"), scrambledDatabase(entriesFile(1001, 0)));
        const auto error = storeReport(store.load());
        QVERIFY(error);
        QCOMPARE(model::messageOf(*error),
                 QStringLiteral(
                     "Plik „dane.kvx” zawiera ponad 1000 haseł, a program mieści najwyżej 1000."));
    }

    // A file too large is refused at the first entry or author past the capacity: the rest
    // of it is not read (a cut-off record at its very end goes unseen) and nothing is handed
    // over through the plain file.
    void overFullFilesAreRefusedWithoutReadingThemWhole_data() {
        QTest::addColumn<QStringList>("plain");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("import");
        QStringList entries = entriesFile(20000, 0);
        // A lone headword at the very end. A reader that went through the whole file would report
        // it as damage, so the answer "over capacity" shows that reading stopped earlier.
        entries << QStringLiteral("Urwane");
        QStringList authors = entriesFile(0, 5000);
        authors << QStringLiteral("Urwany");
        for (const bool import : {false, true}) {
            const char* const how = import ? "import" : "database";
            QTest::newRow(qPrintable(QStringLiteral("%1, 20000 entries").arg(how)))
                << entries << QStringLiteral("haseł") << import;
            QTest::newRow(qPrintable(QStringLiteral("%1, 5000 authors").arg(how)))
                << authors << QStringLiteral("autorów") << import;
        }
    }

    void overFullFilesAreRefusedWithoutReadingThemWhole() {
        QFETCH(QStringList, plain);
        QFETCH(QString, message);
        QFETCH(bool, import);
        writeBytes(path(import ? "inne.kvx" : "dane.kvx"), scrambledDatabase(plain));
        EntryStore store(m_dir->path());
        QList<FileStep> steps;
        store.setFaultForTesting([&steps](FileStep step) {
            steps.append(step);
            return 0;
        });
        if (import) {
            const store::EntryTables before = store.tables();
            auto merged = store.mergeImportFile(QStringLiteral("inne.kvx"));
            QVERIFY(!merged.ok());
            QCOMPARE(merged.error().cause, message == QStringLiteral("haseł")
                                               ? StoreError::Cause::TooManyEntries
                                               : StoreError::Cause::TooManyAuthors);
            QVERIFY(before == store.tables());
        } else {
            const auto error = storeReport(store.load());
            QVERIFY(error);
            QCOMPARE(error->kind, StoreError::Kind::OverCapacity);
            QVERIFY2(model::messageOf(*error).contains(QStringLiteral("ponad")) &&
                         model::messageOf(*error).contains(message),
                     qPrintable(model::messageOf(*error)));
        }
        QVERIFY(!steps.contains(FileStep::WritePlain));
        QVERIFY(!QFile::exists(path("hasla.xxx")));
    }

    void unreadableDatabaseIsReportedAndKept() {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("dane.kvx")));
        EntryStore store(m_dir->path());
        const auto error = storeReport(store.load());
        QVERIFY(error);
        QCOMPARE(error->kind, StoreError::Kind::Unreadable);
        QVERIFY(model::messageOf(*error).contains(QStringLiteral("folder")));
        QVERIFY(storeReport(store.save()));
        QVERIFY(QFileInfo(path("dane.kvx")).isDir());

        // Once a load succeeds, saving is allowed again.
        QVERIFY(QDir(m_dir->path()).rmdir(QStringLiteral("dane.kvx")));
        QVERIFY(!storeReport(store.load()));
        QVERIFY(!storeReport(store.save()));
    }

    void failedReadOfExistingFileBlocksSaving() {
        const QByteArray original = scrambledDatabase({"Ann", ""});
        writeBytes(path("dane.kvx"), original);
        EntryStore store(m_dir->path());
        store.setFaultForTesting(
            [](FileStep step) { return step == FileStep::ReadDatabase ? EIO : 0; });
        const auto error = storeReport(store.load());
        QVERIFY(error);
        QVERIFY(
            model::messageOf(*error).contains(QStringLiteral("błąd odczytu lub zapisu na dysku")));
        store.setFaultForTesting({});
        QVERIFY(storeReport(store.save()));
        QCOMPARE(readBytes(path("dane.kvx")), original);
    }

    // One row for each stage of a save up to the new database: writing the plain file, reading it
    // back, and writing dane.kvx.
    void failedSaveLeavesTheOldFileWhole_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("errorNumber");
        QTest::addColumn<QString>("reason");
        QTest::newRow("plain file, disk full")
            << int(FileStep::WritePlain) << ENOSPC << QStringLiteral("brak miejsca na dysku");
        QTest::newRow("plain file read back")
            << int(FileStep::ReadPlain) << EIO << QStringLiteral("błąd odczytu");
        QTest::newRow("database, disk full")
            << int(FileStep::WriteDatabase) << ENOSPC << QStringLiteral("brak miejsca na dysku");
        QTest::newRow("database, read-only")
            << int(FileStep::WriteDatabase) << EROFS << QStringLiteral("tylko do odczytu");
    }

    void failedSaveLeavesTheOldFileWhole() {
        QFETCH(int, step);
        QFETCH(int, errorNumber);
        QFETCH(QString, reason);
        EntryStore store(m_dir->path());
        fillSample(store.tables());
        QVERIFY(!storeReport(store.save()));
        const QByteArray original = readBytes(path("dane.kvx"));

        QVERIFY(store.tables().appendEntry(QStringLiteral("Nowe"), QStringLiteral("hasło")));
        store.setFaultForTesting([&](FileStep s) { return int(s) == step ? errorNumber : 0; });
        const auto error = storeReport(store.save());
        QVERIFY(error);
        QCOMPARE(error->kind, StoreError::Kind::WriteFailed);
        QVERIFY(!error->databaseWritten);
        QVERIFY2(model::messageOf(*error).contains(reason), qPrintable(model::messageOf(*error)));
        QVERIFY(model::messageOf(*error).contains(QStringLiteral("nie została zmieniona")));
        QCOMPARE(readBytes(path("dane.kvx")), original);
        QCOMPARE(folderFiles(), QStringList{"dane.kvx"}); // no temporary file left behind
    }

    void plainFileInTheWayFailsTheSave() {
        EntryStore store(m_dir->path());
        fillSample(store.tables());
        QVERIFY(!storeReport(store.save()));
        const QByteArray original = readBytes(path("dane.kvx"));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("hasla.xxx")));
        store.tables().removeEntry(1);
        const auto error = storeReport(store.save());
        QVERIFY(error);
        QCOMPARE(error->kind, StoreError::Kind::WriteFailed);
        QCOMPARE(readBytes(path("dane.kvx")), original);
    }

    void leftoverPlainFileIsReportedButTheSaveHolds() {
        EntryStore store(m_dir->path());
        fillSample(store.tables());
        store.setFaultForTesting([](FileStep s) { return s == FileStep::RemovePlain ? EBUSY : 0; });
        const auto error = storeReport(store.save());
        QVERIFY(error);
        QCOMPARE(error->kind, StoreError::Kind::Leftover);
        QVERIFY(error->databaseWritten);

        EntryStore loader(m_dir->path());
        QVERIFY(!storeReport(loader.load()));
        QVERIFY(loader.tables() == store.tables());
    }

    void leftoverPlainFileDoesNotConfuseTheNextLoad() {
        EntryStore store(m_dir->path());
        fillSample(store.tables());
        QVERIFY(!storeReport(store.save()));
        writeBytes(path("hasla.xxx"), "Stale\r\nleftover\r\n\r\n");
        EntryStore loader(m_dir->path());
        QVERIFY(!storeReport(loader.load()));
        QVERIFY(loader.tables() == store.tables());
        QVERIFY(!QFile::exists(path("hasla.xxx")));
    }

    // Only the save's own temporary files are taken away, and of those only the ones of this
    // computer's processes that have ended (and of older versions, which named neither, once
    // they are an hour old); a user's files beside the database stay through a load and a save,
    // whatever their names, and so does another computer's save under way.
    void onlyTheSavesOwnLeftoversAreCleared_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("aged");
        QTest::addColumn<bool>("kept");
        for (const char* name :
             {"dane.kvx.backup", "dane.kvx.kopia1", "dane.kvx.bak", "dane.kvx.2024-01",
              "DANE.KVX.abcdef", "dane.kvx.aB3xYz", "kopia.kvx", "hasla.txt",
              ".dane.kvx.korvalen-zapis-abc", ".dane.kvx.korvalen-zapis-abcdefg"}) {
            QTest::newRow(name) << QString::fromLatin1(name) << true << true;
        }
        const QString here = EntryStore::SaveFilePrefix + store::saveFileComputerTag();
        // No process has a number above the largest the system gives out.
        const QString ended = QStringLiteral("-4194305-aB3xYz");
        QTest::newRow("a killed save's file") << here + ended << false << false;
        QTest::newRow("a running process's save file")
            << here + QStringLiteral("-%1-aB3xYz").arg(QCoreApplication::applicationPid()) << true
            << true;
        const QString other = store::saveFileComputerTag() == QLatin1String("0badf00d")
                                  ? QStringLiteral("0badf00e")
                                  : QStringLiteral("0badf00d");
        QTest::newRow("another computer's save file")
            << EntryStore::SaveFilePrefix + other + ended << true << true;
        QTest::newRow("an older version's save file, new")
            << QStringLiteral(".dane.kvx.korvalen-zapis-aB3xYz") << false << true;
        QTest::newRow("an older version's save file, two hours old")
            << QStringLiteral(".dane.kvx.korvalen-zapis-aB3xYz") << true << false;
    }

    void onlyTheSavesOwnLeftoversAreCleared() {
        QFETCH(QString, name);
        QFETCH(bool, aged);
        QFETCH(bool, kept);
        EntryStore store(m_dir->path());
        fillSample(store.tables());
        QVERIFY(!storeReport(store.save()));
        writeBytes(path(name), "something of the user's");
        if (aged) {
            QFile file(path(name));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-7200),
                                     QFileDevice::FileModificationTime));
        }
        EntryStore loader(m_dir->path());
        QVERIFY(!storeReport(loader.load()));
        QVERIFY(loader.tables() == store.tables());
        QCOMPARE(QFile::exists(path(name)), kept);
        QVERIFY(loader.tables().appendEntry(QStringLiteral("Nowe"), QStringLiteral("Hasło.")));
        QVERIFY(!storeReport(loader.save()));
        QCOMPARE(QFile::exists(path(name)), kept);
        QStringList expected{"dane.kvx"};
        if (kept) {
            expected << name;
        }
        expected.sort();
        QStringList files = folderFiles();
        files.sort();
        QCOMPARE(files, expected);
        if (kept) {
            QCOMPARE(readBytes(path(name)), QByteArray("something of the user's"));
        }
    }

    void aSaveWritesItsTemporaryFileUnderItsOwnName() {
        // A failed write leaves nothing: the temporary file is removed with the failure.
        EntryStore store(m_dir->path());
        fillSample(store.tables());
        store.setFaultForTesting(
            [](FileStep step) { return step == FileStep::WriteDatabase ? ENOSPC : 0; });
        QVERIFY(storeReport(store.save()));
        QVERIFY(folderFiles().isEmpty());
        store.setFaultForTesting({});
#ifndef Q_OS_WIN
        // A saved database keeps the permissions it had (Windows has no such bits).
        QVERIFY(!storeReport(store.save()));
        QVERIFY(QFile::setPermissions(path("dane.kvx"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(!storeReport(store.save()));
        QCOMPARE(QFile::permissions(path("dane.kvx")) & 0x7077,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
    }

    // Each name here is empty or leads out of the folder; backslashes and drive letters do so on
    // Windows.
    void importNameMustBeAFileOfTheFolder_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("nothing selected") << QString();
        QTest::newRow("parent folder") << QStringLiteral("../inny.kvx");
        QTest::newRow("absolute path") << QStringLiteral("/etc/passwd");
        QTest::newRow("dot-dot") << QStringLiteral("..");
#ifdef Q_OS_WIN
        QTest::newRow("parent folder, backslash") << QStringLiteral("..\\inny.kvx");
        QTest::newRow("drive-relative") << QStringLiteral("C:inny.kvx");
        QTest::newRow("drive path") << QStringLiteral("C:\\Windows\\win.ini");
#endif
    }

    // The name is turned away with one and the same message, as if nothing had been chosen, and no
    // file is made in the folder.
    void importNameMustBeAFileOfTheFolder() {
        QFETCH(QString, name);
        EntryStore store(m_dir->path());
        const auto result = store.mergeImportFile(name);
        QVERIFY(!result.ok());
        QCOMPARE(result.error().kind, StoreError::Kind::Unreadable);
        QCOMPARE(model::messageOf(result.error()),
                 QStringLiteral("Nie wybrano pliku do wczytania."));
        QVERIFY(folderFiles().isEmpty());
    }

    void importFileIsMergedWithoutTouchingTheTables() {
        writeBytes(path("inne.kvx"), scrambledDatabase({"Ann", "", "Dąb", "Drzewo."}));
        EntryStore store(m_dir->path());
        fillSample(store.tables());
        const auto before = store.tables();
        const auto result = store.mergeImportFile(QStringLiteral("inne.kvx"));
        QVERIFY(result.ok()); // the merge fits
        const store::EntryTables& merged = result.value();
        QCOMPARE(merged.authorCount, before.authorCount + 1);
        QCOMPARE(merged.entryCount, before.entryCount + 1);
        QCOMPARE(merged.headwords[merged.entryCount], QStringLiteral("Dąb"));
        QVERIFY(store.tables() == before);
        QVERIFY(!QFile::exists(path("hasla.xxx")));
    }

#ifndef Q_OS_WIN
    // An import file that became a FIFO, a device or a folder after it was listed is turned
    // away at once, and nothing is handed over.
    void anImportThatIsNoRegularFileIsRefusedAtOnce_data() {
        addNonRegularFileRows();
    }

    // Opening a FIFO for reading normally waits for a writer, so an import that simply opened the
    // file could hang here. The time limit of one second covers a slow refusal.
    void anImportThatIsNoRegularFileIsRefusedAtOnce() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QVERIFY(makeNonRegularFile(path("inne.kvx"), kind));
        EntryStore store(m_dir->path());
        QElapsedTimer clock;
        clock.start();
        const auto result = store.mergeImportFile(QStringLiteral("inne.kvx"));
        QVERIFY(clock.elapsed() < 1000);
        QVERIFY(!result.ok());
        const QString message = model::messageOf(result.error());
        QVERIFY2(message.startsWith(QStringLiteral("Nie można odczytać pliku „inne.kvx”: ")) &&
                     message.contains(reason),
                 qPrintable(message));
        QVERIFY(!QFile::exists(path("hasla.xxx")));
    }
#endif

#ifndef Q_OS_WIN
    // Whatever stands where the plain file goes is never opened, followed or written through:
    // a link goes as a name, the file it leads to stays byte for byte, and a load or a save
    // neither hangs nor fails for it, but for a folder, which is the user's to remove.
    void whateverStandsAtThePlainFileIsNeverFollowed_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("saving");
        for (const bool saving : {false, true}) {
            for (const char* kind : {"link to a file of the user's", "link to a missing file",
                                     "folder", "fifo", "leftover file"}) {
                QTest::newRow(
                    qPrintable(QStringLiteral("%1, %2").arg(saving ? "save" : "load", kind)))
                    << QString::fromLatin1(kind) << saving;
            }
        }
    }

    void whateverStandsAtThePlainFileIsNeverFollowed() {
        QFETCH(QString, kind);
        QFETCH(bool, saving);
        EntryStore first(m_dir->path());
        fillSample(first.tables());
        QVERIFY(!storeReport(first.save()));
        const QByteArray database = readBytes(path("dane.kvx"));

        QTemporaryDir home;
        const QString notes = home.filePath(QStringLiteral("notatki.txt"));
        writeBytes(notes, "Moje notatki.\n");
        QFile::setPermissions(notes, QFile::ReadOwner | QFile::WriteOwner);
        const QString plain = path("hasla.xxx");
        if (kind == QLatin1String("link to a file of the user's")) {
            QVERIFY(QFile::link(notes, plain));
        } else if (kind == QLatin1String("link to a missing file")) {
            QVERIFY(QFile::link(home.filePath(QStringLiteral("brak.txt")), plain));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(plain));
        } else if (kind == QLatin1String("fifo")) {
            QVERIFY(makeNonRegularFile(plain, QStringLiteral("fifo")));
        } else {
            writeBytes(plain, "Stare\r\nhasło\r\n\r\n");
        }

        EntryStore store(m_dir->path());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!storeReport(
            store.load())); // the plain file is only a hand-over: reading never needs it
        QVERIFY(store.tables() == first.tables());
        if (saving) {
            store.tables().removeEntry(1);
            const auto error = storeReport(store.save());
            if (kind == QLatin1String("folder")) {
                QVERIFY(error);
                QVERIFY2(
                    model::messageOf(*error).contains(QStringLiteral("stoi folder „hasla.xxx”")) &&
                        model::messageOf(*error).contains(
                            QDir::toNativeSeparators(m_dir->path())) &&
                        model::messageOf(*error).contains(QStringLiteral("nie została zmieniona")),
                    qPrintable(model::messageOf(*error)));
                QCOMPARE(readBytes(path("dane.kvx")), database);
            } else {
                QVERIFY2(!error, error ? qPrintable(model::messageOf(*error)) : "");
                EntryStore reader(m_dir->path());
                QVERIFY(!storeReport(reader.load()));
                QVERIFY(reader.tables() == store.tables());
            }
        }
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(readBytes(notes), QByteArray("Moje notatki.\n"));
        QCOMPARE(QFileInfo(notes).permissions() & 0x7777,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("brak.txt"))));
        const QFileInfo there(plain);
        QCOMPARE(there.exists() || there.isSymLink(), kind == QLatin1String("folder"));
    }

    // The plain file, and the save's temporary file that replaces a database, are made for
    // this user alone by the very call that creates them, whatever the database's own mode
    // and the umask; the new database then has the old one's mode.
    void theFilesOfASaveAreOwnerOnlyFromTheirFirstByte_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("private database") << 0600;
        QTest::newRow("database readable by all") << 0644;
    }

    void theFilesOfASaveAreOwnerOnlyFromTheirFirstByte() {
        QFETCH(int, mode);
        const mode_t umaskBefore = ::umask(0);
        EntryStore store(m_dir->path());
        fillSample(store.tables());
        QVERIFY(!storeReport(store.save()));
        QVERIFY(::chmod(QFile::encodeName(path("dane.kvx")).constData(), mode_t(mode)) == 0);
        QVERIFY(!storeReport(store.load()));
        {
            const std::lock_guard guard(creationsLock);
            creations.clear();
        }
        store.tables().removeEntry(1);
        const auto error = storeReport(store.save());
        ::umask(umaskBefore);
        QVERIFY(!error);
        const std::lock_guard guard(creationsLock);
        const QByteArray folder = QFile::encodeName(m_dir->path()) + '/';
        QStringList made;
        for (const Creation& c : creations) {
            if (!c.path.startsWith(folder)) {
                continue;
            }
            made << QFile::decodeName(c.path.mid(folder.size()));
            QVERIFY2((c.flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL), c.path.constData());
            QCOMPARE(int(c.mode), 0600);
        }
        // The save file first: the plain file is written while the disk takes it.
        QCOMPARE(made.size(), 2);
        QVERIFY(made.first().startsWith(EntryStore::SaveFilePrefix));
        QCOMPARE(made.last(), QStringLiteral("hasla.xxx"));
        struct stat saved {};
        QVERIFY(::stat(QFile::encodeName(path("dane.kvx")).constData(), &saved) == 0);
        QCOMPARE(int(saved.st_mode & 0777), mode);
    }

    // A database reached through a link is read and written where it lies: the link stays a
    // link, and the plain file and the temporary file are made beside the real file.
    void aLinkedDatabaseIsWorkedOnWhereItLies() {
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("p1")));
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("store")));
        EntryStore real(path("store"));
        fillSample(real.tables());
        QVERIFY(!storeReport(real.save()));
        QVERIFY(QFile::rename(path("store/dane.kvx"), path("store/real.kvx")));
        QVERIFY(QFile::link(QStringLiteral("../store/real.kvx"), path("p1/dane.kvx")));

        EntryStore store(path("p1"));
        QVERIFY(!storeReport(store.load()));
        QVERIFY(store.tables() == real.tables());
        QStringList plainFiles;
        store.setFaultForTesting([&](FileStep step) {
            if (step == FileStep::WriteDatabase) {
                plainFiles = QDir(m_dir->path()).entryList({"hasla.xxx"}, QDir::AllEntries);
                plainFiles << QDir(path("store"))
                                  .entryList({"hasla.xxx", ".dane.kvx.korvalen*"},
                                             QDir::Files | QDir::Hidden);
                plainFiles << QDir(path("p1"))
                                  .entryList({"hasla.xxx", ".dane.kvx.korvalen*"},
                                             QDir::Files | QDir::Hidden);
            }
            return 0;
        });
        store.tables().removeEntry(1);
        QVERIFY(!storeReport(store.save()));
        plainFiles.sort();
        QCOMPARE(plainFiles.size(), 2);
        QVERIFY(plainFiles.first().startsWith(EntryStore::SaveFilePrefix));
        QCOMPARE(plainFiles.last(), QStringLiteral("hasla.xxx"));
        QVERIFY(QFileInfo(path("p1/dane.kvx")).isSymLink());
        QCOMPARE(QDir(path("p1")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"dane.kvx"});
        QCOMPARE(
            QDir(path("store")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"real.kvx"});
        EntryStore reader(path("store"));
        QVERIFY(QFile::rename(path("store/real.kvx"), path("store/dane.kvx")));
        QVERIFY(!storeReport(reader.load()));
        QVERIFY(reader.tables() == store.tables());
    }

    // A link whose file is not there (its folder moved, its disk not mounted) is refused with
    // where it points, at a load and at a save, and stays a link: no empty database takes the
    // real one's place.
    void aLinkToAMissingFileIsRefusedAndKept() {
        QVERIFY(QFile::link(QStringLiteral("../gdzie-indziej/real.kvx"), path("dane.kvx")));
        EntryStore store(m_dir->path());
        const auto error = storeReport(store.load());
        QVERIFY(error);
        QCOMPARE(error->kind, StoreError::Kind::BrokenLink);
        QVERIFY2(model::messageOf(*error).contains(QDir::toNativeSeparators(path("dane.kvx"))) &&
                     model::messageOf(*error).contains(QStringLiteral("gdzie-indziej/real.kvx")),
                 qPrintable(model::messageOf(*error)));
        QVERIFY(store.tables().appendEntry(QStringLiteral("Nowe"), QStringLiteral("Hasło.")));
        QVERIFY(storeReport(store.save()));
        QVERIFY(QFileInfo(path("dane.kvx")).isSymLink());
        QCOMPARE(QFileInfo(path("dane.kvx")).symLinkTarget(),
                 QDir::cleanPath(m_dir->path() + QStringLiteral("/../gdzie-indziej/real.kvx")));
        QCOMPARE(
            QDir(m_dir->path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"dane.kvx"});
    }

    // Each link followed from dane.kvx is followed only when nobody but the user, root or the
    // link's owner could have put it where it lies: a link of another user's in a folder that
    // others may write too is refused at the load and the save, naming the link, its owner and
    // its target, and the file it leads to stays byte for byte. The links are given to nobody
    // (65534), which needs root.
    void aLinkAnotherUserCouldHavePlantedIsNotFollowed_data() {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("byNobody");
        QTest::addColumn<bool>("throughAHop");
        QTest::addColumn<bool>("followed");
        QTest::newRow("root's link, folder for all") << 0777 << false << false << true;
        QTest::newRow("nobody's link, folder for all") << 0777 << true << false << false;
        QTest::newRow("nobody's link, sticky folder for all") << 01777 << true << false << false;
        QTest::newRow("nobody's link, folder for the group") << 0775 << true << false << false;
        QTest::newRow("nobody's link, folder for its owner") << 0755 << true << false << true;
        QTest::newRow("root's link to nobody's link, folder for all")
            << 0777 << true << true << false;
        QTest::newRow("root's link to nobody's link, folder for its owner")
            << 0755 << true << true << true;
    }

    void aLinkAnotherUserCouldHavePlantedIsNotFollowed() {
        QFETCH(int, folderMode);
        QFETCH(bool, byNobody);
        QFETCH(bool, throughAHop);
        QFETCH(bool, followed);
        if (::geteuid() != 0) {
            KORVALEN_SKIP_WITHOUT_ROOT("giving a link to another user needs root");
        }
        const QDir top(m_dir->path());
        QVERIFY(top.mkpath(QStringLiteral("wspolny")) && top.mkpath(QStringLiteral("R")) &&
                top.mkpath(QStringLiteral("przez")));
        const QString target = path("R/empty.conf");
        writeBytes(target, "");
        const QString shared = path("wspolny");
        // A copy that runs meanwhile, with the database it read still in place.
        EntryStore running(shared);
        fillSample(running.tables());
        QVERIFY(!storeReport(running.save()));
        QVERIFY(!storeReport(running.load()));
        QVERIFY(QFile::remove(path("wspolny/dane.kvx")));
        const QString hop = path("przez/dowiazanie");
        const QString last = throughAHop ? hop : path("wspolny/dane.kvx");
        QVERIFY(QFile::link(QStringLiteral("../R/empty.conf"), last));
        if (throughAHop) {
            QVERIFY(QFile::link(QStringLiteral("../przez/dowiazanie"), path("wspolny/dane.kvx")));
        }
        if (byNobody) {
            QVERIFY(::lchown(QFile::encodeName(last).constData(), 65534, 65534) == 0);
        }
        const QString linkFolder = QFileInfo(last).path();
        QVERIFY(::chmod(QFile::encodeName(linkFolder).constData(), mode_t(folderMode)) == 0);

        EntryStore store(shared);
        const auto loaded = storeReport(store.load());
        QVERIFY(store.tables().appendEntry(QStringLiteral("Nowe"), QStringLiteral("Hasło.")));
        const auto saved = storeReport(store.save());
        running.tables().removeEntry(1);
        const auto savedByTheRunningCopy = storeReport(running.save());
        if (followed) {
            QVERIFY2(!loaded && !saved, loaded ? qPrintable(model::messageOf(*loaded)) : "");
            EntryStore reader(path("R"));
            QVERIFY(QFile::rename(target, path("R/dane.kvx")));
            QVERIFY(!storeReport(reader.load()));
            QCOMPARE(reader.tables().entryCount, 1);
            return;
        }
        // A store that never read the file refuses to save over it anyway.
        QVERIFY(saved);
        for (const auto& error : {loaded, savedByTheRunningCopy}) {
            QVERIFY(error);
            QCOMPARE(error->cause, StoreError::Cause::LinkNotTrusted);
            const QString message = model::messageOf(*error);
            QVERIFY2(message.contains(throughAHop
                                          ? QStringLiteral("„%1” prowadzi przez dowiązanie „%2”")
                                                .arg(path("wspolny/dane.kvx"), last)
                                          : QStringLiteral("„%1” jest dowiązaniem").arg(last)) &&
                         message.contains(QStringLiteral("„nobody”")) &&
                         message.contains(QStringLiteral("„%1”").arg(target)) &&
                         message.contains(QStringLiteral("Nic nie zostało zmienione")),
                     qPrintable(message));
        }
        QCOMPARE(readBytes(target), QByteArray());
        QCOMPARE(QDir(path("R")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"empty.conf"});
        QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"dane.kvx"});
        QVERIFY(QFileInfo(path("wspolny/dane.kvx")).isSymLink());
    }

    // A link is read as its bytes: one into a folder whose name is not UTF-8 is refused with a
    // message, and neither the file it leads to nor the one its name would become as text
    // (with U+FFFD) is touched, nor anything made.
    void aLinkToANameThatIsNotUtf8IsRefused() {
        const QByteArray odd = QFile::encodeName(m_dir->path()) + "/Kat\xe9gorie";
        QVERIFY(::mkdir(odd.constData(), 0755) == 0);
        // Qt cannot name it to remove it with the temporary folder.
        const auto removeOdd = qScopeGuard([&] {
            ::unlink((odd + "/dane.kvx").constData());
            ::rmdir(odd.constData());
        });
        const QByteArray database = scrambledDatabase({"Ann", "", "Dąb", "Drzewo.", ""});
        {
            const int fd = ::open((odd + "/dane.kvx").constData(), O_WRONLY | O_CREAT, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, database.constData(), size_t(database.size())),
                     ssize_t(database.size()));
            ::close(fd);
        }
        const QString lossy = QFile::decodeName(odd);
        QVERIFY(lossy.contains(QChar(0xFFFD)));
        QVERIFY(QDir().mkpath(lossy));
        writeBytes(lossy + QStringLiteral("/dane.kvx"), "inny plik");
        QVERIFY(QDir().mkpath(path("program")));
        QVERIFY(::symlink((odd + "/dane.kvx").constData(),
                          QFile::encodeName(path("program/dane.kvx")).constData()) == 0);

        EntryStore store(path("program"));
        const auto loaded = storeReport(store.load());
        QVERIFY(store.tables().appendEntry(QStringLiteral("Nowe"), QStringLiteral("Hasło.")));
        QVERIFY(storeReport(store.save()));
        // A copy that was running before the link was made refuses its save as well.
        QVERIFY(QFile::rename(path("program/dane.kvx"), path("program/link")));
        EntryStore running(path("program"));
        QVERIFY(!storeReport(running.load()));
        QVERIFY(running.tables().appendEntry(QStringLiteral("Nowe"), QStringLiteral("Hasło.")));
        QVERIFY(QFile::rename(path("program/link"), path("program/dane.kvx")));
        const auto saved = storeReport(running.save());
        for (const auto& error : {loaded, saved}) {
            QVERIFY(error);
            QCOMPARE(error->cause, StoreError::Cause::LinkNameNotUtf8);
            const QString message = model::messageOf(*error);
            QVERIFY2(message.contains(path("program/dane.kvx")) &&
                         message.contains(QStringLiteral("Kat\uFFFDgorie")) &&
                         message.contains(QStringLiteral("Nic nie zostało zmienione")),
                     qPrintable(message));
        }
        QFile real;
        {
            const int fd = ::open((odd + "/dane.kvx").constData(), O_RDONLY);
            QVERIFY(fd >= 0);
            QVERIFY(real.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        }
        QCOMPARE(real.readAll(), database);
        QCOMPARE(readBytes(lossy + QStringLiteral("/dane.kvx")), QByteArray("inny plik"));
        QCOMPARE(QDir(lossy).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"dane.kvx"});
        QCOMPARE(
            QDir(path("program")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"dane.kvx"});
    }

    // A save carries the old file's access list and extended attributes to the new one
    // before its first byte: a named user's rights, a named group's with the mask, and an
    // attribute of the user's own stay as they were.
    void aSaveKeepsTheAccessListAndAttributes_data() {
        QTest::addColumn<QString>("acl"); // given to setfacl -m, or empty
        QTest::addColumn<QByteArray>("attribute");
        QTest::newRow("a named user") << QStringLiteral("user:nobody:rw-") << QByteArray();
        QTest::newRow("a named group and a narrow mask")
            << QStringLiteral("group:nogroup:r--,mask::r--") << QByteArray();
        QTest::newRow("a user attribute") << QString() << QByteArray("user.korvalen.uwaga");
        QTest::newRow("both") << QStringLiteral("user:nobody:r--")
                              << QByteArray("user.korvalen.uwaga");
    }

    void aSaveKeepsTheAccessListAndAttributes() {
        QFETCH(QString, acl);
        QFETCH(QByteArray, attribute);
        EntryStore store(m_dir->path());
        fillSample(store.tables());
        QVERIFY(!storeReport(store.save()));
        const QString database = path("dane.kvx");
        const QByteArray name = QFile::encodeName(database);
        QVERIFY(::chmod(name.constData(), 0640) == 0);
        if (!acl.isEmpty()) {
            QCOMPARE(
                QProcess::execute(QStringLiteral("setfacl"), {QStringLiteral("-m"), acl, database}),
                0);
        }
        const QByteArray note("Nie ruszać. Ewa");
        if (!attribute.isEmpty()) {
            QVERIFY(::setxattr(name.constData(), attribute.constData(), note.constData(),
                               size_t(note.size()), 0) == 0);
        }
        const QByteArray before = accessListOf(database);
        struct stat old {};
        QVERIFY(::stat(name.constData(), &old) == 0);

        QVERIFY(!storeReport(store.load()));
        store.tables().removeEntry(1);
        const auto error = storeReport(store.save());
        QVERIFY2(!error, error ? qPrintable(model::messageOf(*error)) : "");
        struct stat saved {};
        QVERIFY(::stat(name.constData(), &saved) == 0);
        QVERIFY(saved.st_ino != old.st_ino);
        QCOMPARE(accessListOf(database), before);
        QCOMPARE(int(saved.st_mode & 07777), int(old.st_mode & 07777));
        if (!acl.isEmpty()) {
            QVERIFY2(before.contains(acl.section(QLatin1Char(','), 0, 0).toLatin1()),
                     before.constData());
        }
        if (!attribute.isEmpty()) {
            QByteArray value(64, '\0');
            const ssize_t got =
                ::getxattr(name.constData(), attribute.constData(), value.data(), 64);
            QCOMPARE(value.left(qsizetype(got)), note);
        }
    }

    // Another user saving root's database in a folder for all cannot keep its owner. Without
    // an access list the save goes on as before (the group keeps the owner's rights); with one,
    // whose entries would then be another owner's, it is refused naming the list, and the
    // database stays as it was, list and all. The save runs as nobody, which needs root.
    void anAccessListThatCannotBeKeptRefusesTheSave_data() {
        QTest::addColumn<bool>("withAcl");
        QTest::newRow("no access list") << false;
        QTest::newRow("an access list") << true;
    }

    void anAccessListThatCannotBeKeptRefusesTheSave() {
        QFETCH(bool, withAcl);
        if (::geteuid() != 0) {
            KORVALEN_SKIP_WITHOUT_ROOT("saving as another user needs root");
        }
        QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0777) == 0);
        EntryStore first(m_dir->path());
        fillSample(first.tables());
        QVERIFY(!storeReport(first.save()));
        const QString database = path("dane.kvx");
        QVERIFY(::chmod(QFile::encodeName(database).constData(), 0666) == 0);
        if (withAcl) {
            QCOMPARE(QProcess::execute(
                         QStringLiteral("setfacl"),
                         {QStringLiteral("-m"), QStringLiteral("user:4321:rw-"), database}),
                     0);
        }
        const QByteArray acl = accessListOf(database);
        const QByteArray bytes = readBytes(database);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
                ::_exit(100);
            }
            EntryStore store(m_dir->path());
            if (storeReport(store.load())) {
                ::_exit(101);
            }
            store.tables().removeEntry(1);
            const auto error = storeReport(store.save());
            ::_exit(!error ? 0
                    : error->cause == StoreError::Cause::AttributesNotKept &&
                            error->text == QLatin1String("system.posix_acl_access") &&
                            model::messageOf(*error).contains(QStringLiteral("listę dostępu")) &&
                            model::messageOf(*error).contains(QStringLiteral("nie została "
                                                                             "zmieniona"))
                        ? 1
                        : 102);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), withAcl ? 1 : 0);
        if (withAcl) {
            QCOMPARE(readBytes(database), bytes);
            QCOMPARE(accessListOf(database), acl);
            QCOMPARE(folderFiles(), QStringList{"dane.kvx"});
        } else {
            QVERIFY(readBytes(database) != bytes);
        }
    }

    // The rename of a save gives the database a new file, so its other names (hard links)
    // keep the old one: the first save says how many, once a run for that file, and the
    // user's file is saved all the same.
    void aHardLinkedDatabaseIsSplitWithANotice_data() {
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QString>("said");
        QTest::newRow("one other name")
            << QStringList{"kopia.kvx"} << QStringLiteral("1 inną nazwę");
        QTest::newRow("three other names")
            << QStringList{"a.kvx", "b.kvx", "c.kvx"} << QStringLiteral("3 inne nazwy");
    }

    void aHardLinkedDatabaseIsSplitWithANotice() {
        QFETCH(QStringList, others);
        QFETCH(QString, said);
        // A folder of its own for each row: the notice is told once a run for each file.
        const QString folder = path(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        EntryStore store(folder);
        fillSample(store.tables());
        QVERIFY(!storeReport(store.save()));
        const QString database = folder + QStringLiteral("/dane.kvx");
        const QByteArray old = readBytes(database);
        for (const QString& other : others) {
            QVERIFY(::link(QFile::encodeName(database).constData(),
                           QFile::encodeName(folder + QLatin1Char('/') + other).constData()) == 0);
        }
        QVERIFY(!storeReport(store.load()));
        store.tables().removeEntry(1);
        const auto notice = storeReport(store.save());
        QVERIFY(notice);
        QCOMPARE(notice->cause, StoreError::Cause::HardLinksSplit);
        QVERIFY(notice->databaseWritten);
        QVERIFY2(model::messageOf(*notice).contains(
                     QStringLiteral("„%1” miał jeszcze %2").arg(database, said)),
                 qPrintable(model::messageOf(*notice)));
        EntryStore reader(folder);
        QVERIFY(!storeReport(reader.load()));
        QVERIFY(reader.tables() == store.tables());
        for (const QString& other : others) {
            QCOMPARE(readBytes(folder + QLatin1Char('/') + other), old);
        }
        // Told once: linked again, the next save says nothing.
        QVERIFY(QFile::remove(folder + QLatin1Char('/') + others.first()));
        QVERIFY(::link(QFile::encodeName(database).constData(),
                       QFile::encodeName(folder + QLatin1Char('/') + others.first()).constData()) ==
                0);
        store.tables().removeEntry(1);
        const auto again = storeReport(store.save());
        QVERIFY2(!again, again ? qPrintable(model::messageOf(*again)) : "");
    }

    // Another user of the folder renames the plain file away while a load or a save is under
    // way (and may put another file under its name): the program empties its own file through
    // the handle it still holds, so no unscrambled copy stays under any name, removes nothing
    // that is not its own, and says so.
    void aPlainMovedAwayIsEmptiedAndTold_data() {
        QTest::addColumn<bool>("saving");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("load, moved away") << false << false;
        QTest::newRow("load, another file in its place") << false << true;
        QTest::newRow("save, moved away") << true << false;
        QTest::newRow("save, another file in its place") << true << true;
    }

    void aPlainMovedAwayIsEmptiedAndTold() {
        QFETCH(bool, saving);
        QFETCH(bool, replaced);
        EntryStore first(m_dir->path());
        fillSample(first.tables());
        QVERIFY(!storeReport(first.save()));
        const QString plain = path("hasla.xxx");
        const QString moved = path("zabrane.xxx");
        EntryStore store(m_dir->path());
        if (saving) {
            QVERIFY(!storeReport(store.load()));
            store.tables().removeEntry(1);
        }
        bool renamed = false;
        store.setFaultForTesting([&](FileStep step) {
            if (step == FileStep::RemovePlain) {
                renamed = QFile::rename(plain, moved);
                if (replaced) {
                    writeBytes(plain, "cudzy plik");
                }
            }
            return 0;
        });
        const auto notice = saving ? storeReport(store.save()) : storeReport(store.load());
        QVERIFY(renamed);
        QVERIFY(notice);
        QCOMPARE(notice->cause,
                 saving ? StoreError::Cause::PlainMoved : StoreError::Cause::PlainMovedByLoad);
        QCOMPARE(notice->kind, StoreError::Kind::Leftover);
        const QString message = model::messageOf(*notice);
        QVERIFY2(message.startsWith(saving ? QStringLiteral("Baza haseł została zapisana, ale")
                                           : QStringLiteral("Baza haseł została wczytana, ale")) &&
                     message.contains(QStringLiteral("przeniesiony")) &&
                     message.contains(QStringLiteral("opróżnił")),
                 qPrintable(message));
        QCOMPARE(readBytes(moved), QByteArray());
        QCOMPARE(readBytes(plain), replaced ? QByteArray("cudzy plik") : QByteArray("<missing>"));
        EntryStore reader(m_dir->path());
        store.setFaultForTesting({});
        QVERIFY(QFile::remove(moved));
        if (replaced) {
            QVERIFY(QFile::remove(plain));
        }
        QVERIFY(!storeReport(reader.load()));
        QVERIFY(reader.tables() == store.tables());
    }

#ifndef Q_OS_WIN
    // A plain file given another name meanwhile (a hard link) is emptied before its own name
    // goes, so that the other name shows no entry; one with no other name simply goes.
    void aPlainFileWithAnotherNameIsEmptiedFirst_data() {
        QTest::addColumn<bool>("saving");
        QTest::addColumn<bool>("linked");
        QTest::newRow("load, another name") << false << true;
        QTest::newRow("save, another name") << true << true;
        QTest::newRow("save, its one name") << true << false;
    }

    void aPlainFileWithAnotherNameIsEmptiedFirst() {
        QFETCH(bool, saving);
        QFETCH(bool, linked);
        EntryStore first(m_dir->path());
        fillSample(first.tables());
        QVERIFY(!storeReport(first.save()));
        const QString plain = path("hasla.xxx");
        const QString other = path("drugie.xxx");
        EntryStore store(m_dir->path());
        if (saving) {
            QVERIFY(!storeReport(store.load()));
            store.tables().removeEntry(1);
        }
        QByteArray seen;
        bool linkMade = false;
        store.setFaultForTesting([&](FileStep step) {
            if (step == FileStep::RemovePlain) {
                seen = readBytes(plain);
                linkMade = linked && ::link(QFile::encodeName(plain).constData(),
                                            QFile::encodeName(other).constData()) == 0;
            }
            return 0;
        });
        QVERIFY(!storeReport(saving ? store.save() : store.load()));
        QVERIFY(seen.size() > 100); // the plain file was there, whole
        QCOMPARE(linkMade, linked);
        QVERIFY(!QFileInfo::exists(plain));
        if (linked) {
            QCOMPARE(readBytes(other), QByteArray());
            QVERIFY(QFile::remove(other));
        }
        QCOMPARE(folderFiles(), QStringList{"dane.kvx"});
    }
#endif

    // In a folder whose path leaves no room for the save's own file names, a save is refused
    // with words that say the path is too long and what to do, the reason before the long
    // path; the database stays as it was.
    void aPathTooLongForTheSaveIsSaidSo() {
        QString folder = m_dir->path();
        while (QFile::encodeName(folder).size() < 4070 - 201) {
            folder += QLatin1Char('/') + QString(200, QLatin1Char('d'));
        }
        folder += QLatin1Char('/') +
                  QString(4070 - 1 - QFile::encodeName(folder).size(), QLatin1Char('e'));
        QCOMPARE(QFile::encodeName(folder).size(), 4070);
        QVERIFY(QDir().mkpath(folder));
        EntryStore first(folder);
        fillSample(first.tables());
        // The first save makes the database itself, the name of which still fits.
        const auto made = storeReport(first.save());
        QVERIFY(made);
        QCOMPARE(made->fault.errorNumber, ENAMETOOLONG);
        const QString message = model::messageOf(*made);
        QVERIFY2(message.startsWith(QStringLiteral("Nie można zapisać bazy haseł: ścieżka jej "
                                                   "folderu jest za długa (ma 4\u00A0070 "
                                                   "bajtów)")) &&
                     message.contains(QStringLiteral("krótszej ścieżce")) &&
                     message.contains(QStringLiteral("nie została zmieniona")) &&
                     !message.contains(QStringLiteral("Spróbuj ponownie")),
                 qPrintable(message));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/dane.kvx")));
    }
#endif

    // Control characters that a file made elsewhere brought in may scramble to a line end of
    // their own where a save puts them; such a save is refused, naming the text (its control
    // characters by their codes), and the database stays as it was.
    void aSaveThatWouldNotReadBackIsRefused() {
        EntryStore store(m_dir->path());
        fillSample(store.tables());
        QVERIFY(!storeReport(store.save()));
        const QByteArray before = readBytes(path("dane.kvx"));
        // The first line is scrambled: bytes 4 and 5 shift by 9 and 5, onto CR and LF.
        store.tables().authors[1] = QStringLiteral("abc\u0004\u0005");
        const auto error = storeReport(store.save());
        QVERIFY(error);
        QCOMPARE(error->kind, StoreError::Kind::NotStorable);
        QVERIFY2(model::messageOf(*error).contains(
                     QStringLiteral("autor „abc[U+0004][U+0005]” zawiera znaki "
                                    "sterujące")),
                 qPrintable(model::messageOf(*error)));
        QCOMPARE(readBytes(path("dane.kvx")), before);
        QCOMPARE(folderFiles(), QStringList{"dane.kvx"});
        QCOMPARE(store::firstLineSplitByScrambling(
                     "ab\r\nabc\x04\x05\r\n",
                     store::scrambleFile("ab\r\nabc\x04\x05\r\n", store::ProgramShiftAmounts)),
                 0); // the second line passes through unscrambled after a line of 2
    }

    // No file the program writes is larger than its database of the longest texts, which
    // reads back whole; a file larger than that, or with a text longer than the database
    // holds, is refused before its entries are taken, at once.
    void theLongestTextsComeBackWhole() {
        EntryStore store(m_dir->path());
        store::EntryTables& t = store.tables();
        for (int i = 1; i <= store::EntryTables::AuthorCapacity; ++i) {
            QVERIFY(t.appendAuthor(QString(store::EntryTables::TextLength, QChar(u'ą'))
                                       .replace(0, 4, QString::number(1000 + i))));
        }
        for (int i = 1; i <= store::EntryTables::EntryCapacity; ++i) {
            QVERIFY(t.appendEntry(QString(store::EntryTables::HeadwordLength, QLatin1Char('h'))
                                      .replace(0, 4, QString::number(1000 + i)),
                                  QString(store::EntryTables::TextLength, QLatin1Char('o'))));
        }
        QVERIFY(!storeReport(store.save()));
        QCOMPARE(QFileInfo(path("dane.kvx")).size(), store::EntryTables::LargestFileBytes);
        EntryStore reader(m_dir->path());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!storeReport(reader.load()));
        qInfo("the largest database (%lld bytes) loaded in %lld ms",
              static_cast<long long>(store::EntryTables::LargestFileBytes),
              static_cast<long long>(clock.elapsed()));
        QVERIFY(reader.tables() == store.tables());
    }

    void tooLargeOrTooLongIsRefusedAtOnce_data() {
        QTest::addColumn<QByteArray>("content");
        // Above 0, the file is stretched to this size without writing its bytes, so 1 GB costs
        // hardly any disk space or time on a file system with sparse files.
        QTest::addColumn<qint64>("sparseSize");
        QTest::addColumn<QString>("message");
        const QString headword201(201, QLatin1Char('h'));
        const QString text32767(32767, QLatin1Char('o'));
        QTest::newRow("1 GB, almost all of it a hole")
            << QByteArray() << (qint64(1) << 30)
            << QStringLiteral("ma 1\u00A0073\u00A0741\u00A0824 bajtów, a plik bazy haseł ma "
                              "najwyżej 36\u00A0249\u00A0000 bajtów");
        // The limit itself is allowed, as the longest database above shows; one byte more is not.
        QTest::newRow("one byte over the largest database")
            << QByteArray() << store::EntryTables::LargestFileBytes + 1
            << QStringLiteral("bajtów, a plik bazy haseł ma najwyżej");
        QTest::newRow("a headword of 201 characters")
            << scrambledDatabase({"Ann", "", headword201, "Opis.", ""}) << qint64(0)
            << QStringLiteral("(wiersz 3): hasło ma 201 znaków, a baza haseł mieści najwyżej 200.");
        QTest::newRow("a description of 32767 characters")
            << scrambledDatabase({"Dąb", text32767, ""}) << qint64(0)
            << QStringLiteral("(wiersz 2): opis ma %1 znaków").arg(QStringLiteral("32\u00A0767"));
        // A line feed alone does not end a line, so the whole file is one line of 10 << 20 =
        // 10485760 characters.
        QTest::newRow("10 MB of line feeds") << QByteArray(10 << 20, '\n') << qint64(0)
                                             << QStringLiteral("(wiersz 1): wiersz ma %1 znaków")
                                                    .arg(QStringLiteral("10\u00A0485\u00A0760"));
        QTest::newRow("a headword of 10 MB")
            << scrambledDatabase({QString(10 << 20, QLatin1Char('h')), "Opis.", ""}) << qint64(0)
            << QStringLiteral("(wiersz 1): wiersz ma %1 znaków")
                   .arg(QStringLiteral("10\u00A0485\u00A0760"));
    }

    void tooLargeOrTooLongIsRefusedAtOnce() {
        QFETCH(QByteArray, content);
        QFETCH(qint64, sparseSize);
        QFETCH(QString, message);
        for (const QString& name : {QStringLiteral("dane.kvx"), QStringLiteral("inne.kvx")}) {
            QFile file(path(name));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(content), content.size());
            if (sparseSize > 0) {
                QVERIFY(file.resize(sparseSize));
            }
        }
        EntryStore store(m_dir->path());
        QElapsedTimer clock;
        clock.start();
        const auto error = storeReport(store.load());
        QVERIFY(error);
        QVERIFY2(model::messageOf(*error).startsWith(QStringLiteral("Plik „dane.kvx”")) &&
                     model::messageOf(*error).contains(message),
                 qPrintable(model::messageOf(*error)));
        QVERIFY(!store.saveAllowed());
        const auto merged = store.mergeImportFile(QStringLiteral("inne.kvx"));
        QVERIFY(!merged.ok());
        QVERIFY2(model::messageOf(merged.error()).startsWith(QStringLiteral("Plik „inne.kvx”")) &&
                     model::messageOf(merged.error()).contains(message),
                 qPrintable(model::messageOf(merged.error())));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!QFile::exists(path("hasla.xxx")));
    }

#ifdef Q_OS_WIN
    // Another program holds dane.kvx open and shares it with no one: loading and saving fail
    // with the reason, and the file is whole once it is let go.
    void databaseHeldByAnotherProgram() {
        const QByteArray original = scrambledDatabase({"Ann", ""});
        writeBytes(path("dane.kvx"), original);
        EntryStore store(m_dir->path());
        QVERIFY(!storeReport(store.load()));
        const std::wstring native = QDir::toNativeSeparators(path("dane.kvx")).toStdWString();
        const HANDLE held = CreateFileW(native.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);

        EntryStore other(m_dir->path());
        const auto loadError = storeReport(other.load());
        QVERIFY(loadError);
        QCOMPARE(model::messageOf(*loadError),
                 QStringLiteral("Nie można odczytać pliku „dane.kvx”: plik jest zajęty przez "
                                "inny program."));

        QVERIFY(store.tables().appendAuthor(QStringLiteral("Bożena")));
        const auto saveError = storeReport(store.save());
        CloseHandle(held);
        QVERIFY(saveError);
        QVERIFY2(model::messageOf(*saveError).contains(QStringLiteral("nie została zmieniona")),
                 qPrintable(model::messageOf(*saveError)));
        QVERIFY2(model::messageOf(*saveError).contains(QStringLiteral("zajęty")) ||
                     model::messageOf(*saveError).contains(QStringLiteral("brak uprawnień")),
                 qPrintable(model::messageOf(*saveError)));
        QCOMPARE(readBytes(path("dane.kvx")), original);
        QCOMPARE(folderFiles(), QStringList{QStringLiteral("dane.kvx")});
    }
#endif
};

// Runs without an application object: the store is used here without an event loop.
QTEST_APPLESS_MAIN(TestEntryStore)
#include "tst_entrystore.moc"
