// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// The player that keeps its commands until its engine is made, and the music module that
// makes the engine.
#include "music/DeferredMidiPlayer.h"
#include "support/RecordingMidiPlayer.h"
#include "support/StandardError.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <condition_variable>
#include <mutex>

using music::DeferredMidiPlayer;
using music::MidiCommand;

namespace {

// An engine whose making waits until the test lets it go on.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;

    void release() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    void pass() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return open; });
    }
};

} // namespace

class TestDeferredMidiPlayer : public QObject {
    Q_OBJECT

private slots:
    void commandsWaitForTheEngineAndArriveInTheirOrder() {
        DeferredMidiPlayer player;
        player.setFileName(QStringLiteral("/music/probe.mid"));
        player.setCommand(MidiCommand::Open);
        player.setCommand(MidiCommand::Play);
        // Nothing read yet: not at an end, so the main window's tick starts nothing over.
        QCOMPARE(player.position(), 0);
        QCOMPARE(player.length(), -1);

        Gate gate;
        RecordingMidiPlayer* engine = nullptr;
        player.makeEngine([&]() -> std::unique_ptr<music::MidiPlayer> {
            gate.pass();
            auto made = std::make_unique<RecordingMidiPlayer>();
            engine = made.get();
            return made;
        });
        // Commands given while the engine is being made are kept too.
        player.setCommand(MidiCommand::Pause);
        QCOMPARE(player.length(), -1);
        gate.release();
        QVERIFY(player.waitForEngine());

        QCOMPARE(engine->fileName, QStringLiteral("/music/probe.mid"));
        QCOMPARE(engine->commands,
                 (QList<MidiCommand>{MidiCommand::Open, MidiCommand::Play, MidiCommand::Pause}));
        // From now on everything goes straight through.
        player.setCommand(MidiCommand::Play);
        QCOMPARE(engine->commands.last(), MidiCommand::Play);
        engine->currentPosition = 250;
        engine->pieceLength = 900;
        QCOMPARE(player.position(), 250);
        QCOMPARE(player.length(), 900);
    }

    void onlyTheFirstMakingCounts() {
        DeferredMidiPlayer player;
        int made = 0;
        const auto maker = [&made]() -> std::unique_ptr<music::MidiPlayer> {
            ++made;
            return std::make_unique<RecordingMidiPlayer>();
        };
        player.makeEngine(maker);
        QVERIFY(player.waitForEngine());
        player.makeEngine(maker);
        QVERIFY(player.waitForEngine());
        QCOMPARE(made, 1);
    }

    void withoutAnEngineItStaysSilent() {
        DeferredMidiPlayer player;
        player.setFileName(QStringLiteral("/music/probe.mid"));
        player.setCommand(MidiCommand::Open);
        player.makeEngine([] { return std::unique_ptr<music::MidiPlayer>(); });
        QVERIFY(!player.waitForEngine());
        player.setCommand(MidiCommand::Play);
        // Like a player without a file: its place is its length, and starting over does
        // nothing.
        QCOMPARE(player.position(), player.length());
    }

    void theModuleBesideTheProgramMakesAPlayer() {
        const QString module = QStringLiteral(FLUID_MODULE);
        QVERIFY(module.endsWith(music::musicModuleFileName()));
        std::unique_ptr<music::MidiPlayer> player;
        const QByteArray printed = standardErrorOf([&] {
            player = music::loadMusicModule(module);
            QVERIFY(player);
            // No piece and, here, no sound device: silent and quiet.
            player->setFileName(QStringLiteral("/nonexistent/probe.mid"));
            player->setCommand(MidiCommand::Open);
            player->setCommand(MidiCommand::Play);
            player->setCommand(MidiCommand::Pause);
            player.reset();
        });
        QCOMPARE(printed, QByteArray());
    }

    void aMissingOrForeignModuleMakesNoPlayer_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << QStringLiteral("/nonexistent/korvalen_fluid.so");
        QTest::newRow("not a library") << QStringLiteral(__FILE__);
        QTest::newRow("a library, not the module") << QStringLiteral(FOREIGN_LIBRARY);
    }

    void aMissingOrForeignModuleMakesNoPlayer() {
        QFETCH(QString, path);
        std::unique_ptr<music::MidiPlayer> player;
        const QByteArray printed = standardErrorOf([&] { player = music::loadMusicModule(path); });
        QVERIFY(!player);
        QCOMPARE(printed, QByteArray());
    }

    // The program plays no music then, and says nothing; why is a line in the debug category
    // korvalen.music, with the file and the system's reason.
    void aModuleThatDoesNotLoadLeavesATrace() {
        QLoggingCategory::setFilterRules(QStringLiteral("korvalen.music.debug=true"));
        const auto rules = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^cannot load the music module "
                                                               "/nonexistent/korvalen_fluid\\.so: "
                                                               ".+; errno [0-9]+ ")));
        QVERIFY(!music::loadMusicModule(QStringLiteral("/nonexistent/korvalen_fluid.so")));
    }
};

QTEST_APPLESS_MAIN(TestDeferredMidiPlayer)
#include "tst_deferredmidiplayer.moc"
