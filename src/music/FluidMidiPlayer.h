// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "music/MidiPlayer.h"

#include <QStringList>
#include <QVector>

#include <memory>

namespace music {

// A MIDI sequencer on FluidSynth with a General MIDI soundfont.
//
// The synthesizer is made at the first Open (or waitUntilReady()), with the soundfont cut
// down to the presets that piece plays. For the desktop (Output::Device) the soundfont is
// loaded and the sound device opened on a thread of their own, so the caller does not wait for
// them; commands given meanwhile are kept and carried out once the synthesizer is ready.
// Without a sound device, a soundfont or the file the player stays silent and says nothing.
//
// The device is opened at the first Play, on that thread. Paused, the player hands it nothing:
// a stream on PulseAudio is corked, keeping what it holds, and any other device is closed;
// Play uncorks or opens it again and goes on from the place paused at.
//
// Destroying a device player silences it at once and closes the device; a sound system that
// does not answer is waited for at most a fraction of a second.
//
// Output::Memory has no device and no thread: render() produces the sound and moves the
// piece on by exactly that much, which is what tests listen to.
class FluidMidiPlayer : public MidiPlayer {
public:
    enum class Output { Device, Memory };
    static constexpr int SampleRate = 22050;
    static constexpr int Polyphony = 64;
    // Periods of 8192 frames, 372 ms at 22.05 kHz, four of them (1.5 s) buffered in the
    // sound server, as a music player asks for.
    static constexpr int PeriodFrames = 8192;
    static constexpr int Periods = 4;

    explicit FluidMidiPlayer(Output output = Output::Device, QString soundFont = findSoundFont());
    ~FluidMidiPlayer() override;
    FluidMidiPlayer(const FluidMidiPlayer&) = delete;
    FluidMidiPlayer& operator=(const FluidMidiPlayer&) = delete;

    void setFileName(const QString& fileName) override;
    void setCommand(MidiCommand command) override;
    qint32 position() const override;
    qint32 length() const override;

    // Memory output only: the next frames of sound, interleaved stereo.
    QVector<float> render(int frames);

    // True once the synthesizer could be made (false for good when it cannot).
    bool waitUntilReady() const;

    // Device output: true while the player hands the sound device its sound, from a moment
    // after a Play to a moment after the next Pause.
    bool streaming() const;

    // The sound font FluidSynth names as the system's (its synth.default-soundfont; on Debian
    // the default-GM.sf2 alternative, which follows the sound fonts installed and the
    // administrator's choice), or nothing when it names none.
    static QString systemSoundFont();
    // The soundfonts looked for: the system's, Debian's default-GM.sf2, then the usual ones,
    // smallest first; the first that exists is used.
    static QStringList soundFontCandidates();
    static QString findSoundFont();

private:
    struct Engine;
    std::shared_ptr<Engine> m_engine;
};

} // namespace music
