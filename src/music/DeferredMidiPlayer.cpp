// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "music/DeferredMidiPlayer.h"

#include <QLibrary>
#include <QLoggingCategory>

#include <cerrno>

namespace music {
namespace {

// Where a music module that does not load leaves why: the program then plays no music, as
// without a sound device, and tells the user nothing.
Q_LOGGING_CATEGORY(musicLog, "korvalen.music", QtInfoMsg)

} // namespace

DeferredMidiPlayer::~DeferredMidiPlayer() {
    if (m_maker.joinable()) {
        m_maker.join();
    }
}

void DeferredMidiPlayer::makeEngine(EngineMaker maker) {
    std::lock_guard lock(m_mutex);
    if (m_maker.joinable() || m_settled) {
        return;
    }
    m_maker = std::thread([this, maker = std::move(maker)] {
        std::unique_ptr<MidiPlayer> engine = maker ? maker() : nullptr;
        std::lock_guard settledLock(m_mutex);
        m_settled = true;
        if (!engine) {
            m_pending.clear();
            return;
        }
        if (m_fileNameGiven) {
            engine->setFileName(m_fileName);
        }
        for (const MidiCommand command : std::as_const(m_pending)) {
            engine->setCommand(command);
        }
        m_pending.clear();
        m_engine = std::move(engine);
    });
}

bool DeferredMidiPlayer::waitForEngine() {
    std::unique_lock lock(m_mutex);
    if (!m_maker.joinable()) {
        return m_engine != nullptr;
    }
    lock.unlock();
    m_maker.join();
    lock.lock();
    return m_engine != nullptr;
}

void DeferredMidiPlayer::setFileName(const QString& fileName) {
    std::lock_guard lock(m_mutex);
    if (m_engine) {
        m_engine->setFileName(fileName);
    } else if (!m_settled) {
        m_fileName = fileName;
        m_fileNameGiven = true;
    }
}

void DeferredMidiPlayer::setCommand(MidiCommand command) {
    std::lock_guard lock(m_mutex);
    if (m_engine) {
        m_engine->setCommand(command);
    } else if (!m_settled) {
        m_pending.append(command);
    }
}

qint32 DeferredMidiPlayer::position() const {
    std::lock_guard lock(m_mutex);
    return m_engine ? m_engine->position() : 0;
}

qint32 DeferredMidiPlayer::length() const {
    std::lock_guard lock(m_mutex);
    if (m_engine) {
        return m_engine->length();
    }
    // Nothing has been read yet: not at an end, unless there never will be an engine, which
    // is then as quiet as a player without a file (its place is its length).
    return m_settled ? 0 : -1;
}

QString musicModuleFileName() {
    return QStringLiteral("korvalen_fluid.so");
}

std::unique_ptr<MidiPlayer> loadMusicModule(const QString& path) {
    QLibrary module(path);
    using Make = MidiPlayer* (*)();
    errno = 0;
    const auto make = reinterpret_cast<Make>(module.resolve("korvalen_make_midi_player"));
    if (!make) {
        const int errorNumber = errno;
        qCDebug(musicLog, "cannot load the music module %s: %s; errno %d (%s)",
                qUtf8Printable(path), qUtf8Printable(module.errorString()), errorNumber,
                qUtf8Printable(qt_error_string(errorNumber)));
        return nullptr;
    }
    // QLibrary leaves the module loaded when it goes: the player's code lives there.
    return std::unique_ptr<MidiPlayer>(make());
}

} // namespace music
