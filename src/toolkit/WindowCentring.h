// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QObject>

class QWidget;

namespace toolkit {

// Centres a window on its screen at its first showing, frame included, in the screen's
// available area (clear of panels), and keeps it centred while a window manager frames it.
//
// A window manager puts its frame round the window as it maps it, after the first centring,
// and may place it by its own rule; while the frame settles (FrameWaitMs after the first
// showing), the window framed is centred again, a few times at most, so as never to fight a
// window manager that insists. Without a window manager no frame ever comes, and the waiting
// ends. Made as the window's child; it watches the window's own events.
class WindowCentring : public QObject {
public:
    explicit WindowCentring(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centreOnScreen();
    void keepCentredOnceFramed();

    static constexpr int FramePollMs = 50;
    static constexpr int FrameWaitMs = 2000;
    static constexpr int MaxRecentrings = 4;

    QWidget& m_window;
    bool m_shownBefore = false;
    bool m_awaitingFrame = false;
    int m_recentrings = 0;
};

} // namespace toolkit
