// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "music/MidiPlayer.h"

#include <QObject>
#include <QString>

#include <memory>

class QTimer;

namespace main_window {

// The background music: probe.mid played from the start once the main window is shown, and
// played again from its beginning each time it has come to its end, which the timer "Timer"
// looks at every two seconds; paused and resumed by the user (Plik → Muzyka, Ctrl+M).
class MusicLoop : public QObject {
    Q_OBJECT

public:
    MusicLoop(std::unique_ptr<music::MidiPlayer> player, QString musicFolder, QObject* parent);
    ~MusicLoop() override;

    // Opens the piece and plays it.
    void start();
    void pause();
    void resume();
    // The timer stopped and the music paused, for the program's end.
    void stop();

private:
    void replayFinishedMusic();

    std::unique_ptr<music::MidiPlayer> m_player;
    QString m_musicFolder;
    QTimer* m_timer;
};

} // namespace main_window
