// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace music::soundfont {

// A preset of a sound font: bank and program as a MIDI file selects them (bank 128 is the
// percussion channel's).
struct Preset {
    int bank = 0;
    int program = 0;
    bool operator==(const Preset&) const = default;
};

// The presets a standard MIDI file's notes are played with: each channel's program and bank
// (controller 0) when a note starts, 0 on bank 0 where nothing was chosen, bank 128 on the
// percussion channel 10. Nothing when the file cannot be read as a MIDI file.
std::optional<QList<Preset>> presetsPlayedBy(const QByteArray& midi);

// A sound font cut down to some of its presets and the instruments they use: as a file, the
// bytes before the preset data are the original file's (the samples among them), with the RIFF
// size in bytes 4 to 7 told anew, and then the new preset data. Every sample stays where it
// was, so a preset sounds exactly as in the whole font.
struct Subset {
    qint64 prefixLength = 0; // the original file's bytes kept, from the start
    quint32 riffSize = 0;
    QByteArray presetData; // the whole "LIST pdta" chunk
};

// Nothing when the file is not a sound font this can cut, or none of the presets is in it.
std::optional<Subset> subsetOf(const QString& soundFont, const QList<Preset>& presets);

} // namespace music::soundfont
