// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// Power cuts at every step of every save path. Each path runs on its own crashfs (see
// crashfs.cpp), which keeps apart what was made durable and what was not. A path is run once
// to count its operations; then, from the same files each time, the power is cut after each of
// them (forgetting every unsynced name and byte, and again keeping every name but only the
// synced bytes), and inside a few long writes; the machine comes up again and the program
// starts. Its database must be whole and hold the state before or after the change, the
// change once it was acknowledged, and the start must clear every leftover of the program's
// own and nothing else.
//
// POWERLOSS_PATHS=add,encode runs only the paths named.
#include "store/CodePage.h"
#include "store/EntryStore.h"
#include "store/LineFile.h"
#include "store/LineScrambler.h"
#include "support/NeedsRoot.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

// The f_type that statfs reports for a FUSE mount; a plain folder reports the type of the disk it
// lies on.
constexpr long FuseMagic = 0x65735546;
// A write at least this long gets cuts inside it.
constexpr int LongWrite = 4096;
// Drawn with replacement from a path's long writes, so one write can be cut several times, each
// time with another seed. A path without a long write gets none.
constexpr int CutsInsideWrites = 4;

// The entry that several paths bring in. Their samples must not hold it already: sweep refuses a
// path whose state is the same before and after the change.
const QString Headword = QStringLiteral("Próba zasilania");

// Also when its daemon is gone and the mount is left without it.
bool mounted(const QString& point) {
    // ENOTCONN is the answer for a mount whose daemon has died; it still has to be detached, so it
    // counts as mounted. Other errors, such as a missing folder, count as not mounted.
    struct statfs st {};
    if (::statfs(QFile::encodeName(point).constData(), &st) != 0) {
        return errno == ENOTCONN;
    }
    return st.f_type == FuseMagic;
}

// crashfs on a folder of its own, unmounted when this goes, however the test ended.
class CrashFs {
public:
    // Only keeps the path; nothing is mounted until start().
    explicit CrashFs(QString point)
        : m_point(std::move(point)) {}
    // The destructor unmounts the point, so a copy would take the file system away from under its
    // original.
    CrashFs(const CrashFs&) = delete;
    CrashFs& operator=(const CrashFs&) = delete;

    // Asks the daemon to quit and kills it if it has not ended in ten seconds. The mount is looked
    // at separately afterwards, because a daemon that was killed can leave it behind.
    ~CrashFs() {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.write("quit\n");
            m_daemon.closeWriteChannel();
            if (!m_daemon.waitForFinished(10000)) {
                m_daemon.kill();
                m_daemon.waitForFinished();
            }
        }
        // Both commands detach lazily, so a file still open below the point does not hold them up.
        // The mount is tested again before the second, which runs only if the first did not help.
        if (mounted(m_point)) {
            QProcess::execute(QStringLiteral("fusermount3"), {"-u", "-z", m_point});
        }
        if (mounted(m_point)) {
            QProcess::execute(QStringLiteral("umount"), {"-l", m_point});
        }
    }

    // Empty when it is mounted, or why not.
    QString start() {
        QDir().mkpath(m_point);
        m_daemon.start(QStringLiteral(CRASHFS), {m_point});
        if (!m_daemon.waitForStarted()) {
            return QStringLiteral("crashfs does not start: ") + m_daemon.errorString();
        }
        // The daemon's first line says whether it is up. The mount itself is checked too: without
        // it the tests would run on the ordinary disk under the folder, where no cut has any
        // effect.
        const QString ready = answer();
        if (ready != QLatin1String("ready") || !mounted(m_point)) {
            // Gives the daemon time to end, so that its error output is complete when it is read
            // for the message.
            m_daemon.waitForFinished(5000);
            return QStringLiteral("crashfs cannot mount %1: %2")
                .arg(m_point, QString::fromLocal8Bit(m_daemon.readAllStandardError()).trimmed());
        }
        return {};
    }

    QString root() const { return m_point; }

    // The daemon's answer, "error ..." when none came.
    QString command(const QString& line) {
        // One line out, one line back. The answer has to be read before the next command goes out,
        // or later answers would be matched with the wrong commands.
        m_daemon.write((line + QLatin1Char('\n')).toUtf8());
        return answer();
    }

    // Skips the three characters of "ok " before the number: "ok 12" gives 12. An answer without a
    // number there, such as the "error no answer" of answer(), gives 0.
    int count() { return command(QStringLiteral("count")).mid(3).toInt(); }

private:
    // Waits in slices of 100 ms, up to 30 s in all, so that a daemon that dies ends the wait
    // early. The waiting blocks because sweep runs in threads that have no event loop.
    QString answer() {
        QElapsedTimer clock;
        clock.start();
        while (!m_daemon.canReadLine() && clock.elapsed() < 30000 &&
               m_daemon.state() == QProcess::Running) {
            m_daemon.waitForReadyRead(100);
        }
        if (!m_daemon.canReadLine()) {
            return QStringLiteral("error no answer");
        }
        return QString::fromUtf8(m_daemon.readLine()).trimmed();
    }

    QString m_point;
    // A QProcess belongs to the thread that made it, so a CrashFs has to be created, used and
    // destroyed in one thread, as sweep does with its local one.
    QProcess m_daemon;
};

// What came of one program run. Look at finished before exitCode: it is false when the program
// crashed, did not start or was stopped after the time limit, and the exit code then says nothing.
struct Run {
    bool finished = false;
    int exitCode = -1;
    QStringList lines;

    // Matches a whole first word: "state" finds "state" and "state 5", but not "states 5". The
    // first match wins, and the result is empty when there is none.
    QString line(const QString& word) const {
        for (const QString& l : lines) {
            if (l == word || l.startsWith(word + QLatin1Char(' '))) {
                return l;
            }
        }
        return {};
    }
};

// Runs a program to its end and collects its standard output by lines; its error output goes
// straight to the test's own. The caller is blocked for up to 60 s.
Run run(const QString& program, const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args);
    Run result;
    if (!process.waitForFinished(60000)) {
        // The program must be gone before the caller sends crashfs its next command, or it would
        // go on changing files in the following run. The result keeps its defaults: not finished,
        // exit code -1, no lines.
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    return result;
}

// The text of a database file (authors, then entries) as korvalen-kvx writes it.
QByteArray databaseOf(const QString& text) {
    QStringList split = text.split(QLatin1Char('\n'));
    if (!split.isEmpty() && split.last().isEmpty()) {
        split.removeLast();
    }
    QList<QByteArray> lines;
    for (QString line : split) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        const auto bytes = store::toCodePage(line);
        if (!bytes) {
            return {};
        }
        lines.append(*bytes);
    }
    return store::scrambleFile(store::joinLines(lines), store::ProgramShiftAmounts);
}

QString sampleText() {
    QFile file(QStringLiteral(SAMPLE_TEXT));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Makes the missing folders, then replaces the file. Empty content counts as a failure, which is
// how a text that databaseOf could not convert comes to light. Nothing is synced here: the
// baseline command sent afterwards takes the files as they stand for the durable start.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // The flush is part of the condition because a write error may show only when the buffer goes
    // out, and the QFile destructor would not report it.
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

// A user's folder with the sample database, and files of the user's own beside it, some of
// them named much like the program's own.
bool userFolder(const QString& folder) {
    // The extra files are bait for a cleanup that takes too much. Their names must not match
    // isOurs, or faultsAfterCut would report them as left behind; if the start removes one that
    // outlived the cut, that is a fault as well.
    const QByteArray sample = databaseOf(sampleText());
    return writeFile(folder + QStringLiteral("/dane.kvx"), sample) &&
           writeFile(folder + QStringLiteral("/dane.kvx.kopia"), sample) &&
           writeFile(folder + QStringLiteral("/notatki.txt"), "Hasła do dopisania.\n") &&
           writeFile(folder + QStringLiteral("/hasla.xxx.bak"), "stara kopia\n") &&
           writeFile(folder + QStringLiteral("/.dane.kvx.korvalen-zapis-moje"), "moje\n");
}

bool isOurs(const QString& name) {
    static const QRegularExpression saveFile(store::EntryStore::saveFilePattern());
    return name == store::EntryStore::PlainName || name == QLatin1String(".dane.kvx.lock") ||
           saveFile.match(name).hasMatch();
}

// Asks for hidden names too, since temporary files may begin with a dot, and for system entries,
// which include broken links. A folder that does not exist gives an empty set.
QSet<QString> namesIn(const QString& folder) {
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot);
    return {names.begin(), names.end()};
}

// One save path: the files it starts from, the change, and how the program starts next.
struct SavePath {
    // Also what POWERLOSS_PATHS is compared with, spaces included.
    QString name;
    // Called once, on the freshly mounted file system, before the baseline is taken.
    std::function<bool(const QString& root)> prepare;
    QString program;
    QStringList change; // "{root}" stands for the file system's root
    // Arguments for the worker, whichever program made the change. The same start also reads the
    // states before and after the uncut change.
    QStringList start;
    QString folder; // the database's, under the root; empty: the one the change names
    // False where the folder has no database of its own before the change; a cut that leaves none
    // is then no fault.
    bool databaseBefore = true;
};

QStringList withRoot(QStringList args, const QString& root) {
    for (QString& arg : args) {
        arg.replace(QStringLiteral("{root}"), root);
    }
    return args;
}

// The program file is a mere placeholder. What runs is the worker, which is given this bin folder
// and the home folder as arguments. The home starts without a database.
bool installedLayout(const QString& root) {
    const QString share = root + QStringLiteral("/usr/share/korvalen");
    return writeFile(root + QStringLiteral("/usr/bin/korvalen"), "program\n") &&
           writeFile(share + QStringLiteral("/dane.kvx"), databaseOf(sampleText())) &&
           writeFile(share + QStringLiteral("/installed"), "installed\n") &&
           QDir().mkpath(root + QStringLiteral("/home/ala/.local/share"));
}

// Here the program and the database lie side by side in one folder, and there is no "installed"
// file.
bool portableLayout(const QString& root) {
    const QString copy = root + QStringLiteral("/kopia");
    return writeFile(copy + QStringLiteral("/korvalen"), "program\n") &&
           writeFile(copy + QStringLiteral("/dane.kvx"), databaseOf(sampleText())) &&
           QDir().mkpath(root + QStringLiteral("/home/ala/.local/share"));
}

// The rows follow the order of SavePath's members. In the two first-start paths the change is the
// start command itself with a headword appended, and the folder is left empty, so the uncut run
// must name it in its "folder" line.
std::vector<SavePath> savePaths() {
    const QString worker = QStringLiteral(POWERLOSS_WORKER);
    const QStringList load{QStringLiteral("load"), QStringLiteral("{root}/baza")};
    const QStringList installedStart{QStringLiteral("start"), QStringLiteral("{root}/usr/bin"),
                                     QStringLiteral("{root}/home/ala"), QStringLiteral("1")};
    const QStringList portableStart{QStringLiteral("start"), QStringLiteral("{root}/kopia"),
                                    QStringLiteral("{root}/home/ala"), QStringLiteral("0")};
    const auto baza = [](const QString& root) {
        return userFolder(root + QStringLiteral("/baza"));
    };
    return {
        {QStringLiteral("add"), baza, worker, {"add", "{root}/baza", Headword}, load, "baza"},
        {QStringLiteral("delete"), baza, worker, {"delete", "{root}/baza", "Kraków"}, load, "baza"},
        {QStringLiteral("import"),
         [baza](const QString& root) {
             // The file to import lies beside the database, so it belongs to the names that must
             // still be there after the next start.
             return baza(root) &&
                    writeFile(root + QStringLiteral("/baza/nowe.kvx"),
                              databaseOf(QStringLiteral("Autor importu\n\nBateria podtrzymująca\n"
                                                        "Zasila komputer, gdy zabraknie prądu.\n\n"
                                                        "Dziennik zapisu\nZapis zmian przed "
                                                        "ich wprowadzeniem.\n\n")));
         },
         worker,
         {"import", "{root}/baza", "nowe.kvx"},
         load,
         "baza"},
        {QStringLiteral("first database"),
         [](const QString& root) {
             return writeFile(root + QStringLiteral("/pusta/notatki.txt"), "Nowa baza.\n");
         },
         worker,
         {"add", "{root}/pusta", Headword},
         {"load", "{root}/pusta"},
         "pusta",
         false},
        {QStringLiteral("installed first start"),
         installedLayout,
         worker,
         installedStart + QStringList{Headword},
         installedStart,
         {},
         false},
        {QStringLiteral("portable first copy"),
         portableLayout,
         worker,
         portableStart + QStringList{Headword},
         portableStart,
         {},
         false},
        {QStringLiteral("encode"),
         [baza](const QString& root) {
             // The text lies outside the database's folder and so is not among the names watched
             // there. It is the sample plus one entry, which makes the state after encoding differ
             // from the one before.
             return baza(root) && writeFile(root + QStringLiteral("/zrodla/hasla.txt"),
                                            (sampleText() + Headword +
                                             QStringLiteral("\nDopisane przez korvalen-kvx.\n\n"))
                                                .toUtf8());
         },
         QStringLiteral(KORVALEN_KVX),
         {"encode", "{root}/zrodla/hasla.txt", "{root}/baza/dane.kvx"},
         load,
         "baza"},
    };
}

struct Cut {
    // For forget and names, how many operations are done when the power goes; for write, the
    // number of the write that is cut in the middle.
    int after = 0;
    QString mode; // forget, names or write
    // Picks how much of the write is kept. The other two modes send 0.
    quint64 seed = 0;
};

struct PathResult {
    // When this is not empty no cut was tried and the counts below say nothing about the path.
    QString setupError;
    int operations = 0;
    int crashPoints = 0;
    // Crash points with at least one fault, so it can be smaller than the number of single faults
    // found.
    int lost = 0;
    QStringList faults;
    qint64 ms = 0;
};

// What a correct start after a cut may find.
struct Expected {
    QString before; // the state line of the database before the change
    QString after;
    QString folder;      // where the database is
    QSet<QString> names; // what the folder holds before the change
};

// Falls back on the "failed" line so that the reason why a database did not load reaches the
// report. Empty when the program printed neither.
QString stateOf(const Run& start) {
    const QString state = start.line(QStringLiteral("state"));
    return state.isEmpty() ? start.line(QStringLiteral("failed")) : state;
}

// The faults of one crash point: what the start found against what may be found.
QStringList faultsAfterCut(const SavePath& path, const Expected& expected, bool acknowledged,
                           const QSet<QString>& left, qint64 databaseSize, const Run& start,
                           const QSet<QString>& afterStart) {
    // Works only on what sweep collected and touches no file. The first chain yields at most one
    // fault about the state; the checks of names after it add theirs independently. left holds the
    // names found after the cut and before the start, afterStart those found after it.
    QStringList faults;
    const QString found = stateOf(start);
    if (!start.finished) {
        faults << QStringLiteral("the next start did not end");
    } else if (found.startsWith(QLatin1String("failed")) || found.isEmpty()) {
        faults << QStringLiteral("the next start cannot load the database: ") + found;
    } else if (acknowledged && found != expected.after) {
        // This comes before the check for either state: once the change was acknowledged, the
        // state before it is no longer acceptable, while without an acknowledgement both are.
        faults << QStringLiteral("the change was acknowledged, the next start found %1 (before: "
                                 "%2)")
                      .arg(found,
                           found == expected.before ? QStringLiteral("yes") : QStringLiteral("no"));
    } else if (found != expected.before && found != expected.after) {
        faults << QStringLiteral("the next start found neither the state before nor after: ") +
                      found;
    }
    // Judged by what the cut left, before the start ran, because the start could write the
    // database anew and hide the loss. The name is checked along with the size, since a missing
    // file has size 0 too.
    if (left.contains(store::EntryStore::DatabaseName) && databaseSize == 0) {
        faults << QStringLiteral("the cut left an empty dane.kvx");
    } else if (path.databaseBefore && !left.contains(store::EntryStore::DatabaseName)) {
        faults << QStringLiteral("the cut left no dane.kvx");
    }
    // Whatever is in the folder now must be the database or have been there before the change. The
    // program's own temporary names get a message of their own.
    for (const QString& name : afterStart) {
        if (isOurs(name)) {
            faults << QStringLiteral("the next start left %1 behind").arg(name);
        } else if (name != store::EntryStore::DatabaseName && !expected.names.contains(name)) {
            faults << QStringLiteral("a leftover the next start does not clear: ") + name;
        }
    }
    // Only names that outlived the cut are looked at, so that a file the cut itself took is not
    // blamed on the start.
    for (const QString& name : left) {
        if (expected.names.contains(name) && !afterStart.contains(name) &&
            name != store::EntryStore::DatabaseName) {
            faults << QStringLiteral("the next start removed the user's ") + name;
        }
    }
    return faults;
}

PathResult sweep(const SavePath& path, const QString& point, quint32 seed) {
    PathResult result;
    QElapsedTimer clock;
    clock.start();
    CrashFs fs(point);
    if (const QString why = fs.start(); !why.isEmpty()) {
        result.setupError = why;
        return result;
    }
    const QString root = fs.root();
    if (!path.prepare(root) || fs.command(QStringLiteral("baseline")) != QLatin1String("ok")) {
        result.setupError = QStringLiteral("the files to start from cannot be made");
        return result;
    }
    const QStringList change = withRoot(path.change, root);
    const QStringList start = withRoot(path.start, root);
    const QString worker = QStringLiteral(POWERLOSS_WORKER);

    // Before the change, and the change itself, uncut.
    Expected expected;
    fs.command(QStringLiteral("reset"));
    expected.before = stateOf(run(worker, start));
    fs.command(QStringLiteral("reset"));
    const Run uncut = run(path.program, change);
    result.operations = fs.count();
    const QString writes = fs.command(QStringLiteral("writes"));
    expected.after = stateOf(run(worker, start));
    const bool changed = uncut.finished && uncut.exitCode == 0;
    expected.folder = path.folder.isEmpty() ? uncut.line(QStringLiteral("folder")).mid(7)
                                            : root + QLatin1Char('/') + path.folder;
    if (!changed || !expected.after.startsWith(QLatin1String("state")) ||
        expected.after == expected.before || expected.folder.isEmpty()) {
        result.setupError =
            QStringLiteral("the change itself failed: exit %1, %2; before %3, "
                           "after %4")
                .arg(uncut.exitCode)
                .arg(uncut.lines.join(QLatin1Char(' ')).trimmed(), expected.before, expected.after);
        return result;
    }
    fs.command(QStringLiteral("reset"));
    expected.names = namesIn(expected.folder);

    std::vector<Cut> cuts;
    for (int k = 0; k <= result.operations; ++k) {
        cuts.push_back({k, QStringLiteral("forget")});
        cuts.push_back({k, QStringLiteral("names")});
    }
    QList<int> longWrites;
    for (const QString& write : writes.split(QLatin1Char(' ')).mid(1)) {
        if (write.section(QLatin1Char(':'), 1).toInt() >= LongWrite) {
            longWrites << write.section(QLatin1Char(':'), 0, 0).toInt();
        }
    }
    QRandomGenerator random(seed);
    for (int i = 0; i < CutsInsideWrites && !longWrites.isEmpty(); ++i) {
        cuts.push_back({longWrites.at(random.bounded(int(longWrites.size()))),
                        QStringLiteral("write"), random.generate64()});
    }

    for (const Cut& cut : cuts) {
        fs.command(QStringLiteral("reset"));
        const QString armed =
            fs.command(QStringLiteral("cut %1 %2 %3").arg(cut.after).arg(cut.mode).arg(cut.seed));
        const Run cutRun = run(path.program, change);
        const int operations = fs.count();
        const QString restored = fs.command(QStringLiteral("restore"));
        ++result.crashPoints;
        if (armed != QLatin1String("ok") || !restored.startsWith(QLatin1String("ok"))) {
            ++result.lost;
            result.faults << QStringLiteral("cut %1 %2: crashfs said %3, %4")
                                 .arg(cut.after)
                                 .arg(cut.mode, armed, restored);
            continue;
        }
        // An acknowledgement counts when it came before the cut, that is when the cut fell
        // after the change's last operation.
        const bool acknowledged =
            cutRun.finished && cutRun.exitCode == 0 && cut.after >= operations;
        const QSet<QString> left = namesIn(expected.folder);
        // The machine is back a while after the cut: a lock file the cut left half-written
        // (its name kept, its bytes not) is as old as that by the next start.
        if (QFile lockFile(expected.folder + QStringLiteral("/.dane.kvx.lock"));
            lockFile.exists() && lockFile.open(QIODevice::ReadWrite)) {
            (void)lockFile.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60),
                                       QFileDevice::FileModificationTime);
        }
        const qint64 databaseSize = QFileInfo(expected.folder + QStringLiteral("/dane.kvx")).size();
        const Run next = run(worker, start);
        const QStringList faults = faultsAfterCut(path, expected, acknowledged, left, databaseSize,
                                                  next, namesIn(expected.folder));
        if (!faults.isEmpty()) {
            ++result.lost;
            QStringList how{cut.mode};
            if (acknowledged) {
                how << QStringLiteral("acknowledged");
            }
            if (const QString note = restored.section(QLatin1Char(' '), 4); !note.isEmpty()) {
                how << note;
            }
            result.faults << QStringLiteral("cut after %1 of %2 (%3): %4")
                                 .arg(cut.after)
                                 .arg(operations)
                                 .arg(how.join(QStringLiteral(", ")),
                                      faults.join(QStringLiteral("; ")));
        }
    }
    result.ms = clock.elapsed();
    return result;
}

// The system's own calls, as the program makes them, for the file system's own checks.
bool put(const QString& path, const QByteArray& bytes, bool sync) {
    // Goes past Qt's buffering so that the operations crashfs sees are known one by one. An empty
    // write adds none, which the test of cuts inside a write relies on when it counts to 4.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() &&
                         (!sync || ::fdatasync(fd) == 0);
    // The close stands first so that it is done even when the write or the sync failed.
    return ::close(fd) == 0 && written;
}

bool syncFolder(const QString& path) {
    // Syncing a folder's descriptor makes the names in it durable, not the bytes of its files. The
    // close again comes before the result of the sync is looked at.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    return fd >= 0 && ::close(fd) == 0 && synced;
}

bool renameFile(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// "name=content" for every file under the folder, in order, folders' files as "folder/name".
QString contentsOf(const QString& folder, const QString& prefix = {}) {
    // Sorted by name, so that the result can be compared as one string. An empty file shows as
    // "a.txt=", which tells it from a missing one; a folder without files leaves no trace. A file
    // f.txt in s appears as "s/f.txt=x".
    QStringList out;
    const QDir dir(folder);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        if (info.isDir()) {
            const QString inside = contentsOf(info.filePath(), prefix + info.fileName() + "/");
            if (!inside.isEmpty()) {
                out << inside;
            }
            continue;
        }
        QFile file(info.filePath());
        file.open(QIODevice::ReadOnly);
        out << prefix + info.fileName() + QLatin1Char('=') + QString::fromUtf8(file.readAll());
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestPowerLoss : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (::geteuid() != 0) {
            KORVALEN_SKIP_WITHOUT_ROOT("mounting the test file system takes root");
        }
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
            KORVALEN_SKIP_WITHOUT_ROOT("no /dev/fuse");
        }
        QVERIFY2(!sampleText().isEmpty(), SAMPLE_TEXT);
        QVERIFY(m_dir.isValid());
        CrashFs probe(m_dir.filePath(QStringLiteral("probe")));
        if (const QString why = probe.start(); !why.isEmpty()) {
            KORVALEN_SKIP_WITHOUT_ROOT(qPrintable(why));
        }
    }

    // What a cut leaves, for the steps the save paths take: the two kinds of cut, "forget"
    // (nothing unsynced) and "names" (the folders written back, the unsynced bytes lost).
    void theFileSystemKeepsOnlyWhatWasSynced() {
        CrashFs fs(m_dir.filePath(QStringLiteral("model")));
        QVERIFY2(fs.start().isEmpty(), "crashfs");
        const QString d = fs.root() + QStringLiteral("/d");
        QVERIFY(QDir().mkpath(d));
        // Written without a sync, yet it is there after the cuts below, because the baseline makes
        // the files present at that moment the durable ones.
        QVERIFY(put(d + QStringLiteral("/old.txt"), "old", false));
        QCOMPARE(fs.command(QStringLiteral("baseline")), QStringLiteral("ok"));
        const QString a = d + QStringLiteral("/a.txt");
        const QString old = d + QStringLiteral("/old.txt");
        const QString temporary = d + QStringLiteral("/t.txt");
        // The steps to take and what contentsOf must give after each of the two kinds of cut.
        struct Row {
            const char* name;
            std::function<bool()> steps;
            QString forget;
            QString names;
        };
        // The rename rows show what a save depends on: with the new file synced but not the
        // folder, "forget" brings back "old.txt=old" and "names" gives "old.txt=new", either way a
        // whole file. Only the folder's sync makes both give the new one. The steps refer to the
        // local paths above and must not outlive this function.
        const std::vector<Row> rows{
            {"a new file, nothing synced", [&] { return put(a, "new", false); }, "old.txt=old",
             "a.txt= old.txt=old"},
            {"a new file synced, its folder not", [&] { return put(a, "new", true); },
             "old.txt=old", "a.txt=new old.txt=old"},
            {"its folder synced, the file not",
             [&] { return put(a, "new", false) && syncFolder(d); }, "a.txt= old.txt=old",
             "a.txt= old.txt=old"},
            {"the file and its folder synced", [&] { return put(a, "new", true) && syncFolder(d); },
             "a.txt=new old.txt=old", "a.txt=new old.txt=old"},
            {"a synced file renamed over another, the folder not synced",
             [&] { return put(temporary, "new", true) && renameFile(temporary, old); },
             "old.txt=old", "old.txt=new"},
            {"... and then the folder synced",
             [&] {
                 return put(temporary, "new", true) && renameFile(temporary, old) && syncFolder(d);
             },
             "old.txt=new", "old.txt=new"},
            {"rewritten in place, not synced", [&] { return put(old, "new", false); },
             "old.txt=old", "old.txt=old"},
            {"removed, the folder not synced",
             [&] { return ::unlink(QFile::encodeName(old).constData()) == 0; }, "old.txt=old", ""},
            {"a new folder synced, its own name not",
             [&] {
                 const QString s = d + QStringLiteral("/s");
                 return QDir().mkdir(s) && put(s + QStringLiteral("/f.txt"), "x", true) &&
                        syncFolder(s);
             },
             "old.txt=old", "old.txt=old s/f.txt=x"},
        };
        for (const Row& row : rows) {
            for (const QString& mode : {QStringLiteral("forget"), QStringLiteral("names")}) {
                QCOMPARE(fs.command(QStringLiteral("reset")), QStringLiteral("ok"));
                // Past the last operation: the cut falls when the steps are done.
                QCOMPARE(fs.command(QStringLiteral("cut 1000 ") + mode), QStringLiteral("ok"));
                QVERIFY2(row.steps(), row.name);
                QVERIFY(fs.command(QStringLiteral("restore")).startsWith(QLatin1String("ok")));
                QVERIFY2(
                    contentsOf(d) == (mode == QLatin1String("forget") ? row.forget : row.names),
                    qPrintable(QStringLiteral("%1, %2: %3").arg(row.name, mode, contentsOf(d))));
            }
        }

        // Until a cut, every call sees what the calls before it did.
        QCOMPARE(fs.command(QStringLiteral("reset")), QStringLiteral("ok"));
        // No cut is armed after this reset, so the unsynced write must be visible at once.
        QVERIFY(put(old, "n", false));
        QCOMPARE(contentsOf(d), QStringLiteral("old.txt=n"));

        // A cut inside a long write keeps a prefix of it, of a length that changes with the
        // seed.
        QByteArray bytes(100000, Qt::Uninitialized);
        // A running pattern, so that a kept piece whose tail was filled with zeros would fail the
        // startsWith check below.
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            bytes[i] = char('a' + i % 26);
        }
        QSet<qint64> lengths;
        for (int seed = 1; seed <= 5; ++seed) {
            QCOMPARE(fs.command(QStringLiteral("reset")), QStringLiteral("ok"));
            // 1 the file's creation, 2 the folder's sync, 3 the truncating open, 4 the write
            QCOMPARE(fs.command(QStringLiteral("cut 4 write %1").arg(seed)), QStringLiteral("ok"));
            // The name is made durable first, with an empty file, so that it outlives the cut and
            // only the write's length is left open.
            QVERIFY(put(a, {}, false) && syncFolder(d) && put(a, bytes, false));
            QCOMPARE(fs.count(), 4);
            QVERIFY(fs.command(QStringLiteral("restore")).startsWith(QLatin1String("ok")));
            QFile file(a);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray kept = file.readAll();
            // The full length is refused too, as the cut would then not have fallen inside the
            // write. Keeping nothing at all is allowed.
            QVERIFY2(kept.size() < bytes.size() && bytes.startsWith(kept),
                     qPrintable(QString::number(kept.size())));
            lengths.insert(kept.size());
        }
        QVERIFY2(lengths.size() > 1, "every cut kept the same length");

        // What the program counts on besides: no new file over a link, and the folder's lock.
        QCOMPARE(fs.command(QStringLiteral("reset")), QStringLiteral("ok"));
        const QByteArray link = QFile::encodeName(d + QStringLiteral("/link"));
        // The link points to nothing, so an open that followed it would succeed in creating a
        // file. With O_EXCL the link itself must count as existing.
        QCOMPARE(::symlink("nowhere", link.constData()), 0);
        QCOMPARE(::open(link.constData(), O_RDWR | O_CREAT | O_EXCL, 0600), -1);
        QCOMPARE(errno, EEXIST);
        // A flock belongs to the open file description, so two opens within one process compete
        // just as two programs would. Closing the first gives the lock up, and the second can then
        // take it.
        const int first = ::open(QFile::encodeName(d).constData(), O_RDONLY | O_DIRECTORY);
        const int second = ::open(QFile::encodeName(d).constData(), O_RDONLY | O_DIRECTORY);
        QCOMPARE(::flock(first, LOCK_EX | LOCK_NB), 0);
        QCOMPARE(::flock(second, LOCK_EX | LOCK_NB), -1);
        QCOMPARE(errno, EWOULDBLOCK);
        ::close(first);
        QCOMPARE(::flock(second, LOCK_EX | LOCK_NB), 0);
        ::close(second);
    }

    // Every path on a file system of its own, all at once.
    // A disk that does not confirm the folder's sync after the rename: the entry is saved and
    // shown, and the user is told that it may not outlast a power cut; which it indeed does
    // not when the power goes then.
    void aFolderSyncThatFailsIsTold() {
        CrashFs fs(m_dir.filePath(QStringLiteral("unconfirmed")));
        QVERIFY2(fs.start().isEmpty(), "crashfs");
        const QString folder = fs.root() + QStringLiteral("/baza");
        QVERIFY(userFolder(folder));
        QCOMPARE(fs.command(QStringLiteral("baseline")), QStringLiteral("ok"));
        const QString worker = QStringLiteral(POWERLOSS_WORKER);
        const QString before = run(worker, {QStringLiteral("load"), folder}).line("state");
        QVERIFY(!before.isEmpty());

        // Sent after the state before was read, so that it strikes the save made by the worker
        // next.
        QCOMPARE(fs.command(QStringLiteral("failsyncdir")), QStringLiteral("ok"));
        const Run added = run(worker, {QStringLiteral("add"), folder, QStringLiteral("Burza")});
        QVERIFY(added.finished);
        QCOMPARE(added.exitCode, 0);
        QCOMPARE(added.line("ack"), QStringLiteral("ack"));
        const QString notice = added.line("notice");
        QVERIFY2(notice.contains(QStringLiteral("Baza haseł została zapisana, ale dysk nie "
                                                "potwierdził zapisu folderu")) &&
                     notice.contains(folder),
                 qPrintable(notice));
        // Read while the power is still on: the new database is visible although its folder was
        // not confirmed as synced.
        const QString after = run(worker, {QStringLiteral("load"), folder}).line("state");
        QVERIFY(after != before); // saved, and read back as saved

        // Sets the cut at the number of operations already made, so nothing more has to happen
        // before it. Forgetting the unsynced names undoes the rename, and the old database is
        // back.
        QCOMPARE(fs.command(QStringLiteral("cut %1 forget").arg(fs.count())), QStringLiteral("ok"));
        QVERIFY(fs.command(QStringLiteral("restore")).startsWith(QLatin1String("ok")));
        QCOMPARE(run(worker, {QStringLiteral("load"), folder}).line("state"), before);
    }

    void noCutLosesAnything() {
        // Names are compared exactly and not trimmed, so a space after a comma keeps a path from
        // being found.
        const QStringList only =
            qEnvironmentVariable("POWERLOSS_PATHS").split(QLatin1Char(','), Qt::SkipEmptyParts);
        std::vector<SavePath> paths;
        for (const SavePath& path : savePaths()) {
            if (only.isEmpty() || only.contains(path.name)) {
                paths.push_back(path);
            }
        }
        // Without this a misspelled name would select nothing and the test would pass without a
        // single cut.
        QVERIFY(!paths.empty());
        // Made at full size before the first thread starts. Each thread writes only its own
        // element and the vector does not grow, so no lock is needed.
        std::vector<PathResult> results(paths.size());
        std::vector<std::unique_ptr<QThread>> threads;
        QElapsedTimer clock;
        clock.start();
        for (size_t i = 0; i < paths.size(); ++i) {
            const QString point = m_dir.filePath(QStringLiteral("fs%1").arg(i));
            // The index and the mount point are copied, as they end with this round of the loop;
            // the two vectors are referred to and live until the threads have been waited for.
            threads.emplace_back(QThread::create([&paths, &results, i, point] {
                // The seed follows the position among the chosen paths. In a full run encode is at
                // index 6 and gets 2032; run alone it gets 2026, so its cuts inside writes may
                // fall elsewhere.
                results[i] = sweep(paths[i], point, quint32(2026 + i));
            }));
            threads.back()->start();
        }
        // All must have ended before the results are read, and before the QThread objects go,
        // since destroying one that still runs aborts the program.
        for (const auto& thread : threads) {
            thread->wait();
        }
        int crashPoints = 0;
        int lost = 0;
        QStringList failed;
        for (size_t i = 0; i < paths.size(); ++i) {
            const PathResult& r = results[i];
            const QByteArray name = paths[i].name.toUtf8();
            // A path that could not be set up fails the test but adds nothing to the totals.
            if (!r.setupError.isEmpty()) {
                qWarning("%s: %s", name.constData(), qPrintable(r.setupError));
                failed << paths[i].name;
                continue;
            }
            for (const QString& fault : r.faults) {
                qWarning("%s: %s", name.constData(), qPrintable(fault));
            }
            std::printf("%s: operations %d, crash points %d, lost %d (%.1f s)\n", name.constData(),
                        r.operations, r.crashPoints, r.lost, double(r.ms) / 1000);
            crashPoints += r.crashPoints;
            lost += r.lost;
            if (r.lost > 0) {
                failed << paths[i].name;
            }
        }
        // The time here is that of the whole run. The paths ran side by side, so it can be well
        // below the sum of theirs.
        std::printf("crash points %d, lost %d (%.1f s)\n", crashPoints, lost,
                    double(clock.elapsed()) / 1000);
        std::fflush(stdout);
        // Judged only at the end, so that the faults of all the paths are printed even when the
        // first has failed.
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QStringLiteral(", "))));
    }

private:
    // Holds the mount points. Each CrashFs is local to a test or a sweep and so has unmounted its
    // own before this folder is removed.
    QTemporaryDir m_dir;
};

// Needs no display: it sets up a QCoreApplication only.
QTEST_GUILESS_MAIN(TestPowerLoss)
#include "tst_powerloss.moc"
