// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// The player on a real sound device: a PulseAudio server of the test's own, which
// with-sound-server.sh starts and names in PULSE_SERVER. The server is asked what streams it
// has, as the desktop's sound settings would show them.
#include "music/FluidMidiPlayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

using music::FluidMidiPlayer;
using music::MidiCommand;

namespace {

const QString Piece = QStringLiteral(PROBE_MID);
// Opening, corking and closing the stream each wait for the sound server.
constexpr int DeviceWait = 5000;

// The sound server's playback streams, one "Corked: yes" or "Corked: no" each.
QStringList streams() {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished(10000) || pactl.exitCode() != 0) {
        return {QStringLiteral("pactl failed: ") +
                QString::fromLocal8Bit(pactl.readAllStandardError())};
    }
    QStringList corked;
    for (const QByteArray& line : pactl.readAllStandardOutput().split('\n')) {
        if (line.trimmed().startsWith("Corked:")) {
            corked.append(QString::fromLatin1(line.trimmed()));
        }
    }
    return corked;
}

const QStringList OneStreamPlaying{QStringLiteral("Corked: no")};
const QStringList OneStreamCorked{QStringLiteral("Corked: yes")};

} // namespace

class TestFluidDevice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"),
                 "run through with-sound-server.sh, which starts the sound server");
        QCOMPARE(streams(), QStringList());
    }

    void pauseCorksTheStreamAndPlayGoesOnFromThePlace() {
        FluidMidiPlayer player(FluidMidiPlayer::Output::Device);
        player.setFileName(Piece);
        player.setCommand(MidiCommand::Open);
        player.setCommand(MidiCommand::Play);
        QVERIFY2(player.waitUntilReady(), "no sound device on the test's sound server");
        QTRY_VERIFY_WITH_TIMEOUT(player.streaming(), DeviceWait);
        QTRY_COMPARE_WITH_TIMEOUT(streams(), OneStreamPlaying, DeviceWait);
        QTRY_VERIFY_WITH_TIMEOUT(player.position() > 0, DeviceWait);

        player.setCommand(MidiCommand::Pause);
        QTRY_VERIFY_WITH_TIMEOUT(!player.streaming(), DeviceWait);
        QTRY_COMPARE_WITH_TIMEOUT(streams(), OneStreamCorked, DeviceWait);
        const qint32 paused = player.position();
        QVERIFY(paused > 0);
        QTest::qWait(500);
        QCOMPARE(player.position(), paused); // the corked stream asks for nothing

        player.setCommand(MidiCommand::Play);
        QVERIFY(player.position() >= paused); // not from the beginning
        QTRY_VERIFY_WITH_TIMEOUT(player.streaming(), DeviceWait);
        QTRY_COMPARE_WITH_TIMEOUT(streams(), OneStreamPlaying, DeviceWait);
        QTRY_VERIFY_WITH_TIMEOUT(player.position() > paused, DeviceWait);
        QVERIFY(player.position() < player.length());

        // Paused and resumed again before the stream has followed: it ends up playing, alone.
        player.setCommand(MidiCommand::Pause);
        player.setCommand(MidiCommand::Play);
        QTest::qWait(500);
        QVERIFY(player.streaming());
        QCOMPARE(streams(), OneStreamPlaying);

        // The piece played to its end and started again plays on through the same stream.
        player.setCommand(MidiCommand::Rewind);
        player.setCommand(MidiCommand::Play);
        QTest::qWait(500);
        QVERIFY(player.streaming());
        QCOMPARE(streams(), OneStreamPlaying);
    }

    // Commands given while the synthesizer is still being made count too: paused at once, the
    // player opens no stream once it is ready; the first Play opens it.
    void pausedBeforeItIsReadyItKeepsNoStream() {
        FluidMidiPlayer player(FluidMidiPlayer::Output::Device);
        player.setFileName(Piece);
        player.setCommand(MidiCommand::Open);
        player.setCommand(MidiCommand::Play);
        player.setCommand(MidiCommand::Pause);
        QVERIFY(player.waitUntilReady());
        QTRY_VERIFY_WITH_TIMEOUT(!player.streaming(), DeviceWait);
        QTRY_COMPARE_WITH_TIMEOUT(streams(), QStringList(), DeviceWait);
        QCOMPARE(player.position(), 0);

        player.setCommand(MidiCommand::Play);
        QTRY_COMPARE_WITH_TIMEOUT(streams(), OneStreamPlaying, DeviceWait);
        QTRY_VERIFY_WITH_TIMEOUT(player.position() > 0, DeviceWait);
    }

    // Destroying a playing or a paused player closes its stream.
    void destroyingThePlayerClosesTheStream_data() {
        QTest::addColumn<bool>("paused");
        QTest::newRow("playing") << false;
        QTest::newRow("paused") << true;
    }

    void destroyingThePlayerClosesTheStream() {
        QFETCH(bool, paused);
        QElapsedTimer clock;
        {
            FluidMidiPlayer player(FluidMidiPlayer::Output::Device);
            player.setFileName(Piece);
            player.setCommand(MidiCommand::Open);
            player.setCommand(MidiCommand::Play);
            QVERIFY(player.waitUntilReady());
            QTRY_COMPARE_WITH_TIMEOUT(streams(), OneStreamPlaying, DeviceWait);
            if (paused) {
                player.setCommand(MidiCommand::Pause);
                QTRY_COMPARE_WITH_TIMEOUT(streams(), OneStreamCorked, DeviceWait);
            }
            clock.start();
        }
        qInfo("the player was gone %lld ms after it was destroyed", clock.elapsed());
        QTRY_COMPARE_WITH_TIMEOUT(streams(), QStringList(), DeviceWait);
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TestFluidDevice test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_fluiddevice.moc"
