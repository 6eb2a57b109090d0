// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// Two copies of the program on one folder, making changes at random and killed at random: the
// database ends up holding exactly what the changes they were told were saved imply.
#include "store/EntryStore.h"
#include "support/NeedsRoot.h"
#include "support/StoreReports.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the copies said they began, had saved and were refused.
struct Journal {
    // An author's name may hold spaces, so take() joins the words after the headword: "begin add H
    // Anna Kowal" stores H with "Anna Kowal". An empty author makes the later check of the author
    // pass over the entry.
    QHash<QString, QString> begunAdds; // headword → author
    QSet<QString> ackedAdds;
    QSet<QString> refusedAdds;
    // A delete that was begun but not acknowledged leaves two outcomes open, as the kill may have
    // come before its save or after it. The test then accepts the headword both present and gone.
    QSet<QString> begunDeletes;
    QSet<QString> ackedDeletes;
    // Kept as pairs, because the test later asks that the two headwords of one import are either
    // both there or both missing.
    QList<QPair<QString, QString>> begunImports;
    QSet<QString> ackedImports; // both headwords of each
    QSet<QString> refusedImports;
    // A set, so one reason given hundreds of times counts once; the row with the unreadable folder
    // expects a size of 1.
    QSet<QString> reasons; // why changes were refused
    // Counts changes and not headwords: an acknowledged import adds 1 here but two names to
    // ackedImports.
    int acknowledged = 0;
    int refused = 0;

    // Reads one line of a worker's output. A line starting with "why " carries the reason of a
    // refusal; other lines are split at spaces into state, kind and headword, with an author or a
    // second headword after them. A line of fewer than three words is passed over.
    void take(const QString& line) {
        if (line.startsWith(QLatin1String("why "))) {
            reasons.insert(line.mid(4));
            return;
        }
        const QStringList w = line.split(QLatin1Char(' '));
        if (w.size() < 3) {
            return;
        }
        const QString& state = w[0];
        const QString& kind = w[1];
        if (state == QLatin1String("begin")) {
            if (kind == QLatin1String("add")) {
                begunAdds.insert(w[2], w.mid(3).join(QLatin1Char(' ')));
            } else if (kind == QLatin1String("delete")) {
                begunDeletes.insert(w[2]);
            } else if (kind == QLatin1String("import") && w.size() == 4) {
                begunImports.append({w[2], w[3]});
            }
            return;
        }
        // A state that is neither "begin" nor "ack" counts as a refusal.
        const bool acked = state == QLatin1String("ack");
        acknowledged += acked ? 1 : 0;
        refused += acked ? 0 : 1;
        if (kind == QLatin1String("add")) {
            (acked ? ackedAdds : refusedAdds).insert(w[2]);
        } else if (kind == QLatin1String("delete") && acked) {
            // The headword of a refused delete is not kept. It stays in begunDeletes alone, so for
            // it the test takes either outcome.
            ackedDeletes.insert(w[2]);
        } else if (kind == QLatin1String("import") && w.size() == 4) {
            for (const QString& headword : {w[2], w[3]}) {
                (acked ? ackedImports : refusedImports).insert(headword);
            }
        }
    }
};

// One worker process and what is needed to start it again. The order is start(), then drain() as
// often as wanted, then kill(), after which start() may be called anew. kill() uses the process
// without looking whether there is one, so it needs a start() before it; drain() returns at once
// when there is none.
class Copy {
public:
    Copy(QString folder, int id, QString user)
        : m_folder(std::move(folder))
        , m_id(id)
        , m_user(std::move(user)) {}

    // Runs the worker in its "change" mode, counting from m_next. That number must already be past
    // those the killed process used, which holds because kill() reads the last output before the
    // next start().
    void start(quint32 seed) {
        m_process = std::make_unique<QProcess>();
        if (!m_user.isEmpty()) {
            // An environment set on a QProcess replaces the inherited one as a whole, so the
            // variable is added to a copy of the system's instead of standing alone.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("COPIES_WORKER_USER"), m_user);
            m_process->setProcessEnvironment(environment);
        }
        // COPIES_WORKER is a macro that must expand to a string literal, the path of the worker
        // program, or QStringLiteral would not compile.
        m_process->start(QStringLiteral(COPIES_WORKER),
                         {m_folder, QStringLiteral("change"), QString::number(m_id),
                          QString::number(m_next), QString::number(seed)});
        // QVERIFY returns from start() alone: the test function goes on, with the failure
        // recorded.
        QVERIFY(m_process->waitForStarted());
    }

    // Hands each complete line to the journal and moves m_next on. A line without its line end
    // stays in the buffer until the rest arrives; after a kill it is dropped with the process, so
    // an "ack" that was cut off is not counted.
    void drain(Journal& journal) {
        if (!m_process) {
            return;
        }
        // A wait of 0 ms takes in what the pipe holds without blocking. canReadLine() looks only
        // at what was taken in before.
        m_process->waitForReadyRead(0);
        while (m_process->canReadLine()) {
            const QString line = QString::fromUtf8(m_process->readLine()).trimmed();
            journal.take(line);
            // Numbers go on after a restart, so no name is ever used twice.
            const QString number =
                line.section(QLatin1Char(' '), 2, 2).section(QLatin1Char('-'), 1, 1);
            // A third word such as "x-7" gives 7, so m_next becomes 8. A word without a hyphen
            // gives 0, and since m_next starts at 1, max() leaves it as it is.
            m_next = std::max(m_next, number.toInt() + 1);
        }
    }

    void kill(Journal& journal) {
        ::kill(pid_t(m_process->processId()), SIGKILL);
        // SIGKILL cannot be caught, so the worker stops wherever it is. Waiting for its end before
        // the last drain() means that an answer written just before the kill is still read.
        m_process->waitForFinished();
        drain(journal);
        m_process.reset();
    }

private:
    QString m_folder;
    int m_id;
    QString m_user;
    int m_next = 1;
    std::unique_ptr<QProcess> m_process;
};

} // namespace

class TestTwoCopies : public QObject {
    Q_OBJECT

private slots:
    // Two copies on one folder, or on two folders whose dane.kvx both link to one file; and
    // one folder with something of another kind standing where a lock file once stood, the
    // copies working as a second user of a shared folder. Every row loses nothing; where the
    // folder cannot be locked at all, every change is refused and says why.
    void changesOfTwoCopiesKilledAtRandomLoseNothing_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("asAnotherUser");
        // In the row with the unreadable folder this is the number of refusals to wait for, in the
        // other rows the number of saved changes.
        QTest::addColumn<int>("changes");
        QTest::addColumn<int>("kills");
        QTest::newRow("one folder") << QStringLiteral("one folder") << false << 500 << 50;
        QTest::newRow("two folders linking one file")
            << QStringLiteral("two folders linking one file") << false << 500 << 50;
        // The first of each pair is the layout the test chooses its obstacle by, the second is the
        // wording in the row's name.
        for (const auto& [obstacle, row] :
             {std::pair{"folder", "a folder"}, std::pair{"link", "a link"},
              std::pair{"another user's private file", "another user's private file"},
              std::pair{"fifo", "a FIFO"}}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 at .dane.kvx.lock").arg(row)))
                << QString::fromLatin1(obstacle) << true << 300 << 5;
        }
        QTest::newRow("a folder that cannot be read")
            << QStringLiteral("a folder that cannot be read") << true << 200 << 5;
    }

    void changesOfTwoCopiesKilledAtRandomLoseNothing() {
        QFETCH(QString, layout);
        QFETCH(bool, asAnotherUser);
        QFETCH(int, changes);
        QFETCH(int, kills);
        // A user other than the one who made the folder; the test runs as root.
        const QString nobody = QStringLiteral("65534:65534");
        if (asAnotherUser && ::geteuid() != 0) {
            KORVALEN_SKIP_WITHOUT_ROOT("working as another user needs root");
        }
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString folders[2] = {dir.path(), dir.path()};
        const bool linked = layout == QLatin1String("two folders linking one file");
        if (linked) {
            QDir top(dir.path());
            QVERIFY(top.mkdir(QStringLiteral("p1")) && top.mkdir(QStringLiteral("p2")) &&
                    top.mkdir(QStringLiteral("store")));
            folders[0] = dir.filePath(QStringLiteral("p1"));
            folders[1] = dir.filePath(QStringLiteral("p2"));
        }
        {
            store::EntryStore first(linked ? dir.filePath(QStringLiteral("store")) : dir.path());
            QVERIFY(first.tables().appendAuthor(QStringLiteral("Anna Kowal")));
            QVERIFY(first.tables().appendEntry(QStringLiteral("Dąb"), QStringLiteral("Drzewo.")));
            QVERIFY(!storeReport(first.save()));
        }
        if (linked) {
            QVERIFY(QFile::rename(dir.filePath(QStringLiteral("store/dane.kvx")),
                                  dir.filePath(QStringLiteral("store/real.kvx"))));
            for (const QString& folder : folders) {
                QVERIFY(QFile::link(QStringLiteral("../store/real.kvx"),
                                    folder + QStringLiteral("/dane.kvx")));
            }
        }
        const QByteArray top = QFile::encodeName(dir.path());
        const QByteArray lockPlace = top + "/.dane.kvx.lock";
        if (layout == QLatin1String("folder")) {
            QVERIFY(::mkdir(lockPlace.constData(), 0700) == 0);
        } else if (layout == QLatin1String("link")) {
            QVERIFY(::symlink("/etc/passwd", lockPlace.constData()) == 0);
        } else if (layout == QLatin1String("another user's private file")) {
            const int fd = ::open(lockPlace.constData(), O_CREAT | O_WRONLY, 0600);
            QVERIFY(fd >= 0 && ::fchown(fd, 65533, 65533) == 0);
            ::close(fd);
        } else if (layout == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(lockPlace.constData(), 0600) == 0);
        }
        const bool unreadable = layout == QLatin1String("a folder that cannot be read");
        if (asAnotherUser) {
            QVERIFY(::chown(top.constData(), 65534, 65534) == 0);
            QVERIFY(::chmod(top.constData(), unreadable ? 0333 : 0755) == 0);
            QVERIFY(::chown((top + "/dane.kvx").constData(), 65534, 65534) == 0);
        }
        const QString user = asAnotherUser ? nobody : QString();

        Journal journal;
        QRandomGenerator random(1313);
        Copy copies[2] = {Copy(folders[0], 1, user), Copy(folders[1], 2, user)};
        copies[0].start(random.generate());
        copies[1].start(random.generate());
        int killed = 0;
        QElapsedTimer clock;
        clock.start();
        const auto answered = [&] { return unreadable ? journal.refused : journal.acknowledged; };
        while ((answered() < changes || killed < kills) && clock.elapsed() < 150000) {
            QTest::qWait(random.bounded(30, 300));
            copies[0].drain(journal);
            copies[1].drain(journal);
            Copy& victim = copies[random.bounded(2)];
            victim.kill(journal);
            ++killed;
            victim.start(random.generate());
        }
        copies[0].kill(journal);
        copies[1].kill(journal);
        ::chmod(top.constData(), 0755);

        for (const QString& folder : folders) {
            QVERIFY(QFileInfo(folder + QStringLiteral("/dane.kvx")).isSymLink() == linked);
        }
        store::EntryStore reader(folders[0]);
        QVERIFY(!storeReport(reader.load()));
        const store::EntryTables& t = reader.tables();
        QSet<QString> headwords;
        for (int i = 1; i <= t.entryCount; ++i) {
            headwords.insert(t.headwords[i]);
        }
        QSet<QString> authors;
        for (int i = 1; i <= t.authorCount; ++i) {
            authors.insert(t.authors[i]);
        }

        QStringList lost;
        const auto expectPresent = [&](const QString& headword) {
            if (journal.ackedDeletes.contains(headword)) {
                if (headwords.contains(headword)) {
                    lost << headword + QStringLiteral(": deleted, but back");
                }
            } else if (!journal.begunDeletes.contains(headword) && !headwords.contains(headword)) {
                lost << headword + QStringLiteral(": saved, but gone");
            }
        };
        for (const QString& headword : std::as_const(journal.ackedAdds)) {
            expectPresent(headword);
        }
        for (const QString& headword : std::as_const(journal.ackedImports)) {
            expectPresent(headword);
        }
        for (const QString& headword : std::as_const(journal.refusedAdds)) {
            if (headwords.contains(headword)) {
                lost << headword + QStringLiteral(": refused, but there");
            }
        }
        for (const QString& headword : std::as_const(journal.refusedImports)) {
            if (headwords.contains(headword)) {
                lost << headword + QStringLiteral(": import refused, but there");
            }
        }
        for (const QString& headword : std::as_const(headwords)) {
            const bool begun =
                headword == QStringLiteral("Dąb") || journal.begunAdds.contains(headword) ||
                std::any_of(journal.begunImports.begin(), journal.begunImports.end(),
                            [&](const auto& pair) {
                                return pair.first == headword || pair.second == headword;
                            });
            if (!begun) {
                lost << headword + QStringLiteral(": never asked for");
            }
            // A change is whole or not there: an entry comes with its new author, an import
            // with both of its entries.
            const QString author = journal.begunAdds.value(headword);
            if (!author.isEmpty() && !authors.contains(author)) {
                lost << headword + QStringLiteral(": without its author ") + author;
            }
        }
        for (const auto& [a, b] : std::as_const(journal.begunImports)) {
            if (headwords.contains(a) != headwords.contains(b)) {
                lost << a + QStringLiteral(": half an import");
            }
        }
        std::printf("%s: copies 2, changes %d, refused %d, killed %d, lost %lld\n",
                    QTest::currentDataTag(), journal.acknowledged, journal.refused, killed,
                    static_cast<long long>(lost.size()));
        std::fflush(stdout);
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QStringLiteral("; "))));
        QVERIFY(killed >= kills);
        if (unreadable) {
            QCOMPARE(journal.acknowledged, 0);
            QVERIFY(journal.refused >= changes);
            QCOMPARE(t.entryCount, 1);
            QCOMPARE(journal.reasons.size(), 1);
            QVERIFY2(
                journal.reasons.values().first().startsWith(
                    QStringLiteral("Nie można zablokować folderu bazy haseł „%1”").arg(dir.path())),
                qPrintable(journal.reasons.values().first()));
        } else {
            QVERIFY2(journal.acknowledged >= changes,
                     qPrintable(QString::number(journal.acknowledged)));
        }
    }

    // A copy starting again and again, each time loading the database, while another saves a
    // large one: the plain hand-over file is never shared, so no load or save sees half of it.
    void loadsDuringLargeSavesLoseNothing() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        constexpr int Large = 900;
        {
            store::EntryStore first(dir.path());
            const QString filler(20000, QLatin1Char('x'));
            for (int i = 1; i <= Large; ++i) {
                QVERIFY(
                    first.tables().appendEntry(QStringLiteral("Hasło %1").arg(i),
                                               QStringLiteral("Długi opis %1 ").arg(i) + filler));
            }
            QVERIFY(!storeReport(first.save()));
        }
        QProcess grower;
        grower.start(QStringLiteral(COPIES_WORKER),
                     {dir.path(), QStringLiteral("grow"), QStringLiteral("1")});
        QVERIFY(grower.waitForStarted());
        Journal journal;
        const auto drain = [&] {
            grower.waitForReadyRead(0);
            while (grower.canReadLine()) {
                journal.take(QString::fromUtf8(grower.readLine()).trimmed());
            }
        };
        QStringList wrong;
        int loads = 0;
        QElapsedTimer clock;
        clock.start();
        while ((loads < 15 || journal.acknowledged < 5) && clock.elapsed() < 120000) {
            drain();
            const int savedBefore = int(journal.ackedAdds.size());
            QProcess loader;
            loader.start(QStringLiteral(COPIES_WORKER), {dir.path(), QStringLiteral("load")});
            QVERIFY(loader.waitForFinished(60000));
            ++loads;
            drain();
            const QString said = QString::fromUtf8(loader.readAllStandardOutput()).trimmed();
            const int count = said.startsWith(QLatin1String("count ")) ? said.mid(6).toInt() : -1;
            // At least what was saved before it started; at most what had been begun.
            if (count < Large + savedBefore || count > Large + int(journal.begunAdds.size())) {
                wrong << QStringLiteral("load %1: %2 (saved before: %3)")
                             .arg(loads)
                             .arg(said)
                             .arg(Large + savedBefore);
            }
        }
        ::kill(pid_t(grower.processId()), SIGKILL);
        grower.waitForFinished();
        drain();
        store::EntryStore reader(dir.path());
        QVERIFY(!storeReport(reader.load()));
        const int onDisk = reader.tables().entryCount;
        const int saved = int(journal.ackedAdds.size());
        if (onDisk != Large + saved && onDisk != Large + saved + 1) {
            wrong
                << QStringLiteral("at the end %1 entries, %2 saved").arg(onDisk).arg(Large + saved);
        }
        std::printf("loads %d during %d saves of %lld MB, wrong %lld\n", loads, saved,
                    static_cast<long long>(QFileInfo(dir.filePath("dane.kvx")).size() >> 20),
                    static_cast<long long>(wrong.size()));
        std::fflush(stdout);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        QVERIFY(saved >= 5);
    }
};

// The guiless main sets up a QCoreApplication, needed for the event loop that QTest::qWait turns.
QTEST_GUILESS_MAIN(TestTwoCopies)
#include "tst_twocopies.moc"
