// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// The real synthesizer and soundfont, rendering into memory instead of a sound device.
#include "ShortPiece.h"
#include "music/FluidMidiPlayer.h"
#include "music/SoundFontSubset.h"
#include "support/StandardError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fluidsynth.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using music::FluidMidiPlayer;
using music::MidiCommand;

namespace {

const QString Piece = QStringLiteral(PROBE_MID);
// A slow string ensemble: its notes take about a second to fade.
constexpr int StringsProgram = 49;

struct Level {
    double rms = 0;
    double peak = 0;
};

Level levelOf(const QVector<float>& samples) {
    Level level;
    for (const float s : samples) {
        level.rms += double(s) * double(s);
        level.peak = std::max(level.peak, double(std::fabs(s)));
    }
    level.rms = samples.isEmpty() ? 0 : std::sqrt(level.rms / double(samples.size()));
    return level;
}

int frames(double seconds) {
    return int(seconds * FluidMidiPlayer::SampleRate);
}

// A sound server that takes connections and never answers, as a hung one does. Clients that
// reach it wait for their own time-out, which for PulseAudio is half a minute.
class SilentSoundServer {
public:
    explicit SilentSoundServer(const QString& path)
        : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (m_fd < 0 || size_t(name.size()) >= sizeof(address.sun_path)) {
            return;
        }
        std::copy(name.begin(), name.end(), address.sun_path);
        m_listening = ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                      ::listen(m_fd, 16) == 0;
    }
    ~SilentSoundServer() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    SilentSoundServer(const SilentSoundServer&) = delete;
    SilentSoundServer& operator=(const SilentSoundServer&) = delete;

    bool listening() const { return m_listening; }

    // True once a client has connected (the connection waits, never accepted).
    bool waitForClient(int milliseconds) const {
        pollfd entry{m_fd, POLLIN, 0};
        return ::poll(&entry, 1, milliseconds) == 1;
    }

private:
    int m_fd;
    bool m_listening = false;
};

// In the child, the end of the process takes its time, as a program's does while its libraries
// take their memory apart: this object, made before the player's own, goes after them.
struct SlowEnd {
    bool slow = false;
    ~SlowEnd() {
        if (slow) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
} slowEnd;

enum class AbandonedPlayer { Abandoned, NoServer, NeverTried };

// A player is made against a sound server that never answers and destroyed while its
// connection attempt still waits. The server goes when this returns, which lets the attempt
// fail. The clock is started as the player is destroyed.
AbandonedPlayer abandonPlayer(const QString& folder, QElapsedTimer* clock) {
    const QString socket = QDir(folder).filePath(QStringLiteral("pulse"));
    const SilentSoundServer server(socket);
    if (!server.listening()) {
        return AbandonedPlayer::NoServer;
    }
    const QByteArray saved = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(socket));
    auto player = std::make_unique<FluidMidiPlayer>(FluidMidiPlayer::Output::Device);
    player->setFileName(Piece);
    player->setCommand(MidiCommand::Open);
    player->setCommand(MidiCommand::Play);
    const bool reached = server.waitForClient(10000);
    if (saved.isNull()) {
        qunsetenv("PULSE_SERVER");
    } else {
        qputenv("PULSE_SERVER", saved);
    }
    clock->start();
    player.reset();
    return reached ? AbandonedPlayer::Abandoned : AbandonedPlayer::NeverTried;
}

} // namespace

class TestFluidMidiPlayer : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FluidMidiPlayer> playing() {
        auto player = std::make_unique<FluidMidiPlayer>(FluidMidiPlayer::Output::Memory);
        player->setFileName(Piece);
        player->setCommand(MidiCommand::Open);
        player->setCommand(MidiCommand::Play);
        return player;
    }

private slots:
    void initTestCase() {
        QVERIFY2(!FluidMidiPlayer::findSoundFont().isEmpty(), "scripts/setup installs a soundfont");
        QVERIFY(QFile::exists(Piece));
    }

    // The system's sound font is asked for before any other: the one FluidSynth names, then
    // Debian's default-GM.sf2 alternative, which the sound font scripts/setup installs joins.
    void theSystemsSoundFontComesFirst() {
        const QString system = FluidMidiPlayer::systemSoundFont();
        QVERIFY2(system.startsWith(u'/'), qPrintable(system));
        const QString debianDefault = QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2");
        const QStringList candidates = FluidMidiPlayer::soundFontCandidates();
        QCOMPARE(candidates.constFirst(), system);
        QCOMPARE(candidates.indexOf(debianDefault), system == debianDefault ? 0 : 1);
        QVERIFY(QFileInfo(debianDefault).isFile());
        QCOMPARE(FluidMidiPlayer::findSoundFont(),
                 QFileInfo(system).isFile() ? system : debianDefault);
    }

    void thePieceSoundsAndDoesNotClip() {
        auto player = playing();
        QVERIFY(player->waitUntilReady());
        const Level level = levelOf(player->render(frames(4)));
        QVERIFY(player->length() > 0);
        QVERIFY2(level.rms > 0.01, qPrintable(QString::number(level.rms)));
        QVERIFY2(level.peak < 0.99, qPrintable(QString::number(level.peak)));
        QVERIFY(player->position() > 0);
    }

    void pauseKeepsThePlaceAndPlayGoesOnFromIt() {
        auto player = playing();
        player->render(frames(3));
        const qint32 before = player->position();
        QVERIFY(before > 0);

        player->setCommand(MidiCommand::Pause);
        player->render(frames(1)); // the last notes die away
        const Level paused = levelOf(player->render(frames(1)));
        QVERIFY2(paused.rms < 0.001, qPrintable(QString::number(paused.rms)));
        QCOMPARE(player->position(), before);

        player->setCommand(MidiCommand::Play);
        const Level resumed = levelOf(player->render(frames(2)));
        QVERIFY(resumed.rms > 0.005);
        QVERIFY(player->position() > before); // on from the place, not from the beginning
    }

    void atTheEndItTellsAndStartsAgainFromTheBeginning() {
        auto player = playing();
        // The piece is about a minute long; render in steps until it says it is over.
        int seconds = 0;
        while (player->position() != player->length() && seconds < 120) {
            player->render(frames(1));
            ++seconds;
        }
        QVERIFY2(seconds > 30 && seconds < 120, qPrintable(QString::number(seconds)));
        QCOMPARE(player->position(), player->length());
        const Level ended = levelOf(player->render(frames(1)));
        QVERIFY(ended.rms < 0.001);

        player->setCommand(MidiCommand::Rewind);
        player->setCommand(MidiCommand::Play);
        QVERIFY(player->position() != player->length()); // not over any more
        const Level again = levelOf(player->render(frames(3)));
        QVERIFY(again.rms > 0.005);
        QVERIFY(player->position() > 0);
        QVERIFY(player->position() < player->length() / 4);
    }

    // The piece is over at its last event, though its last note may still be dying away, and
    // stays over until it is started again.
    void theEndIsTheLastEventNotTheLastVoice_data() {
        QTest::addColumn<int>("noteOff");
        QTest::addColumn<int>("end");
        // The strings' release rings on for about a second after the end.
        QTest::newRow("a note to the end")
            << shortpiece::TicksPerSecond << shortpiece::TicksPerSecond;
        QTest::newRow("a rest after the note")
            << shortpiece::TicksPerSecond / 2 << 3 * shortpiece::TicksPerSecond / 2;
    }

    void theEndIsTheLastEventNotTheLastVoice() {
        QFETCH(int, noteOff);
        QFETCH(int, end);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("krotki.mid"));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(shortpiece::shortPiece(noteOff, end, StringsProgram));
        }
        FluidMidiPlayer player(FluidMidiPlayer::Output::Memory);
        player.setFileName(file);
        player.setCommand(MidiCommand::Open);
        player.setCommand(MidiCommand::Play);
        QVERIFY(player.waitUntilReady());

        const int step = frames(0.02);
        qint64 rendered = 0;
        double loudest = 0;
        while (player.position() != player.length() && rendered < frames(10)) {
            loudest = std::max(loudest, levelOf(player.render(step)).rms);
            rendered += step;
        }
        QVERIFY(loudest > 0.01);
        const double endsAt = double(rendered) / FluidMidiPlayer::SampleRate;
        const double lastEvent = double(end) / shortpiece::TicksPerSecond;
        qInfo("last event at %.3f s, reported over at %.3f s", lastEvent, endsAt);
        QVERIFY2(endsAt >= lastEvent && endsAt <= lastEvent + 0.05,
                 qPrintable(QString::number(endsAt)));

        // Over until it is rewound, while the release fades and after it.
        for (int second = 0; second < 3; ++second) {
            player.render(frames(1));
            QCOMPARE(player.position(), player.length());
        }
    }

    void thePiecePlaysFourPresets() {
        QFile midi(Piece);
        QVERIFY(midi.open(QIODevice::ReadOnly));
        const auto presets = music::soundfont::presetsPlayedBy(midi.readAll());
        QVERIFY(presets);
        QList<std::pair<int, int>> found;
        for (const auto& preset : *presets) {
            found.append({preset.bank, preset.program});
        }
        std::sort(found.begin(), found.end());
        QCOMPARE(found, (QList<std::pair<int, int>>{{0, 4}, {0, 24}, {0, 32}, {0, 49}}));
        // The font's own preset data is 205 kB; the piece's presets and instruments are a few.
        const auto subset = music::soundfont::subsetOf(FluidMidiPlayer::findSoundFont(), *presets);
        QVERIFY(subset);
        QVERIFY2(subset->presetData.size() < 40000,
                 qPrintable(QString::number(subset->presetData.size())));
        QVERIFY(!music::soundfont::presetsPlayedBy("not a MIDI file"));
        QVERIFY(!music::soundfont::subsetOf(QStringLiteral(__FILE__), *presets));
        // No preset of the font is asked for: nothing to cut down to.
        QVERIFY(!music::soundfont::subsetOf(FluidMidiPlayer::findSoundFont(), {{7, 7}}));
    }

    // The player reads only the presets the piece plays, and sounds exactly as FluidSynth
    // does with the whole soundfont and the same settings.
    void theCutSoundFontSoundsLikeTheWholeOne() {
        auto player = playing();
        QVERIFY(player->waitUntilReady());

        fluid_settings_t* settings = new_fluid_settings();
        fluid_settings_setnum(settings, "synth.sample-rate", FluidMidiPlayer::SampleRate);
        fluid_settings_setnum(settings, "synth.gain", 0.5);
        fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
        fluid_settings_setint(settings, "synth.polyphony", FluidMidiPlayer::Polyphony);
        fluid_settings_setstr(settings, "player.timing-source", "sample");
        fluid_synth_t* synth = new_fluid_synth(settings);
        QVERIFY(fluid_synth_sfload(synth,
                                   QFile::encodeName(FluidMidiPlayer::findSoundFont()).constData(),
                                   1) != FLUID_FAILED);
        fluid_player_t* whole = new_fluid_player(synth);
        fluid_player_add(whole, QFile::encodeName(Piece).constData());
        fluid_player_play(whole);

        double largest = 0;
        double level = 0;
        for (int second = 0; second < 8; ++second) {
            const QVector<float> cut = player->render(frames(1));
            QVector<float> reference(cut.size());
            fluid_synth_write_float(synth, frames(1), reference.data(), 0, 2, reference.data(), 1,
                                    2);
            for (qsizetype i = 0; i < cut.size(); ++i) {
                largest = std::max(largest, double(std::fabs(cut[i] - reference[i])));
            }
            level = std::max(level, levelOf(cut).rms);
        }
        delete_fluid_player(whole);
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        QVERIFY(level > 0.01);
        QVERIFY2(largest == 0, qPrintable(QString::number(largest)));
    }

    void withoutFileOrSoundFontItIsSilentAndQuiet_data() {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QString>("soundFont");
        QTest::newRow("no file") << QStringLiteral("/nonexistent/probe.mid")
                                 << FluidMidiPlayer::findSoundFont();
        QTest::newRow("no soundfont") << Piece << QStringLiteral("/nonexistent/none.sf2");
        QTest::newRow("not a MIDI file")
            << QStringLiteral(__FILE__) << FluidMidiPlayer::findSoundFont();
    }

    void withoutFileOrSoundFontItIsSilentAndQuiet() {
        QFETCH(QString, piece);
        QFETCH(QString, soundFont);
        Level level;
        qint32 position = -2;
        qint32 length = -2;
        const QByteArray printed = standardErrorOf([&] {
            FluidMidiPlayer player(FluidMidiPlayer::Output::Memory, soundFont);
            player.setFileName(piece);
            for (const MidiCommand command :
                 {MidiCommand::Open, MidiCommand::Play, MidiCommand::Pause, MidiCommand::Play,
                  MidiCommand::Rewind, MidiCommand::Play}) {
                player.setCommand(command);
            }
            level = levelOf(player.render(frames(1)));
            position = player.position();
            length = player.length();
        });
        QCOMPARE(printed, QByteArray());
        QVERIFY2(level.peak < 1e-4, qPrintable(QString::number(level.peak)));
        QVERIFY(position != length); // nothing to start again, so the tick does nothing
    }

    void withoutSoundDeviceNothingIsPrinted() {
        // On a machine with sound this opens the device; the missing piece keeps it quiet.
        const QByteArray printed = standardErrorOf([] {
            FluidMidiPlayer player(FluidMidiPlayer::Output::Device);
            player.setFileName(QStringLiteral("/nonexistent/probe.mid"));
            player.setCommand(MidiCommand::Open);
            player.setCommand(MidiCommand::Play);
            player.waitUntilReady();
            player.setCommand(MidiCommand::Pause);
        });
        QCOMPARE(printed, QByteArray());
    }

    void aSoundServerThatDoesNotAnswerDoesNotHoldTheEnd() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QElapsedTimer clock;
        const AbandonedPlayer outcome = abandonPlayer(dir.path(), &clock);
        QVERIFY2(outcome != AbandonedPlayer::NoServer, "no socket for the sound server");
        QVERIFY2(outcome != AbandonedPlayer::NeverTried, "the player never tried the sound server");
        const qint64 elapsed = clock.elapsed();
        qInfo("the player was gone %lld ms after it was destroyed", elapsed);
        QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
    }

    // The sound server lets go of the connection only as the process ends, while the
    // libraries' own memory is being taken apart: the end stays clean all the same.
    void aSoundCallThatReturnsAsTheProcessEndsLeavesItClean() {
        for (int run = 0; run < 8; ++run) {
            QTemporaryDir dir;
            QVERIFY(dir.isValid());
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("KORVALEN_ABANDON_PLAYER_IN"), dir.path());
            child.setProcessEnvironment(environment);
            child.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(child.waitForStarted());
            QVERIFY2(child.waitForFinished(20000), "the process did not end");
            const QByteArray printed = child.readAllStandardError();
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     qPrintable(QStringLiteral("run %1: status %2, code %3: %4")
                                    .arg(run)
                                    .arg(int(child.exitStatus()))
                                    .arg(child.exitCode())
                                    .arg(QString::fromLocal8Bit(printed))));
        }
    }
};

int main(int argc, char** argv) {
    // As a child of the test above: abandon a player, then end at once.
    const QByteArray folder = qgetenv("KORVALEN_ABANDON_PLAYER_IN");
    if (!folder.isEmpty()) {
        slowEnd.slow = true;
        QElapsedTimer clock;
        return abandonPlayer(QString::fromLocal8Bit(folder), &clock) == AbandonedPlayer::Abandoned
                   ? 0
                   : 3;
    }
    QCoreApplication app(argc, argv);
    TestFluidMidiPlayer test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_fluidmidiplayer.moc"
