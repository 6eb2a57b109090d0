// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "music/FluidMidiPlayer.h"

#include "music/PulseStream.h"
#include "music/SoundFontSubset.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <alsa/asoundlib.h>
#include <fluidsynth.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace music {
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

// How long the end of the program waits for the sound system to let go of the device. A sound
// server that does not answer can keep a connection attempt or the device's closing busy for
// half a minute; the program does not wait for that.
constexpr std::chrono::milliseconds CloseWait{100};
// Sound fonts cut down to a piece's presets, read by FluidSynth through the file functions
// below under names of their own.
struct CutFont {
    QString path;
    soundfont::Subset subset;
};

std::mutex cutFontsMutex;
std::map<std::string, std::shared_ptr<const CutFont>> cutFonts;

struct CutFontFile {
    std::shared_ptr<const CutFont> font;
    QFile file;
    qint64 position = 0;
    qint64 size = 0;
};

void* openCutFont(const char* name) {
    std::shared_ptr<const CutFont> font;
    {
        std::lock_guard lock(cutFontsMutex);
        const auto found = cutFonts.find(name);
        if (found == cutFonts.end()) {
            return nullptr; // not ours: FluidSynth's own loader reads it
        }
        font = found->second;
    }
    auto* handle = new CutFontFile;
    handle->font = font;
    handle->file.setFileName(font->path);
    if (!handle->file.open(QIODevice::ReadOnly)) {
        delete handle;
        return nullptr;
    }
    handle->size = font->subset.prefixLength + font->subset.presetData.size();
    return handle;
}

int readCutFont(void* buffer, fluid_long_long_t count, void* opaque) {
    auto* handle = static_cast<CutFontFile*>(opaque);
    const soundfont::Subset& subset = handle->font->subset;
    if (count < 0 || handle->position + count > handle->size) {
        return FLUID_FAILED;
    }
    char* out = static_cast<char*>(buffer);
    qint64 at = handle->position;
    qint64 left = count;
    if (at < subset.prefixLength) {
        const qint64 part = std::min(left, subset.prefixLength - at);
        if (!handle->file.seek(at) || handle->file.read(out, part) != part) {
            return FLUID_FAILED;
        }
        // The RIFF size tells the new length.
        char size[4];
        for (int i = 0; i < 4; ++i) {
            size[i] = char((subset.riffSize >> (8 * i)) & 0xff);
        }
        for (qint64 i = std::max<qint64>(at, 4); i < std::min<qint64>(at + part, 8); ++i) {
            out[i - at] = size[i - 4];
        }
        out += part;
        at += part;
        left -= part;
    }
    if (left > 0) {
        std::memcpy(out, subset.presetData.constData() + (at - subset.prefixLength), size_t(left));
        at += left;
    }
    handle->position = at;
    return FLUID_OK;
}

int seekCutFont(void* opaque, fluid_long_long_t offset, int origin) {
    auto* handle = static_cast<CutFontFile*>(opaque);
    const qint64 base = origin == SEEK_SET   ? 0
                        : origin == SEEK_CUR ? handle->position
                                             : handle->size;
    if (base + offset < 0 || base + offset > handle->size) {
        return FLUID_FAILED;
    }
    handle->position = base + offset;
    return FLUID_OK;
}

fluid_long_long_t tellCutFont(void* opaque) {
    return static_cast<CutFontFile*>(opaque)->position;
}

int closeCutFont(void* opaque) {
    delete static_cast<CutFontFile*>(opaque);
    return FLUID_OK;
}

// The name under which FluidSynth reads the sound font cut down to the piece's presets, or
// the sound font itself when it cannot be cut.
QString cutFontFor(fluid_synth_t* synth, fluid_settings_t* settings, const QString& soundFont,
                   const QString& piece) {
    QFile midi(piece);
    if (!midi.open(QIODevice::ReadOnly) || midi.size() > 16 * 1024 * 1024) {
        return soundFont;
    }
    const auto presets = soundfont::presetsPlayedBy(midi.readAll());
    if (!presets || presets->isEmpty()) {
        return soundFont;
    }
    auto subset = soundfont::subsetOf(soundFont, *presets);
    if (!subset) {
        return soundFont;
    }
    static std::atomic<int> made{0};
    const QString name = QStringLiteral("%1#%2").arg(soundFont).arg(++made);
    {
        std::lock_guard lock(cutFontsMutex);
        cutFonts[QFile::encodeName(name).toStdString()] =
            std::make_shared<const CutFont>(CutFont{soundFont, std::move(*subset)});
    }
    fluid_sfloader_t* loader = new_fluid_defsfloader(settings);
    if (!loader) {
        return soundFont;
    }
    fluid_sfloader_set_callbacks(loader, openCutFont, readCutFont, seekCutFont, tellCutFont,
                                 closeCutFont);
    fluid_synth_add_sfloader(synth, loader); // the synthesizer owns it from now on
    return name;
}

void forgetCutFont(const QString& name) {
    std::lock_guard lock(cutFontsMutex);
    cutFonts.erase(QFile::encodeName(name).toStdString());
}

// An open sound device: a stream of the player's own on a PulseAudio server, or else one of
// FluidSynth's audio drivers.
struct SoundDevice {
    std::unique_ptr<PulseStream> stream;
    fluid_audio_driver_t* driver = nullptr;
    bool corked = false;

    SoundDevice() = default;
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;
    ~SoundDevice() {
        if (driver) {
            delete_fluid_audio_driver(driver);
        }
    }
};

// The sound systems tried, in this order. FluidSynth's own PulseAudio driver is not among
// them: it hands over its periods through a blocking write that wakes it and the server
// several times a period.
enum class SoundSystem { PulseAudio, PipeWire, Alsa };

} // namespace

struct FluidMidiPlayer::Engine : std::enable_shared_from_this<FluidMidiPlayer::Engine> {
    Output output;
    QString soundFont;

    mutable std::mutex mutex;
    mutable std::condition_variable readyChanged;
    bool settled = false;       // the attempt to make the synthesizer is over
    bool ready = false;         // ... and it succeeded
    bool closing = false;       // the player is gone: make nothing more, take it all apart
    bool released = false;      // ... and it is taken apart
    bool abandoned = false;     // the player stopped waiting for that: the process may be ending
    QList<MidiCommand> pending; // commands given before it settled
    QString fileName;

    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    // Made and dropped by the loader thread only, under the mutex; corked under the mutex too.
    std::unique_ptr<SoundDevice> device;
    SoundSystem soundSystem = SoundSystem::PulseAudio; // the one the device opened on
    // The device is open once the music plays, and only then: paused, the synthesizer hands
    // the sound system nothing, not even silence, and neither of them wakes for it. A stream
    // on PulseAudio is corked at once, keeping what it holds, so that the music goes on from
    // the very place it was heard at; FluidSynth's drivers are closed. The loader thread opens
    // and closes devices, since that can wait for the sound server.
    bool soundWanted = false;
    bool deviceFailed = false; // it could not be opened again; the next Play tries once more
    fluid_player_t* player = nullptr;
    // FluidSynth reports a paused player as done as well, so the state is kept here.
    enum class State { Stopped, Playing, Paused } state = State::Stopped;
    std::thread loader;
    bool started = false; // the making of the synthesizer has begun
    QString cutFont;

    // The synthesizer is made at the first Open, once the piece is known.
    void start() {
        if (started) {
            return;
        }
        started = true;
        if (output == Output::Memory) {
            settle(makeSynth());
        } else {
            // The thread keeps the engine alive for as long as it runs.
            loader = std::thread([engine = shared_from_this()] { engine->run(); });
        }
    }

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
        // Background music needs no low latency: the largest periods FluidSynth takes wake the
        // player and the sound server least.
        fluid_settings_setint(settings, "audio.period-size", PeriodFrames);
        fluid_settings_setint(settings, "audio.periods", Periods);
        if (output == Output::Memory) {
            // The piece moves on with the rendered samples, not with the clock.
            fluid_settings_setstr(settings, "player.timing-source", "sample");
        }
        synth = new_fluid_synth(settings);
        if (!synth || !QFileInfo(soundFont).isFile()) {
            return false;
        }
        // Only the presets the piece plays are kept: the whole font's presets and instruments
        // take over 5 MB even before a sample is read. The piece sounds the same.
        cutFont = cutFontFor(synth, settings, soundFont, fileName);
        if (fluid_synth_sfload(synth, QFile::encodeName(cutFont).constData(), 1) == FLUID_FAILED &&
            (cutFont == soundFont ||
             fluid_synth_sfload(synth, QFile::encodeName(soundFont).constData(), 1) ==
                 FLUID_FAILED)) {
            return false;
        }
        // Reading the soundfont leaves megabytes of freed buffers in the allocator; they go
        // back to the system.
        malloc_trim(0);
        if (output == Output::Memory) {
            return true;
        }
        for (const SoundSystem system :
             {SoundSystem::PulseAudio, SoundSystem::PipeWire, SoundSystem::Alsa}) {
            if (isClosing()) {
                return false;
            }
            // The device is opened on the first system that takes it, once the music plays:
            // kept open now, it would hand the server the silence before the piece.
            if (makeDevice(system, Trial::Yes)) {
                soundSystem = system;
                return true;
            }
        }
        if (isClosing()) {
            return false;
        }
        // Without a sound device nothing is ever heard: the synthesizer and the soundfont
        // need not stay in memory.
        delete_fluid_synth(synth);
        synth = nullptr;
        malloc_trim(0);
        return false;
    }

    // A trial stream is handed silence and closed at once.
    enum class Trial { No, Yes };

    std::unique_ptr<SoundDevice> makeDevice(SoundSystem system, Trial trial = Trial::No) {
        auto made = std::make_unique<SoundDevice>();
        if (system == SoundSystem::PulseAudio) {
            PulseStream::Render render = [synth = synth](float* out, int frames) {
                fluid_synth_write_float(synth, frames, out, 0, 2, out, 1, 2);
            };
            if (trial == Trial::Yes) {
                render = [](float* out, int frames) { std::fill_n(out, 2 * frames, 0.0f); };
            }
            made->stream = PulseStream::open(SampleRate, PeriodFrames, Periods, render);
            return made->stream ? std::move(made) : nullptr;
        }
        fluid_settings_setstr(settings, "audio.driver",
                              system == SoundSystem::PipeWire ? "pipewire" : "alsa");
        made->driver = new_fluid_audio_driver(settings, synth);
        return made->driver ? std::move(made) : nullptr;
    }

    bool isClosing() const {
        std::lock_guard lock(mutex);
        return closing;
    }

    void settle(bool succeeded) {
        std::lock_guard lock(mutex);
        settled = true;
        ready = succeeded;
        if (ready && !closing) {
            for (const MidiCommand command : std::as_const(pending)) {
                apply(command);
            }
        }
        pending.clear();
        readyChanged.notify_all();
    }

    void give(MidiCommand command) {
        {
            std::lock_guard lock(mutex);
            if (settled) {
                if (ready) {
                    apply(command);
                }
                return;
            }
            pending.append(command);
        }
        if (command == MidiCommand::Open) {
            start();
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

    // Called with the mutex held. Without an open piece only Open does anything.
    void apply(MidiCommand command) {
        switch (command) {
        case MidiCommand::Open:
            openPiece();
            return;
        case MidiCommand::Play:
            if (player) {
                setEffects(true);
                fluid_player_play(player);
                state = State::Playing;
                wantSound(true);
            }
            return;
        case MidiCommand::Pause:
            if (player && state == State::Playing) {
                // Corked first, so that the stream holds none of the silence that follows.
                wantSound(false);
                fluid_player_stop(player);
                // Silent at once, not after the notes' release (the strings take seconds) nor
                // after the reverberation has died away (half a second).
                fluid_synth_all_sounds_off(synth, -1);
                setEffects(false);
                state = State::Paused;
            }
            return;
        case MidiCommand::Rewind:
            // A finished player does not start again, a fresh one does.
            if (player) {
                openPiece();
            }
            return;
        }
    }

    // Called with the mutex held. A stream is corked or uncorked here and now, which waits at
    // most for the period the stream's thread may be filling; the loader thread opens and
    // closes devices.
    void wantSound(bool wanted) {
        if (output != Output::Device) {
            return;
        }
        soundWanted = wanted;
        if (wanted) {
            deviceFailed = false;
        }
        if (device && device->stream && device->corked == wanted) {
            device->stream->setCorked(!wanted);
            device->corked = !wanted;
        }
        readyChanged.notify_all();
    }

    // Called with the mutex held: the device is to be opened, closed, corked or uncorked.
    bool deviceToChange() const {
        if (!ready) {
            return false;
        }
        if (soundWanted) {
            return device ? device->corked : !deviceFailed;
        }
        return device && !device->corked;
    }

    // On the loader thread, with the mutex held: brings the device to what is wanted.
    void changeDevice(std::unique_lock<std::mutex>& lock) {
        const bool wanted = soundWanted;
        SoundDevice* open = device.get();
        lock.unlock();
        if (open && open->stream) {
            open->stream->setCorked(!wanted);
            lock.lock();
            open->corked = !wanted;
        } else if (wanted) {
            std::unique_ptr<SoundDevice> made = makeDevice(soundSystem);
            lock.lock();
            device = std::move(made);
            deviceFailed = !device;
        } else {
            closeDevice();
            lock.lock();
        }
    }

    // The piece's length in ticks, or 0 while the player has not read it yet.
    int totalTicks() const {
        return player ? std::max(0, fluid_player_get_total_ticks(player)) : 0;
    }

    // The piece is over at its last event (the end of its longest track), not when its last
    // voice has died away: FluidSynth's player says it is done only seconds after that, once
    // the releases and the reverberation have faded, which would make every loop wait.
    bool playedToEnd() const {
        return state == State::Playing && (fluid_player_get_current_tick(player) >= totalTicks() ||
                                           fluid_player_get_status(player) == FLUID_PLAYER_DONE);
    }

    // Called with the mutex held: no sound from here on, at once.
    void silence() {
        if (ready && player) {
            fluid_player_stop(player);
        }
        if (ready && synth) {
            fluid_synth_all_sounds_off(synth, -1);
        }
    }

    void closeDevice() {
        std::unique_ptr<SoundDevice> open;
        {
            std::lock_guard lock(mutex);
            std::swap(open, device);
        }
    }

    void release() {
        closeDevice();
        closePiece();
        if (synth) {
            delete_fluid_synth(synth);
            synth = nullptr;
        }
        if (settings) {
            delete_fluid_settings(settings);
            settings = nullptr;
        }
        forgetCutFont(cutFont);
    }

    // Once the player has stopped waiting, the process may already be taking apart the
    // libraries' memory and this file's own. The thread touches nothing more and waits for
    // the end; what it holds goes with the process.
    [[noreturn]] void waitForTheEnd(std::unique_lock<std::mutex>& lock) {
        for (;;) {
            readyChanged.wait(lock);
        }
    }

    // The loader thread: makes the synthesizer, opens the device once the music plays, corks
    // or closes it while it does not, and once the player is gone takes them apart again.
    // Opening or closing the device can hang on a sound server that does not answer.
    void run() {
        settle(makeSynth());
        std::unique_lock lock(mutex);
        for (;;) {
            readyChanged.wait(lock, [this] { return closing || deviceToChange(); });
            if (closing) {
                break;
            }
            changeDevice(lock);
        }
        if (abandoned) {
            waitForTheEnd(lock);
        }
        lock.unlock();
        closeDevice();
        lock.lock();
        if (abandoned) {
            waitForTheEnd(lock);
        }
        lock.unlock();
        release();
        lock.lock();
        released = true;
        readyChanged.notify_all();
    }

    ~Engine() { release(); }
};

FluidMidiPlayer::FluidMidiPlayer(Output output, QString soundFont)
    : m_engine(std::make_shared<Engine>()) {
    silenceLibraries();
    m_engine->output = output;
    m_engine->soundFont = std::move(soundFont);
}

FluidMidiPlayer::~FluidMidiPlayer() {
    if (!m_engine->loader.joinable()) {
        return; // memory output: the engine goes with the player
    }
    std::unique_lock lock(m_engine->mutex);
    m_engine->closing = true;
    m_engine->silence();
    m_engine->readyChanged.notify_all();
    const bool released =
        m_engine->readyChanged.wait_for(lock, CloseWait, [this] { return m_engine->released; });
    if (released) {
        lock.unlock();
        m_engine->loader.join();
    } else {
        // The sound system is stuck in a call of its own. The music is silenced; the thread
        // is left to the end of the process.
        m_engine->abandoned = true;
        lock.unlock();
        m_engine->loader.detach();
    }
}

void FluidMidiPlayer::setFileName(const QString& fileName) {
    std::lock_guard lock(m_engine->mutex);
    m_engine->fileName = fileName;
}

void FluidMidiPlayer::setCommand(MidiCommand command) {
    m_engine->give(command);
}

qint32 FluidMidiPlayer::position() const {
    std::lock_guard lock(m_engine->mutex);
    const int total = m_engine->totalTicks();
    if (total == 0) {
        return 0;
    }
    // The tick runs on past the total while the last notes die away.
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

bool FluidMidiPlayer::streaming() const {
    std::lock_guard lock(m_engine->mutex);
    return m_engine->device && !m_engine->device->corked;
}

bool FluidMidiPlayer::waitUntilReady() const {
    m_engine->start();
    std::unique_lock lock(m_engine->mutex);
    m_engine->readyChanged.wait(lock, [this] { return m_engine->settled; });
    return m_engine->ready;
}

QString FluidMidiPlayer::systemSoundFont() {
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) {
        return {};
    }
    char* path = nullptr;
    QString found;
    if (fluid_settings_getstr_default(settings, "synth.default-soundfont", &path) == FLUID_OK &&
        path) {
        found = QFile::decodeName(path);
    }
    delete_fluid_settings(settings);
    return found;
}

QStringList FluidMidiPlayer::soundFontCandidates() {
    QStringList candidates;
    if (const QString system = systemSoundFont(); !system.isEmpty()) {
        candidates << system;
    }
    // Debian's General MIDI alternative, which FluidSynth names in its SF3 form.
    const QString debianDefault = QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2");
    if (!candidates.contains(debianDefault)) {
        candidates << debianDefault;
    }
    return candidates << QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2")
                      << QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2")
                      << QStringLiteral("/usr/share/soundfonts/default.sf2");
}

QString FluidMidiPlayer::findSoundFont() {
    for (const QString& path : soundFontCandidates()) {
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return {};
}

} // namespace music
