// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// The music module: FluidSynth and the libraries it brings are loaded with it, after the main
// window is on the screen, instead of with the program.
#include "toolkit/FluidMidiPlayer.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT toolkit::MidiPlayer* korvalen_make_midi_player() {
    return new toolkit::FluidMidiPlayer(toolkit::FluidMidiPlayer::Output::Device);
}
