// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "main_window/MusicLoop.h"

#include <QTimer>

namespace main_window {

using music::MidiCommand;

MusicLoop::MusicLoop(std::unique_ptr<music::MidiPlayer> player, QString musicFolder,
                     QObject* parent)
    : QObject(parent)
    , m_player(std::move(player))
    , m_musicFolder(std::move(musicFolder))
    , m_timer(new QTimer(this)) {
    m_timer->setObjectName(QStringLiteral("Timer"));
    m_timer->setInterval(2000);
    connect(m_timer, &QTimer::timeout, this, &MusicLoop::replayFinishedMusic);
    m_timer->start();
}

MusicLoop::~MusicLoop() = default;

void MusicLoop::start() {
    m_player->setFileName(m_musicFolder + QStringLiteral("/probe.mid"));
    m_player->setCommand(MidiCommand::Open);
    m_player->setCommand(MidiCommand::Play);
}

void MusicLoop::pause() {
    m_player->setCommand(MidiCommand::Pause);
}

void MusicLoop::resume() {
    m_player->setCommand(MidiCommand::Play);
}

void MusicLoop::stop() {
    m_timer->stop();
    m_player->setCommand(MidiCommand::Pause);
}

void MusicLoop::replayFinishedMusic() {
    const qint32 position = m_player->position();
    const qint32 length = m_player->length();
    if (position == length) {
        m_player->setCommand(MidiCommand::Rewind);
        m_player->setCommand(MidiCommand::Play);
    }
}

} // namespace main_window
