// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QString>

namespace music {

// What a MIDI sequencer is told to do.
enum class MidiCommand {
    Open,   // read the file named last, ready to play from its beginning
    Play,   // play from the current place, at once, without blocking
    Pause,  // halt the sound at the current place; Play goes on from there
    Rewind, // back to the beginning: Play then starts the piece again
};

// What the program asks of a MIDI sequencer. position() equals length() once the piece has
// played to its end, which is its last event (the end of its longest track), not the moment
// its last note has died away; before that it is less. A player never fails loudly: without a
// device, a soundfont or the file it stays silent.
class MidiPlayer {
public:
    virtual ~MidiPlayer() = default;
    virtual void setFileName(const QString& fileName) = 0;
    virtual void setCommand(MidiCommand command) = 0;
    virtual qint32 position() const = 0;
    virtual qint32 length() const = 0;
};

// A player that plays nothing.
class SilentMidiPlayer : public MidiPlayer {
public:
    void setFileName(const QString&) override {}
    void setCommand(MidiCommand) override {}
    qint32 position() const override { return 0; }
    qint32 length() const override { return 0; }
};

} // namespace music
