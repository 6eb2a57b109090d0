// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// Two computers on one shared folder, as each sees it through its own client: one folder
// mounted twice with bindfs, whose mounts share no flock, as two computers' mounts of one
// server share none. A copy of the program on each makes changes of every kind at once; the
// database ends up holding exactly what the changes they were told were saved imply, and the
// entries that were there before are never damaged.
#include "store/EntryStore.h"
#include "support/NeedsRoot.h"
#include "support/StoreReports.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether this machine can mount; where it cannot, the test fails when it is expected to run
// (CI runs as root) and is skipped with the reason elsewhere.
QString cannotMount() {
    if (::geteuid() != 0) {
        return QStringLiteral("mounting with bindfs needs root");
    }
    if (!QFile::exists(QStringLiteral("/dev/fuse"))) {
        return QStringLiteral("no /dev/fuse");
    }
    if (QStandardPaths::findExecutable(QStringLiteral("bindfs")).isEmpty()) {
        return QStringLiteral("bindfs is not installed (scripts/setup installs it)");
    }
    return {};
}

bool run(const QString& program, const QStringList& args, QString* output = nullptr) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output) {
        *output =
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A bindfs mount of a folder, unmounted when this goes, however the test ended.
class Mount {
public:
    Mount(const QString& folder, const QString& point)
        : m_point(point) {
        m_mounted = QDir().mkpath(point) &&
                    run(QStringLiteral("bindfs"),
                        {QStringLiteral("--no-allow-other"), folder, point}, &m_error);
    }
    ~Mount() {
        if (m_mounted) {
            for (int i = 0; i < 50 && !run(QStringLiteral("fusermount3"), {"-u", m_point}); ++i) {
                QTest::qWait(100);
            }
        }
    }
    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }

private:
    QString m_point;
    QString m_error;
    bool m_mounted = false;
};

using State = QHash<QString, std::optional<QString>>; // headword → description, or gone

// What one copy's acknowledged changes imply for the entries it made, in its order; an undo
// puts back what the change it undid replaced.
struct Replay {
    State state;
    QList<QPair<QString, State>> undoable; // what each change replaced
    QStringList faults;
    int acknowledged = 0;

    void change(const QString& what, const QList<QPair<QString, QString>>& now) {
        State before;
        for (const auto& [headword, text] : now) {
            before.insert(headword, state.value(headword));
            state.insert(headword, text.isNull() ? std::nullopt : std::optional<QString>(text));
        }
        undoable.append({what, before});
    }

    void take(const QString& line) {
        QStringList w = line.split(QLatin1Char(' '));
        if (w.size() < 3 || w[0] != QLatin1String("ack")) {
            return; // refused: nothing changed
        }
        ++acknowledged;
        const QString kind = w[1];
        if (kind == QLatin1String("add")) {
            change(w.mid(1, 2).join(' '), {{w[2], QStringLiteral("Opis hasła ") + w[2]}});
        } else if (kind == QLatin1String("delete")) {
            change(w.mid(1, 2).join(' '), {{w[2], QString()}});
        } else if (kind == QLatin1String("correct")) {
            change(w.mid(1, 2).join(' '), {{w[2], w.mid(3).join(QLatin1Char(' '))}});
        } else if (kind == QLatin1String("import") && w.size() == 5) {
            change(w.mid(1, 2).join(' '), {{w[3], QStringLiteral("Pierwsze z pliku.")},
                                           {w[4], QStringLiteral("Drugie z pliku.")}});
        } else if (kind == QLatin1String("undo")) {
            const QString undid = w.mid(2, 2).join(QLatin1Char(' '));
            if (undoable.isEmpty() || undoable.last().first != undid) {
                faults << QStringLiteral("undid %1, the last change was %2")
                              .arg(undid, undoable.isEmpty() ? QStringLiteral("none")
                                                             : undoable.last().first);
                return;
            }
            const State before = undoable.takeLast().second;
            for (auto it = before.begin(); it != before.end(); ++it) {
                state.insert(it.key(), it.value());
            }
        }
    }
};

// A program that keeps two folders equal, as those that sync a folder between computers do: the
// newer dane.kvx is copied over the older, through a file of its own renamed into place, and
// keeps its time. Nothing is locked.
void syncOnce(const QString& one, const QString& other) {
    const QByteArray paths[2] = {QFile::encodeName(one + QStringLiteral("/dane.kvx")),
                                 QFile::encodeName(other + QStringLiteral("/dane.kvx"))};
    struct stat at[2]{};
    if (::stat(paths[0].constData(), &at[0]) != 0 || ::stat(paths[1].constData(), &at[1]) != 0) {
        return;
    }
    const auto newer = [](const struct stat& a, const struct stat& b) {
        return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec > b.st_mtim.tv_sec
                                                    : a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
    };
    const int from = newer(at[0], at[1]) ? 0 : newer(at[1], at[0]) ? 1 : -1;
    if (from < 0) {
        return;
    }
    QFile source(QFile::decodeName(paths[from]));
    if (!source.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray bytes = source.readAll();
    const QByteArray temporary = paths[1 - from] + ".sync-tmp";
    QFile copy(QFile::decodeName(temporary));
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size()) {
        return;
    }
    copy.close();
    const struct timespec times[2] = {at[from].st_atim, at[from].st_mtim};
    ::utimensat(AT_FDCWD, temporary.constData(), times, 0);
    ::rename(temporary.constData(), paths[1 - from].constData());
}

State entriesOf(const store::EntryTables& t) {
    State out;
    for (int i = 1; i <= t.entryCount; ++i) {
        out.insert(t.headwords[i], t.descriptions[i]);
    }
    return out;
}

} // namespace

class TestMachines : public QObject {
    Q_OBJECT

private slots:
    void twoComputersOnOneSharedFolderLoseNothing_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("changes");
        QTest::newRow("run 1") << 11u << 150;
        QTest::newRow("run 2") << 22u << 150;
        QTest::newRow("run 3") << 33u << 150;
    }

    void twoComputersOnOneSharedFolderLoseNothing() {
        QFETCH(quint32, seed);
        QFETCH(int, changes);
        if (const QString why = cannotMount(); !why.isEmpty()) {
            KORVALEN_SKIP_WITHOUT_ROOT(why.toUtf8());
        }
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString real = dir.filePath(QStringLiteral("serwer"));
        QVERIFY(QDir().mkpath(real));
        QString said;
        QVERIFY2(run(QStringLiteral(KORVALEN_KVX),
                     {QStringLiteral("encode"), QStringLiteral(SAMPLE_TEXT),
                      real + QStringLiteral("/dane.kvx")},
                     &said),
                 qPrintable(said));
        store::EntryStore before(real);
        QVERIFY(!storeReport(before.load()));
        const State sample = entriesOf(before.tables());
        QVERIFY(sample.size() > 300);

        const QString points[2] = {dir.filePath(QStringLiteral("komputer-1")),
                                   dir.filePath(QStringLiteral("komputer-2"))};
        Replay replays[2];
        {
            Mount first(real, points[0]);
            Mount second(real, points[1]);
            QVERIFY2(first.mounted() && second.mounted(),
                     qPrintable(first.error() + second.error()));
            QProcess copies[2];
            for (int i = 0; i < 2; ++i) {
                copies[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
                copies[i].start(QStringLiteral(COPIES_WORKER),
                                {points[i], QStringLiteral("mixed"), QString::number(i + 1),
                                 QString::number(changes), QString::number(seed + quint32(i))});
            }
            for (int i = 0; i < 2; ++i) {
                QVERIFY(copies[i].waitForFinished(240000));
                QCOMPARE(copies[i].exitCode(), 0);
                for (const QByteArray& line : copies[i].readAllStandardOutput().split('\n')) {
                    replays[i].take(QString::fromUtf8(line));
                }
            }
        }

        store::EntryStore after(real);
        QVERIFY(!storeReport(after.load()));
        const State found = entriesOf(after.tables());
        QStringList lost;
        for (auto it = sample.begin(); it != sample.end(); ++it) {
            if (found.value(it.key()) != it.value()) {
                lost << QStringLiteral("%1: of the entries there before, damaged").arg(it.key());
            }
        }
        for (const Replay& replay : replays) {
            lost << replay.faults;
            for (auto it = replay.state.begin(); it != replay.state.end(); ++it) {
                const std::optional<QString> now =
                    found.contains(it.key()) ? found.value(it.key()) : std::nullopt;
                if (now != it.value()) {
                    lost << QStringLiteral("%1: saved as %2, found %3")
                                .arg(it.key(), it.value().value_or(QStringLiteral("deleted")),
                                     now.value_or(QStringLiteral("nothing")));
                }
            }
        }
        for (auto it = found.begin(); it != found.end(); ++it) {
            const bool ours = !sample.contains(it.key());
            if (ours && !replays[0].state.contains(it.key()) &&
                !replays[1].state.contains(it.key())) {
                lost << QStringLiteral("%1: never saved, but there").arg(it.key());
            }
        }
        const QStringList left =
            QDir(real).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : left) {
            if (name != QLatin1String("dane.kvx") && !name.startsWith(QLatin1String("imp-"))) {
                lost << QStringLiteral("left behind: ") + name;
            }
        }
        qInfo("changes saved %d and %d; lost %d", replays[0].acknowledged, replays[1].acknowledged,
              int(lost.size()));
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QLatin1String("; "))));
        // Most changes go through: the copies wait for each other rather than give up.
        QVERIFY(replays[0].acknowledged > changes * 3 / 4 &&
                replays[1].acknowledged > changes * 3 / 4);
    }

    // Two folders a sync program keeps equal, a copy on each: every change the other folder's
    // file takes away is found and put back (the user answering Tak), so that once the copies
    // are done both folders hold every change both saved. No lock can exist between them.
    void twoSyncedFoldersLoseNothing_data() {
        QTest::addColumn<quint32>("seed");
        QTest::newRow("run 1") << 5u;
        QTest::newRow("run 2") << 6u;
        QTest::newRow("run 3") << 7u;
    }

    void twoSyncedFoldersLoseNothing() {
        QFETCH(quint32, seed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folders[2] = {dir.filePath(QStringLiteral("komputer-1")),
                                    dir.filePath(QStringLiteral("komputer-2"))};
        for (const QString& folder : folders) {
            QVERIFY(QDir().mkpath(folder));
            QString said;
            QVERIFY2(run(QStringLiteral(KORVALEN_KVX),
                         {QStringLiteral("encode"), QStringLiteral(SAMPLE_TEXT),
                          folder + QStringLiteral("/dane.kvx")},
                         &said),
                     qPrintable(said));
        }
        syncOnce(folders[0], folders[1]);
        store::EntryStore before(folders[0]);
        QVERIFY(!storeReport(before.load()));
        const State sample = entriesOf(before.tables());

        // The copies go on putting back what they lost until both folders have been equal and
        // unchanged for a while after both made their changes; only then are they told to stop.
        // A copy that ended sooner could not put back what the other's file took from it.
        const QString stop = dir.filePath(QStringLiteral("stop"));
        QProcess copies[2];
        QByteArray said[2];
        for (int i = 0; i < 2; ++i) {
            copies[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
            copies[i].start(QStringLiteral(COPIES_WORKER),
                            {folders[i], QStringLiteral("synced"), QString::number(i + 1),
                             QStringLiteral("40"), QString::number(seed * 2 + quint32(i)), stop});
        }
        const auto bytesOf = [](const QString& folder) {
            QFile file(folder + QStringLiteral("/dane.kvx"));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QElapsedTimer clock;
        clock.start();
        QElapsedTimer still;
        QByteArray last;
        while ((copies[0].state() != QProcess::NotRunning ||
                copies[1].state() != QProcess::NotRunning) &&
               clock.elapsed() < 180000) {
            syncOnce(folders[0], folders[1]);
            QTest::qWait(150);
            for (int i = 0; i < 2; ++i) {
                said[i] += copies[i].readAllStandardOutput();
            }
            const QByteArray now[2] = {bytesOf(folders[0]), bytesOf(folders[1])};
            const bool settling = said[0].contains("settling\n") && said[1].contains("settling\n");
            if (!settling || now[0] != now[1] || now[0] != last) {
                still.start();
                last = now[0];
            } else if (still.elapsed() > 3000) {
                QFile(stop).open(QIODevice::WriteOnly);
            }
        }
        for (int i = 0; i < 4; ++i) {
            syncOnce(folders[0], folders[1]);
        }
        Replay replays[2];
        int restorations = 0;
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(copies[i].state(), QProcess::NotRunning);
            QCOMPARE(copies[i].exitCode(), 0);
            said[i] += copies[i].readAllStandardOutput();
            for (const QByteArray& line : said[i].split('\n')) {
                replays[i].take(QString::fromUtf8(line));
                restorations += line.startsWith("restored ") ? 1 : 0;
            }
        }
        QStringList lost;
        for (const QString& folder : folders) {
            store::EntryStore after(folder);
            QVERIFY(!storeReport(after.load()));
            const State found = entriesOf(after.tables());
            for (auto it = sample.begin(); it != sample.end(); ++it) {
                if (found.value(it.key()) != it.value()) {
                    lost
                        << QStringLiteral("%1: of the entries there before, damaged").arg(it.key());
                }
            }
            for (const Replay& replay : replays) {
                for (auto it = replay.state.begin(); it != replay.state.end(); ++it) {
                    const std::optional<QString> now =
                        found.contains(it.key()) ? found.value(it.key()) : std::nullopt;
                    if (now != it.value()) {
                        lost << QStringLiteral("%1 in %2: saved as %3, found %4")
                                    .arg(it.key(), folder,
                                         it.value().value_or(QStringLiteral("deleted")),
                                         now.value_or(QStringLiteral("nothing")));
                    }
                }
            }
        }
        qInfo("changes saved %d and %d; put back after a sync took them %d times; lost %d",
              replays[0].acknowledged, replays[1].acknowledged, restorations, int(lost.size()));
        if (!lost.isEmpty()) {
            // What each copy did and was told, for the one who reads the failure.
            for (int i = 0; i < 2; ++i) {
                qInfo("copy %d said:\n%s", i + 1, said[i].constData());
            }
        }
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QLatin1String("; "))));
        QVERIFY(replays[0].acknowledged > 30 && replays[1].acknowledged > 30);
    }
};

QTEST_GUILESS_MAIN(TestMachines)
#include "tst_machines.moc"
