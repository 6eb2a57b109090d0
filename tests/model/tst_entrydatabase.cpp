// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/EntryDatabase.h"
#include "model/Messages.h"
#include "store/CodePage.h"
#include "store/DatabaseLock.h"
#include "store/FileSystem.h"
#include "store/LineFile.h"
#include "store/LineScrambler.h"
#include "support/ChangeKinds.h"
#include "support/DatabaseFiles.h"
#include "support/StoreReports.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <optional>
#include <thread>
#include <type_traits>
#include <variant>

#ifndef Q_OS_WIN
#include <sys/inotify.h>
#include <unistd.h>
#endif
#include <memory>

using model::EntryDatabase;
using model::Refusal;
using Kind = model::DatabaseChange::Kind;

namespace {

// A reason's number: its place in Refusal::Reason.
template <class R, std::size_t I = 0> constexpr int reasonNumber() {
    if constexpr (std::is_same_v<std::variant_alternative_t<I, Refusal::Reason>, R>) {
        return int(I);
    } else {
        return reasonNumber<R, I + 1>();
    }
}

// A file that cannot be opened yields a marker instead of an empty array, so a database that
// vanished during a test does not pass for one that is merely empty when its bytes are compared
// with an earlier reading.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// The operations as the windows meet them: a change is signalled only once it is saved, and a
// failed save leaves the model as the disk holds it.
class TestEntryDatabase : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole run and is removed with the test object. The tests share it, so
    // what one of them leaves there is put right by init() before the next.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // Qt Test calls this before each test function and again before each data row, so a row starts
    // from the same two entries whatever the row before it saved. The file holds the authors
    // first, then a blank line, then headword, description and a blank line for each entry.
    void init() {
        writeDatabaseFile(path("dane.kvx"),
                          {"Anna Kowal", "", "Dąb", "Drzewo.", "", "Buk", "Też drzewo.", ""});
        // Some of the tests write this second file for a merge. The result is ignored because the
        // file is usually not there.
        QFile::remove(path("inne.kvx"));
    }

    void readsAreInTheDatabasesOrder() {
        EntryDatabase m(m_dir.path());
        QSignalSpy changed(&m, &EntryDatabase::changed);
        QVERIFY(m.load().ok());
        QCOMPARE(kindsOf(changed), QList{Kind::Loaded});
        QCOMPARE(m.headwords(), (QStringList{"Dąb", "Buk"}));
        QCOMPARE(m.count(), 2);
        QCOMPARE(m.descriptionOf(QStringLiteral("Buk")), QStringLiteral("Też drzewo."));
        QVERIFY(!m.descriptionOf(QStringLiteral("buk")));
        QCOMPARE(m.authors(), QStringList{"Anna Kowal"});
        QCOMPARE(m.authorsAtLastLoad(), QStringList{"Anna Kowal"});
    }

    void refusalsChangeNothingAndSignalNothing_data() {
        QTest::addColumn<QString>("headword");
        QTest::addColumn<QString>("author");
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("field"); // NotStorable's; -1 for a reason without a field
        QTest::newRow("in use in capitals")
            << "DĄB"
            << "Ola" << reasonNumber<Refusal::HeadwordInUse>() << -1;
        QTest::newRow("pi in the author")
            << "Klon"
            << "Olaπ" << reasonNumber<Refusal::NotStorable>() << int(model::Field::Author);
    }

    void refusalsChangeNothingAndSignalNothing() {
        QFETCH(QString, headword);
        QFETCH(QString, author);
        QFETCH(int, reason);
        QFETCH(int, field);
        EntryDatabase m(m_dir.path());
        QVERIFY(m.load().ok());
        const QByteArray before = bytesOf(path("dane.kvx"));
        QSignalSpy changed(&m, &EntryDatabase::changed);
        const model::Outcome outcome = m.addEntry(headword, QStringLiteral("Opis."), author);
        QVERIFY(!outcome.ok());
        QCOMPARE(int(outcome.refusal->reason.index()), reason);
        const auto* notStorable = outcome.refusal->as<Refusal::NotStorable>();
        QCOMPARE(notStorable ? int(notStorable->field) : -1, field);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(m.count(), 2);
        QCOMPARE(bytesOf(path("dane.kvx")), before);
    }

    void aFailedSaveIsRolledBackToTheDisk_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("add") << "add";
        QTest::newRow("delete") << "delete";
        QTest::newRow("correct") << "correct";
        QTest::newRow("merge") << "merge";
    }

    void aFailedSaveIsRolledBackToTheDisk() {
        QFETCH(QString, operation);
        writeDatabaseFile(path("inne.kvx"), {"Piotr Lis", "", "Klon", "Drzewo.", ""});
        EntryDatabase m(m_dir.path());
        QVERIFY(m.load().ok());
        const QByteArray before = bytesOf(path("dane.kvx"));
        const QList<model::Entry> entries = m.entries();
        const QStringList authors = m.authors();
        m.setFaultForTesting([](store::FileStep step) {
            return step == store::FileStep::WriteDatabase ? ENOSPC : 0;
        });
        QSignalSpy changed(&m, &EntryDatabase::changed);
        const auto first = m.entryAt(1);
        QVERIFY(first);
        const model::Outcome outcome =
            operation == QLatin1String("add")
                ? m.addEntry(QStringLiteral("Klon"), QStringLiteral("Drzewo."),
                             QStringLiteral("Piotr Lis"))
            : operation == QLatin1String("delete") ? m.deleteEntry(QStringLiteral("Dąb"))
            : operation == QLatin1String("correct")
                ? m.correctEntry(*first, QStringLiteral("Klon"), QStringLiteral("Drzewo."),
                                 QStringLiteral("Piotr Lis"))
                : m.mergeFile(QStringLiteral("inne.kvx"));
        QVERIFY(!outcome.ok());
        QVERIFY(outcome.refusal->is<Refusal::SaveFailed>());
        QVERIFY2(model::messageOf(*outcome.refusal)
                     .value_or(QString())
                     .contains(QStringLiteral("brak miejsca na dysku")),
                 qPrintable(model::messageOf(*outcome.refusal).value_or(QString())));
        QCOMPARE(m.entries(), entries);
        QCOMPARE(m.authors(), authors);
        QCOMPARE(bytesOf(path("dane.kvx")), before);
        QCOMPARE(changed.size(), 0);
    }

    // The windows are told that the merge is saved, then that the database was read anew.
    void aMergeIsToldSavedThenReloaded() {
        writeDatabaseFile(path("inne.kvx"),
                          {"Piotr Lis", "", "Klon", "Drzewo.", "", "Dąb", "Inny.", ""});
        EntryDatabase m(m_dir.path());
        QVERIFY(m.load().ok());
        QStringList steps;
        connect(&m, &EntryDatabase::changed, this, [&](const model::DatabaseChange& change) {
            if (change.kind == Kind::Imported) {
                store::EntryStore onDisk(m_dir.path());
                QVERIFY(!storeReport(onDisk.load()));
                steps << QStringLiteral("saved %1").arg(onDisk.tables().entryCount);
            } else if (change.kind == Kind::Loaded) {
                steps << QStringLiteral("reloaded");
            }
        });
        const model::Outcome outcome = m.mergeFile(QStringLiteral("inne.kvx"));
        QVERIFY(outcome.ok());
        QCOMPARE(steps, (QStringList{"saved 3", "reloaded"}));
        QCOMPARE(m.headwords(), (QStringList{"Dąb", "Buk", "Klon"}));
        QCOMPARE(m.descriptionOf(QStringLiteral("Dąb")), QStringLiteral("Drzewo."));
        QCOMPARE(m.authorsAtLastLoad(), (QStringList{"Anna Kowal", "Piotr Lis"}));
    }

    void aNewAuthorIsOfferedOnlyAfterTheNextFullLoad() {
        EntryDatabase m(m_dir.path());
        QVERIFY(m.load().ok());
        QSignalSpy changed(&m, &EntryDatabase::changed);
        QVERIFY(m.addEntry(QStringLiteral("Klon"), QStringLiteral("Drzewo."),
                           QStringLiteral("Piotr Lis"))
                    .ok());
        QCOMPARE(kindsOf(changed), QList{Kind::Added});
        QCOMPARE(changesOf(changed).first().headword, QStringLiteral("Klon"));
        QCOMPARE(changesOf(changed).first().slot, 3);
        QCOMPARE(m.authors(), (QStringList{"Anna Kowal", "Piotr Lis"}));
        QCOMPARE(m.authorsAtLastLoad(), QStringList{"Anna Kowal"});
        QVERIFY(m.load().ok());
        QCOMPARE(m.authorsAtLastLoad(), (QStringList{"Anna Kowal", "Piotr Lis"}));
    }

    // Two copies on one folder: each change is made to what the disk holds, so neither loses
    // what the other saved.
    void twoCopiesLoseNothing_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("headwords");
        QTest::addColumn<QStringList>("authors");
        QTest::newRow("add, add") << "add Klon"
                                  << "add Jesion" << QStringList{"Dąb", "Buk", "Klon", "Jesion"}
                                  << QStringList{"Anna Kowal", "Piotr Lis"};
        QTest::newRow("delete, add") << "delete Dąb"
                                     << "add Jesion" << QStringList{"Buk", "Jesion"}
                                     << QStringList{"Anna Kowal", "Piotr Lis"};
        QTest::newRow("add, import") << "add Klon"
                                     << "import" << QStringList{"Dąb", "Buk", "Klon", "Wiąz"}
                                     << QStringList{"Anna Kowal", "Piotr Lis", "Ewa Sowa"};
        QTest::newRow("import, delete")
            << "import"
            << "delete Buk" << QStringList{"Dąb", "Wiąz"} << QStringList{"Anna Kowal", "Ewa Sowa"};
        // The second copy still shows Dąb when it is told to delete it. It finds the entry gone
        // from the disk, and the delete counts as done, not as a refusal.
        QTest::newRow("the same deleted twice")
            << "delete Dąb"
            << "delete Dąb" << QStringList{"Buk"} << QStringList{"Anna Kowal"};
    }

    void twoCopiesLoseNothing() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QStringList, headwords);
        QFETCH(QStringList, authors);
        writeDatabaseFile(path("inne.kvx"), {"Ewa Sowa", "", "Wiąz", "Drzewo.", ""});
        EntryDatabase a(m_dir.path());
        EntryDatabase b(m_dir.path());
        QVERIFY(a.load().ok());
        QVERIFY(b.load().ok());
        const auto run = [](EntryDatabase& m, const QString& what) {
            const QString name = what.section(QLatin1Char(' '), 1);
            if (what.startsWith(QLatin1String("add"))) {
                return m.addEntry(name, QStringLiteral("Drzewo."), QStringLiteral("Piotr Lis"));
            }
            if (what.startsWith(QLatin1String("delete"))) {
                return m.deleteEntry(name);
            }
            return m.mergeFile(QStringLiteral("inne.kvx"));
        };
        QVERIFY(run(a, first).ok());
        QSignalSpy changed(&b, &EntryDatabase::changed);
        QVERIFY(b.diskChanged());
        QVERIFY(run(b, second).ok());
        // The second copy saw the first one's change.
        QCOMPARE(kindsOf(changed).count(Kind::Refreshed), 1);
        QCOMPARE(b.headwords(), headwords);
        QCOMPARE(b.authors(), authors);
        EntryDatabase onDisk(m_dir.path());
        QVERIFY(onDisk.load().ok());
        QCOMPARE(onDisk.headwords(), headwords);
        QCOMPARE(onDisk.authors(), authors);
        // And the first copy follows when it looks again.
        QVERIFY(a.refresh().ok());
        QCOMPARE(a.headwords(), headwords);
    }

    // The signals come once the lock is let go: a window that takes its time over one (a
    // message box left open) keeps no other copy out. The slot here waits for another copy's
    // save, longer than a change waits for the lock should that save not come.
    void aSlowSlotKeepsNoOtherCopyOut_data() {
        // The signal column must match one of the names given to on() in the test below. With
        // another name no slot would act, and the check that slowSlots is 1 would fail.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QStringList>("headwords"); // on the disk after both
        QTest::newRow("add") << "add"
                             << "entryAdded" << QStringList{"Dąb", "Buk", "Klon", "Jesion"};
        // The order of the headwords carries the proof: Klon stands before Jesion, so the first
        // copy had already saved its own entry when it signalled refreshed and the slot let the
        // other copy save. Grab comes from the change made before either.
        QTest::newRow("add after another copy's change")
            << "add"
            << "refreshed" << QStringList{"Dąb", "Buk", "Grab", "Klon", "Jesion"};
        QTest::newRow("delete") << "delete"
                                << "entryRemoved" << QStringList{"Buk", "Jesion"};
        QTest::newRow("merge, saved")
            << "merge"
            << "mergeSaved" << QStringList{"Dąb", "Buk", "Klon", "Jesion"};
        QTest::newRow("merge, read anew")
            << "merge"
            << "reloaded" << QStringList{"Dąb", "Buk", "Klon", "Jesion"};
        QTest::newRow("load") << "load"
                              << "reloaded" << QStringList{"Dąb", "Buk", "Jesion"};
        QTest::newRow("refresh") << "refresh"
                                 << "refreshed" << QStringList{"Dąb", "Buk", "Grab", "Jesion"};
    }

    void aSlowSlotKeepsNoOtherCopyOut() {
        QFETCH(QString, operation);
        QFETCH(QString, signal);
        QFETCH(QStringList, headwords);
        constexpr std::chrono::milliseconds SlotWaits{5000};
        static_assert(SlotWaits.count() > store::DatabaseLock::WaitMs);
        writeDatabaseFile(path("inne.kvx"), {"Piotr Lis", "", "Klon", "Drzewo.", ""});
        EntryDatabase a(m_dir.path());
        QVERIFY(a.load().ok());
        if (signal == QLatin1String("refreshed")) {
            EntryDatabase other(m_dir.path());
            QVERIFY(other
                        .addEntry(QStringLiteral("Grab"), QStringLiteral("Drzewo."),
                                  QStringLiteral("Ola"))
                        .ok());
        }

        int slowSlots = 0;
        std::optional<model::Outcome> second; // the other copy's save, once over
        const auto slowSlot = [&] {
            ++slowSlots;
            auto saving = std::async(std::launch::async, [this] {
                EntryDatabase b(m_dir.path());
                return b.addEntry(QStringLiteral("Jesion"), QStringLiteral("Drzewo."),
                                  QStringLiteral("Ewa Sowa"));
            });
            if (saving.wait_for(SlotWaits) == std::future_status::ready) {
                second = saving.get();
            }
        };
        const auto on = [&](const char* name) {
            return [&, name] {
                if (signal == QLatin1String(name) && slowSlots == 0) {
                    slowSlot();
                }
            };
        };
        const QHash<Kind, const char*> names{{Kind::Added, "entryAdded"},
                                             {Kind::Deleted, "entryRemoved"},
                                             {Kind::Imported, "mergeSaved"},
                                             {Kind::Loaded, "reloaded"},
                                             {Kind::Refreshed, "refreshed"}};
        connect(&a, &EntryDatabase::changed, this, [&](const model::DatabaseChange& change) {
            if (const char* name = names.value(change.kind)) {
                on(name)();
            }
        });

        const model::Outcome first =
            operation == QLatin1String("add")
                ? a.addEntry(QStringLiteral("Klon"), QStringLiteral("Drzewo."),
                             QStringLiteral("Piotr Lis"))
            : operation == QLatin1String("delete") ? a.deleteEntry(QStringLiteral("Dąb"))
            : operation == QLatin1String("merge")  ? a.mergeFile(QStringLiteral("inne.kvx"))
            : operation == QLatin1String("load")   ? a.load()
                                                   : a.refresh();
        QVERIFY2(first.ok(), first.refusal
                                 ? qPrintable(model::messageOf(*first.refusal).value_or(QString()))
                                 : "");
        QCOMPARE(slowSlots, 1);
        QVERIFY2(second, "the other copy's save was not over while the slot waited");
        QVERIFY2(second->ok(),
                 second->refusal
                     ? qPrintable(model::messageOf(*second->refusal).value_or(QString()))
                     : "");
        EntryDatabase onDisk(m_dir.path());
        QVERIFY(onDisk.load().ok());
        QCOMPARE(onDisk.headwords(), headwords);
    }

    void aHeadwordTheOtherCopyAddedIsInUse() {
        EntryDatabase a(m_dir.path());
        EntryDatabase b(m_dir.path());
        QVERIFY(a.load().ok());
        QVERIFY(b.load().ok());
        QVERIFY(a.addEntry(QStringLiteral("Klon"), QStringLiteral("Drzewo."), QStringLiteral("Ola"))
                    .ok());
        const model::Outcome outcome =
            b.addEntry(QStringLiteral("KLON"), QStringLiteral("Inny."), QStringLiteral("Ola"));
        QVERIFY(!outcome.ok());
        QVERIFY(outcome.refusal->is<Refusal::HeadwordInUse>());
        QVERIFY(b.contains(QStringLiteral("Klon")));
    }

#ifndef Q_OS_WIN
    // Another program writes the database in place the moment this copy's save has renamed
    // it into place, as close to the rename as it can (it is woken by the rename itself), so
    // that the file's size stays and its times may be those of the save: the next change
    // still brings the outside write in and never undoes it.
    void anOutsideWriteJustAfterASaveIsSeen() {
        EntryDatabase m(m_dir.path());
        QVERIFY(m.load().ok());
        const int watch = ::inotify_init1(IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(m_dir.path()).constData(),
                                    IN_MOVED_TO) >= 0);
        constexpr int Writes = 49;
        std::atomic<int> written{0};
        std::atomic<bool> failed{false};
        // "Drzewo." becomes "Drzewa." and back: the same length, so the same size. Round i
        // answers the save of K<i> only: a rename of another save is passed by.
        enum class Flip { NotYet, Done, Failed };
        std::atomic<bool> wroteDrzewa{false}; // what the last write left
        const auto flip = [&](int i) {
            const QByteArray o = "\r\nDrzewo.\r\n";
            const QByteArray a = "\r\nDrzewa.\r\n";
            QFile file(path("dane.kvx"));
            if (!file.open(QIODevice::ReadWrite)) {
                return Flip::Failed;
            }
            QByteArray plain = store::unscrambleFile(file.readAll(), store::ProgramShiftAmounts);
            if (!plain.contains("\r\nK" + QByteArray::number(i) + "\r\n")) {
                return Flip::NotYet;
            }
            const bool toDrzewa = plain.contains(o);
            plain.replace(toDrzewa ? o : a, toDrzewa ? a : o);
            wroteDrzewa = toDrzewa;
            const bool wrote =
                file.seek(0) &&
                file.write(store::scrambleFile(plain, store::ProgramShiftAmounts)) == plain.size();
            return wrote ? Flip::Done : Flip::Failed;
        };
        std::thread writer([&] {
            char events[4096];
            for (int i = 0; i < Writes;) {
                const ssize_t got = ::read(watch, events, sizeof events);
                if (got <= 0) {
                    failed = true;
                    return;
                }
                for (ssize_t at = 0; at < got && i < Writes;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                    at += ssize_t(sizeof(inotify_event) + event->len);
                    if (event->len == 0 || std::strcmp(event->name, "dane.kvx") != 0) {
                        continue;
                    }
                    const Flip done = flip(i);
                    if (done == Flip::Failed) {
                        failed = true;
                        return;
                    }
                    if (done == Flip::Done) {
                        written = ++i;
                    }
                }
            }
        });
        int undone = 0;
        for (int i = 0; i < Writes && !failed; ++i) {
            QVERIFY(m.addEntry(QStringLiteral("K%1").arg(i), QStringLiteral("Opis."),
                               QStringLiteral("Ola"))
                        .ok());
            QVERIFY(QTest::qWaitFor([&] { return written.load() > i || failed; }, 5000));
            QVERIFY(m.addEntry(QStringLiteral("L%1").arg(i), QStringLiteral("Opis."),
                               QStringLiteral("Ola"))
                        .ok());
            EntryDatabase onDisk(m_dir.path());
            QVERIFY(onDisk.load().ok());
            if (onDisk.descriptionOf(QStringLiteral("Dąb")) !=
                (wroteDrzewa ? QStringLiteral("Drzewa.") : QStringLiteral("Drzewo."))) {
                ++undone;
            }
            QVERIFY(onDisk.contains(QStringLiteral("L%1").arg(i)));
        }
        ::close(watch); // wakes the writer should it still wait
        writer.join();
        QVERIFY(!failed);
        std::printf("outside writes %d, undone %d\n", Writes, undone);
        std::fflush(stdout);
        QCOMPARE(undone, 0);
    }
#endif

    // Another program put something in the database's place that is not a database: it is
    // never overwritten, and the change is refused with the reason.
    void aFileThatCannotBeReadIsNotOverwritten() {
        EntryDatabase m(m_dir.path());
        QVERIFY(m.load().ok());
        QFile file(path("dane.kvx"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(store::scrambleFile("Ann\r\n\r\nUrwane\r\n", store::ProgramShiftAmounts));
        file.close();
        const QByteArray garbage = bytesOf(path("dane.kvx"));
        for (int attempt = 0; attempt < 2; ++attempt) {
            const model::Outcome outcome = m.addEntry(
                QStringLiteral("Klon"), QStringLiteral("Drzewo."), QStringLiteral("Ola"));
            QVERIFY(!outcome.ok());
            QVERIFY(outcome.refusal->is<Refusal::LoadFailed>());
            QVERIFY2(model::messageOf(*outcome.refusal)
                         .value_or(QString())
                         .contains(QStringLiteral("uszkodzony")),
                     qPrintable(model::messageOf(*outcome.refusal).value_or(QString())));
            QCOMPARE(bytesOf(path("dane.kvx")), garbage);
        }
        QCOMPARE(m.headwords(), (QStringList{"Dąb", "Buk"})); // what was last read stays shown
    }

    // On a network client through which no lock made here can be shown to reach the other
    // computers, the first operation says so once, naming the folder and the client; the
    // changes go on, with every check before a save.
    void anUnsharedFolderIsToldOnce() {
        store::setFileSystemForTesting(
            [](const QString&) { return store::fileSystemOfMount("fuse.rclone", "rw"); });
        const auto reset = qScopeGuard([] { store::setFileSystemForTesting({}); });
        EntryDatabase m(m_dir.path());
        const model::Outcome loaded = m.load();
        QVERIFY(loaded.ok());
        QVERIFY(loaded.notice);
        QCOMPARE(loaded.notice->cause, store::StoreError::Cause::NoSharedLock);
        const QString told = model::messageOf(*loaded.notice);
        QVERIFY2(told.contains(QStringLiteral("„%1” na dysku sieciowym (fuse.rclone)")
                                   .arg(QDir::toNativeSeparators(
                                       QFileInfo(m_dir.path()).absoluteFilePath()))),
                 qPrintable(told));
        const model::Outcome added =
            m.addEntry(QStringLiteral("Klon"), QStringLiteral("Drzewo."), QStringLiteral("Ola"));
        QVERIFY(added.ok());
        QVERIFY(!added.notice);
        QVERIFY(m.contains(QStringLiteral("Klon")));
    }

    void aBusyDatabaseIsLookedAtAgainLater() {
        EntryDatabase m(m_dir.path());
        QVERIFY(m.load().ok());
        writeDatabaseFile(path("dane.kvx"), {"Nowe", "Hasło.", ""});
        auto other = std::make_unique<store::DatabaseLock>(m_dir.path()); // another copy's
        QCOMPARE(lockTaken(other->acquire(0)), LockTaken::Held);
        const model::Outcome busy = m.refresh();
        QVERIFY(!busy.ok());
        QVERIFY(busy.refusal->is<Refusal::Busy>());
        QCOMPARE(m.headwords(), (QStringList{"Dąb", "Buk"}));
        other.reset();
        QVERIFY(m.refresh().ok());
        QCOMPARE(m.headwords(), QStringList{"Nowe"});
    }

#ifndef Q_OS_WIN
    // The lock of a copy that is killed goes with it: the next change takes it at once, and
    // nothing is left behind in the folder. The other copy here is util-linux's flock, holding
    // the same system lock on the folder.
    void theLockOfAKilledCopyIsTakenAtOnce() {
        EntryDatabase m(m_dir.path());
        QVERIFY(m.load().ok());
        QProcess other;
        other.start(QStringLiteral("flock"),
                    {QStringLiteral("--close"), m_dir.path(), QStringLiteral("sh"),
                     QStringLiteral("-c"),
                     QStringLiteral("echo held; exec sleep 3 >/dev/null 2>&1")});
        QVERIFY2(other.waitForReadyRead(5000), qPrintable(other.errorString()));
        QCOMPARE(other.readAllStandardOutput(), QByteArray("held\n"));
        QCOMPARE(lockTaken(store::DatabaseLock(m_dir.path()).acquire(0)), LockTaken::Busy);

        other.kill();
        QVERIFY(other.waitForFinished(5000));
        QElapsedTimer took;
        took.start();
        const model::Outcome added =
            m.addEntry(QStringLiteral("Klon"), QStringLiteral("Drzewo."), QStringLiteral("Ola"));
        QVERIFY2(added.ok(), added.refusal
                                 ? qPrintable(model::messageOf(*added.refusal).value_or(QString()))
                                 : "");
        QVERIFY2(took.elapsed() < 1000, qPrintable(QString::number(took.elapsed())));
        QVERIFY(m.headwords().contains(QStringLiteral("Klon")));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{"dane.kvx"});
    }
#endif
};

// Runs with a QCoreApplication and no windows, which is enough for the signals, the process and
// the timed waits used above.
QTEST_GUILESS_MAIN(TestEntryDatabase)
#include "tst_entrydatabase.moc"
