// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "music/MidiPlayer.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace music {

// How QCOMPARE prints a command.
inline char* toString(MidiCommand command) {
    switch (command) {
    case MidiCommand::Open:
        return qstrdup("Open");
    case MidiCommand::Play:
        return qstrdup("Play");
    case MidiCommand::Pause:
        return qstrdup("Pause");
    case MidiCommand::Rewind:
        return qstrdup("Rewind");
    }
    return qstrdup("?");
}

} // namespace music

// A player that remembers what it was told; its position and length are set by the test.
class RecordingMidiPlayer : public music::MidiPlayer {
public:
    void setFileName(const QString& name) override { fileName = name; }
    void setCommand(music::MidiCommand command) override { commands.append(command); }
    qint32 position() const override { return currentPosition; }
    qint32 length() const override { return pieceLength; }

    QString fileName;
    QList<music::MidiCommand> commands;
    qint32 currentPosition = 0;
    qint32 pieceLength = 1000;
};
