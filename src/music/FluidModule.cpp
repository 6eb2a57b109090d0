// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// The music module: FluidSynth and the libraries it brings are loaded with it, after the main
// window is on the screen, instead of with the program.
#include "music/FluidMidiPlayer.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT music::MidiPlayer* korvalen_make_midi_player() {
    return new music::FluidMidiPlayer(music::FluidMidiPlayer::Output::Device);
}
