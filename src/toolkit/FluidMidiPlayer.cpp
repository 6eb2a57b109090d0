#include "toolkit/FluidMidiPlayer.h"

#include <QFileInfo>

#include <alsa/asoundlib.h>
#include <fluidsynth.h>

#include <malloc.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace toolkit {
namespace {

void silentLog(int, const char*, void*) {}
void silentAlsa(const char*, int, const char*, int, const char*, ...) {}

// FluidSynth and the ALSA library print to the terminal on their own; the program is quiet.
void silenceLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) {
            fluid_set_log_function(level, silentLog, nullptr);
        }
        snd_lib_error_set_handler(silentAlsa);
    });
}

} // namespace

struct FluidMidiPlayer::Engine {
    Output output;
    QString soundFont;

    mutable std::mutex mutex;
    mutable std::condition_variable readyChanged;
    bool settled = false; // the attempt to make the synthesizer is over
    bool ready = false;   // ... and it succeeded
    QStringList pending;  // commands given before it settled
    QString fileName;

    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    fluid_player_t* player = nullptr;
    // FluidSynth reports a paused player as done as well, so the state is kept here.
    enum class State { Stopped, Playing, Paused } state = State::Stopped;
    std::thread loader;

    bool makeSynth() {
        settings = new_fluid_settings();
        if (!settings) {
            return false;
        }
        fluid_settings_setnum(settings, "synth.sample-rate", SampleRate);
        fluid_settings_setnum(settings, "synth.gain", 0.5);
        // Only the instruments the piece plays are read in from the soundfont.
        fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
        // The piece sounds at most 45 voices at once; room for 64 renders it sample for
        // sample as the default 256 do, in 2 MB less.
        fluid_settings_setint(settings, "synth.polyphony", Polyphony);
        // Background music needs no low latency: large periods wake the player and the sound
        // server 17 times a second instead of hundreds.
        fluid_settings_setint(settings, "audio.period-size", PeriodFrames);
        fluid_settings_setint(settings, "audio.periods", 2);
        if (output == Output::Memory) {
            // The piece moves on with the rendered samples, not with the clock.
            fluid_settings_setstr(settings, "player.timing-source", "sample");
        }
        synth = new_fluid_synth(settings);
        if (!synth || !QFileInfo(soundFont).isFile() ||
            fluid_synth_sfload(synth, QFile::encodeName(soundFont).constData(), 1) ==
                FLUID_FAILED) {
            return false;
        }
        // Reading the soundfont leaves megabytes of freed buffers in the allocator; they go
        // back to the system.
        malloc_trim(0);
        if (output == Output::Memory) {
            return true;
        }
        for (const char* name : {"pulseaudio", "pipewire", "alsa"}) {
            fluid_settings_setstr(settings, "audio.driver", name);
            driver = new_fluid_audio_driver(settings, synth);
            if (driver) {
                return true;
            }
        }
        // Without a sound device nothing is ever heard: the synthesizer and the soundfont
        // need not stay in memory.
        delete_fluid_synth(synth);
        synth = nullptr;
        malloc_trim(0);
        return false;
    }

    void settle(bool succeeded) {
        std::lock_guard lock(mutex);
        settled = true;
        ready = succeeded;
        if (ready) {
            for (const QString& command : std::as_const(pending)) {
                apply(command);
            }
        }
        pending.clear();
        readyChanged.notify_all();
    }

    void give(const QString& command) {
        std::lock_guard lock(mutex);
        if (!settled) {
            pending.append(command);
        } else if (ready) {
            apply(command);
        }
    }

    void openPiece() {
        closePiece();
        if (!QFileInfo(fileName).isFile()) {
            return;
        }
        player = new_fluid_player(synth);
        if (player &&
            fluid_player_add(player, QFile::encodeName(fileName).constData()) != FLUID_OK) {
            closePiece();
        }
        state = State::Stopped;
    }

    void closePiece() {
        if (player) {
            fluid_player_stop(player);
            delete_fluid_player(player);
            player = nullptr;
            fluid_synth_all_sounds_off(synth, -1);
        }
    }

    void setEffects(bool on) {
        fluid_synth_reverb_on(synth, -1, on ? 1 : 0);
        fluid_synth_chorus_on(synth, -1, on ? 1 : 0);
    }

    // Called with the mutex held.
    void apply(const QString& command) {
        const QString c = command.toLower();
        if (c == QLatin1String("open")) {
            openPiece();
        } else if (!player) {
            return;
        } else if (c == QLatin1String("play")) {
            setEffects(true);
            fluid_player_play(player);
            state = State::Playing;
        } else if (c == QLatin1String("pause") && state == State::Playing) {
            fluid_player_stop(player);
            // Silent at once, not after the notes' release (the strings take seconds) nor
            // after the reverberation has died away (half a second).
            fluid_synth_all_sounds_off(synth, -1);
            setEffects(false);
            state = State::Paused;
        } else if (c == QLatin1String("next")) {
            // Back to the beginning: a finished player does not start again, a fresh one does.
            openPiece();
        }
    }

    // The piece's length in ticks, or 0 while the player has not read it yet.
    int totalTicks() const {
        return player ? std::max(0, fluid_player_get_total_ticks(player)) : 0;
    }

    bool playedToEnd() const {
        return state == State::Playing && fluid_player_get_status(player) == FLUID_PLAYER_DONE;
    }

    ~Engine() {
        if (loader.joinable()) {
            loader.join();
        }
        if (driver) {
            delete_fluid_audio_driver(driver);
        }
        closePiece();
        if (synth) {
            delete_fluid_synth(synth);
        }
        if (settings) {
            delete_fluid_settings(settings);
        }
    }
};

FluidMidiPlayer::FluidMidiPlayer(Output output, QString soundFont)
    : m_engine(std::make_unique<Engine>()) {
    silenceLibraries();
    m_engine->output = output;
    m_engine->soundFont = std::move(soundFont);
    if (output == Output::Memory) {
        m_engine->settle(m_engine->makeSynth());
    } else {
        Engine* engine = m_engine.get();
        engine->loader = std::thread([engine] { engine->settle(engine->makeSynth()); });
    }
}

FluidMidiPlayer::~FluidMidiPlayer() = default;

void FluidMidiPlayer::setFileName(const QString& fileName) {
    std::lock_guard lock(m_engine->mutex);
    m_engine->fileName = fileName;
}

void FluidMidiPlayer::setCommand(const QString& command) {
    m_engine->give(command);
}

qint32 FluidMidiPlayer::position() const {
    std::lock_guard lock(m_engine->mutex);
    const int total = m_engine->totalTicks();
    if (total == 0) {
        return 0;
    }
    // The tick can run past the total once the piece is over; the status is what tells.
    if (m_engine->playedToEnd()) {
        return total;
    }
    return std::min(fluid_player_get_current_tick(m_engine->player), total - 1);
}

qint32 FluidMidiPlayer::length() const {
    std::lock_guard lock(m_engine->mutex);
    // Unknown (-1) until a piece is open and read: nothing has ended before that.
    const int total = m_engine->totalTicks();
    return total > 0 ? total : -1;
}

QVector<float> FluidMidiPlayer::render(int frames) {
    QVector<float> out(2 * frames, 0.0f);
    std::lock_guard lock(m_engine->mutex);
    if (m_engine->output == Output::Memory && m_engine->ready) {
        fluid_synth_write_float(m_engine->synth, frames, out.data(), 0, 2, out.data(), 1, 2);
    }
    return out;
}

bool FluidMidiPlayer::waitUntilReady() const {
    std::unique_lock lock(m_engine->mutex);
    m_engine->readyChanged.wait(lock, [this] { return m_engine->settled; });
    return m_engine->ready;
}

QStringList FluidMidiPlayer::soundFontCandidates() {
    return {QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"),
            QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2"),
            QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2"),
            QStringLiteral("/usr/share/soundfonts/default.sf2")};
}

QString FluidMidiPlayer::findSoundFont() {
    for (const QString& path : soundFontCandidates()) {
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return {};
}

} // namespace toolkit
