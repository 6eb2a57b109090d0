// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "toolkit/Twips.h"

#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

namespace main_window {
class MainWindow;
}
namespace model {
class EntryDatabase;
}
namespace toolkit {
class MessageBoxes;
}

namespace app {

// The splash: shown while the database loads, then hidden for good (never destroyed).
class SplashWindow : public QWidget {
    Q_OBJECT

public:
    // mainWindow: the main window, created on its first touch.
    SplashWindow(model::EntryDatabase& model, toolkit::MessageBoxes& messages,
                 std::function<main_window::MainWindow&()> mainWindow,
                 std::function<toolkit::ScreenMetrics()> screen);

    // Refuses a screen too narrow for the main window, and shows the splash. Its one tick,
    // after the first paint, makes and sizes the main window, loads the database and hands
    // over to the main window.
    void start();

    // Stops the timer and hides the window for the program's end.
    void shutDown();

signals:
    // The database is loaded: the main window is to be shown.
    void loaded();
    // Start-up cannot go on (the screen is too narrow, the database unreadable); the user has
    // been told why.
    void refused();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void loadAndHandOver();

    model::EntryDatabase& m_model;
    toolkit::MessageBoxes& m_messages;
    std::function<main_window::MainWindow&()> m_mainWindow;
    std::function<toolkit::ScreenMetrics()> m_screen;
    bool m_painted = false;

    QLabel* m_picture;
    QTimer* m_timer;
};

} // namespace app
