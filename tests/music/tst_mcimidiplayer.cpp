// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// The Windows MIDI sequencer through MCI, on the system's own synthesizer.
#include "ShortPiece.h"
#include "music/MciMidiPlayer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

#include <mmsystem.h>

using music::MciMidiPlayer;
using music::MidiCommand;

namespace {

// PROBE_MID has to be a macro that expands to a string literal, because QStringLiteral builds its
// data at compile time.
const QString Piece = QStringLiteral(PROBE_MID);

// Waits up to timeoutMs for the condition.
template <typename Condition> bool within(int timeoutMs, Condition condition) {
    // The condition is tested before the clock, so one that already holds passes with any timeout.
    // The sleep runs no event loop: whatever is waited for must come about without Qt events.
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QTest::qSleep(20);
    }
    return true;
}

} // namespace

class TestMciMidiPlayer : public QObject {
    Q_OBJECT

private slots:
    void silentWithoutThePiece_data() {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("no name") << QString();
        QTest::newRow("missing file") << QStringLiteral("C:/nie-ma/probe.mid");
        // This source file serves as the third case: a name that exists, with contents that are
        // not MIDI.
        QTest::newRow("not a MIDI file") << QStringLiteral(__FILE__);
    }

    void silentWithoutThePiece() {
        QFETCH(QString, fileName);
        MciMidiPlayer player;
        player.setFileName(fileName);
        // Play comes both before and after Rewind, so a failed Open must leave each later command
        // without effect, not just the next one.
        for (const MidiCommand command : {MidiCommand::Open, MidiCommand::Play, MidiCommand::Pause,
                                          MidiCommand::Rewind, MidiCommand::Play}) {
            player.setCommand(command);
        }
        QVERIFY(!player.isOpen());
        QCOMPARE(player.position(), 0);
        QCOMPARE(player.length(), -1); // never "played to its end"
    }

    // The sequencer itself opens the piece and "plays" it standing still when there is no
    // MIDI output; the player stays closed instead.
    void withoutAnOutputDeviceThePieceStaysSilent() {
        if (midiOutGetNumDevs() > 0) {
            QSKIP("this system has a MIDI output device");
        }
        MciMidiPlayer player;
        player.setFileName(Piece);
        player.setCommand(MidiCommand::Open);
        player.setCommand(MidiCommand::Play);
        QVERIFY(!player.isOpen());
        QCOMPARE(player.position(), 0);
        QCOMPARE(player.length(), -1);
    }

    void playsPausesAndGoesBackToTheStart() {
        MciMidiPlayer player;
        player.setFileName(Piece);
        player.setCommand(MidiCommand::Open);
        // The length and position checks below need an opened piece, so a system where Open does
        // not succeed skips them.
        if (!player.isOpen()) {
            QSKIP("this system has no MIDI output device");
        }
        QVERIFY2(player.length() > 10000, qPrintable(QString::number(player.length())));
        QCOMPARE(player.position(), 0);

        player.setCommand(MidiCommand::Play);
        QVERIFY(within(3000, [&] { return player.position() > 200; }));
        player.setCommand(MidiCommand::Pause);
        const qint32 paused = player.position();
        QTest::qSleep(400);
        // A sequencer still running would move on by about 400 during the sleep; 50 leaves room
        // for a late stop.
        QVERIFY(player.position() - paused < 50);

        player.setCommand(MidiCommand::Play);
        QVERIFY(within(3000, [&] { return player.position() > paused + 200; }));
        // The two waits last about 3 s each at most, well short of the length of over 10000
        // checked above.
        QVERIFY(player.position() < player.length());

        player.setCommand(MidiCommand::Rewind);
        QVERIFY(player.position() < 50);
        player.setCommand(MidiCommand::Play);
        QVERIFY(within(3000, [&] { return player.position() > 100; }));
    }

    // What the main window's timer looks for: position equals length at the end.
    void endOfThePieceIsPositionEqualsLength() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("krotki.mid"));
        {
            // The block closes the file, and so flushes it, before the player opens it by name.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // One note of half a second, the end of the track with it.
            out.write(shortpiece::shortPiece(shortpiece::TicksPerSecond / 2,
                                             shortpiece::TicksPerSecond / 2));
        }
        MciMidiPlayer player;
        player.setFileName(file);
        player.setCommand(MidiCommand::Open);
        if (!player.isOpen()) {
            QSKIP("this system has no MIDI output device");
        }
        const qint32 length = player.length();
        // Half a second should give about 500; the bounds leave room for rounding in the
        // sequencer.
        QVERIFY2(length > 300 && length < 1000, qPrintable(QString::number(length)));
        player.setCommand(MidiCommand::Play);
        // The condition is sampled about every 20 ms, so position must stay equal to length after
        // the end, not just pass through it.
        QVERIFY(within(5000, [&] { return player.position() == player.length(); }));

        player.setCommand(MidiCommand::Rewind);
        // A position left at the length would look like the end of the piece again as soon as it
        // is replayed.
        QCOMPARE(player.position(), 0);
        player.setCommand(MidiCommand::Play);
        QVERIFY(within(2000, [&] { return player.position() > 0; }));
    }
};

// No application object is created, so the player has to work without one.
QTEST_APPLESS_MAIN(TestMciMidiPlayer)
#include "tst_mcimidiplayer.moc"
