// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QString>

namespace music {

// What the program asks of a MIDI sequencer. Commands are text and letter case does not
// matter: "open", "play" (from the current place, at once, without blocking), "pause",
// "next" (back to the beginning). position() equals length() once the piece has played to
// its end, which is its last event (the end of its longest track), not the moment its last
// note has died away; before that it is less. A player never fails loudly: without a device,
// a soundfont or the file it stays silent.
class MidiPlayer {
public:
    virtual ~MidiPlayer() = default;
    virtual void setFileName(const QString& fileName) = 0;
    virtual void setCommand(const QString& command) = 0;
    virtual qint32 position() const = 0;
    virtual qint32 length() const = 0;
};

// A player that plays nothing.
class SilentMidiPlayer : public MidiPlayer {
public:
    void setFileName(const QString&) override {}
    void setCommand(const QString&) override {}
    qint32 position() const override { return 0; }
    qint32 length() const override { return 0; }
};

} // namespace music
