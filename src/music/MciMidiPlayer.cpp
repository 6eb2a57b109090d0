// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "music/MciMidiPlayer.h"

#include <QDir>

#include <windows.h>

#include <mmsystem.h>

#include <array>
#include <atomic>

namespace music {

MciMidiPlayer::MciMidiPlayer() {
    // Each player has its own device alias, so two players never share a piece.
    static std::atomic<int> count{0};
    m_alias = QStringLiteral("korvalen_midi_%1").arg(++count);
}

MciMidiPlayer::~MciMidiPlayer() {
    close();
}

bool MciMidiPlayer::send(const QString& command) const {
    const std::wstring text = command.toStdWString();
    return mciSendStringW(text.c_str(), nullptr, 0, nullptr) == 0;
}

qint32 MciMidiPlayer::status(const QString& item) const {
    std::array<wchar_t, 64> answer{};
    const std::wstring text = QStringLiteral("status %1 %2").arg(m_alias, item).toStdWString();
    if (mciSendStringW(text.c_str(), answer.data(), UINT(answer.size()), nullptr) != 0) {
        return -1;
    }
    bool ok = false;
    const qint32 value = QString::fromWCharArray(answer.data()).trimmed().toInt(&ok);
    return ok ? value : -1;
}

void MciMidiPlayer::close() {
    if (m_open) {
        send(QStringLiteral("close %1").arg(m_alias));
        m_open = false;
    }
}

void MciMidiPlayer::setFileName(const QString& fileName) {
    close();
    m_fileName = fileName;
}

void MciMidiPlayer::open() {
    close();
    // A Windows path cannot hold a double quote, so quoting it is enough.
    const QString path = QDir::toNativeSeparators(m_fileName);
    if (m_fileName.isEmpty() || path.contains(QLatin1Char('"'))) {
        return;
    }
    // The sequencer opens and "plays" without a MIDI output as well, standing still.
    if (midiOutGetNumDevs() == 0) {
        return;
    }
    m_open = send(QStringLiteral("open \"%1\" type sequencer alias %2").arg(path, m_alias));
    if (m_open && !send(QStringLiteral("set %1 time format milliseconds").arg(m_alias))) {
        close();
    }
}

void MciMidiPlayer::sendToPiece(const QString& command) const {
    if (m_open) {
        send(command.arg(m_alias));
    }
}

void MciMidiPlayer::setCommand(MidiCommand command) {
    switch (command) {
    case MidiCommand::Open:
        open();
        return;
    case MidiCommand::Play:
        sendToPiece(QStringLiteral("play %1"));
        return;
    case MidiCommand::Pause:
        sendToPiece(QStringLiteral("pause %1"));
        return;
    case MidiCommand::Rewind:
        sendToPiece(QStringLiteral("seek %1 to start"));
        return;
    }
}

qint32 MciMidiPlayer::position() const {
    if (!m_open) {
        return 0;
    }
    const qint32 position = status(QStringLiteral("position"));
    if (position < 0) {
        return 0;
    }
    // The sequencer stops at the last event, where its place is its length; one that reads
    // a little past it is at the end as well.
    const qint32 end = length();
    return end > 0 && position >= end ? end : position;
}

qint32 MciMidiPlayer::length() const {
    if (!m_open) {
        return -1;
    }
    const qint32 length = status(QStringLiteral("length"));
    return length > 0 ? length : -1;
}

} // namespace music
