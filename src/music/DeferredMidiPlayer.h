// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "music/MidiPlayer.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace music {

// A MIDI player whose engine comes later. Until makeEngine() has made it, the player keeps
// the file name and the commands it is given, and carries them out in their order once the
// engine is there; meanwhile the piece has no length yet (length() is -1), so nothing has
// ended. Without an engine it stays silent for good.
class DeferredMidiPlayer : public MidiPlayer {
public:
    using EngineMaker = std::function<std::unique_ptr<MidiPlayer>()>;

    DeferredMidiPlayer() = default;
    ~DeferredMidiPlayer() override;
    DeferredMidiPlayer(const DeferredMidiPlayer&) = delete;
    DeferredMidiPlayer& operator=(const DeferredMidiPlayer&) = delete;

    // Makes the engine on a thread of its own, so the caller never waits for it. Only the
    // first call counts.
    void makeEngine(EngineMaker maker);
    // Waits for the engine to be made or to have failed; true when there is one. For tests.
    bool waitForEngine();

    void setFileName(const QString& fileName) override;
    void setCommand(MidiCommand command) override;
    qint32 position() const override;
    qint32 length() const override;

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<MidiPlayer> m_engine;
    bool m_settled = false; // the engine is made, or cannot be
    QString m_fileName;
    bool m_fileNameGiven = false;
    QList<MidiCommand> m_pending;
    std::thread m_maker;
};

// The file name of the music module, which lives beside the program.
QString musicModuleFileName();

// The player of the music module at that path (FluidSynth behind it), or nothing when the
// module is missing or not a music module. The module stays loaded for the rest of the run.
std::unique_ptr<MidiPlayer> loadMusicModule(const QString& path);

} // namespace music
