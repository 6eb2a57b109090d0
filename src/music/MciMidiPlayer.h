// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "music/MidiPlayer.h"

namespace music {

// A MIDI sequencer on the Windows multimedia system (MCI, "type sequencer"), which plays the
// piece on the system's own MIDI synthesizer. Position and length are in milliseconds; the
// length is the time of the piece's last event, and the position reaches it there.
// Without a MIDI output device or the file, opening fails and the player stays silent:
// length() is then -1, so a piece that never started is never taken as played to its end.
class MciMidiPlayer : public MidiPlayer {
public:
    MciMidiPlayer();
    ~MciMidiPlayer() override;
    MciMidiPlayer(const MciMidiPlayer&) = delete;
    MciMidiPlayer& operator=(const MciMidiPlayer&) = delete;

    void setFileName(const QString& fileName) override;
    void setCommand(MidiCommand command) override;
    qint32 position() const override;
    qint32 length() const override;

    // True while a piece is open on a device.
    bool isOpen() const { return m_open; }

private:
    bool send(const QString& command) const;
    qint32 status(const QString& item) const;
    // Sends the command, its %1 the piece's alias, when a piece is open.
    void sendToPiece(const QString& command) const;
    void open();
    void close();

    QString m_alias;
    QString m_fileName;
    bool m_open = false;
};

} // namespace music
