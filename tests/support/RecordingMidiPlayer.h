// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "music/MidiPlayer.h"

#include <QString>
#include <QStringList>

// A player that remembers what it was told; its position and length are set by the test.
class RecordingMidiPlayer : public music::MidiPlayer {
public:
    void setFileName(const QString& name) override { fileName = name; }
    void setCommand(const QString& command) override { commands.append(command); }
    qint32 position() const override { return currentPosition; }
    qint32 length() const override { return pieceLength; }

    QString fileName;
    QStringList commands;
    qint32 currentPosition = 0;
    qint32 pieceLength = 1000;
};
