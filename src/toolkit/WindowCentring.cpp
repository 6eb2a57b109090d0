// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "toolkit/WindowCentring.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace toolkit {

WindowCentring::WindowCentring(QWidget& window)
    : QObject(&window)
    , m_window(window) {
    window.installEventFilter(this);
}

bool WindowCentring::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_window) {
        return false;
    }
    if (event->type() == QEvent::Show && !m_shownBefore) {
        m_shownBefore = true;
        m_awaitingFrame = true;
        centreOnScreen();
        // The frame may become known without an event of the window's own (the window
        // manager tells its size in a property of the window), so it is looked at now and
        // then as well, for a while.
        auto* poll = new QTimer(this);
        poll->setInterval(FramePollMs);
        QElapsedTimer sinceShown;
        sinceShown.start();
        connect(poll, &QTimer::timeout, this, [this, poll, sinceShown] {
            if (sinceShown.elapsed() > FrameWaitMs) {
                m_awaitingFrame = false;
            }
            keepCentredOnceFramed();
            if (!m_awaitingFrame) {
                poll->deleteLater();
            }
        });
        poll->start();
    }
    // A window manager that frames the window moves it: centred again at once, not at the
    // next look.
    if (event->type() == QEvent::Move) {
        keepCentredOnceFramed();
    }
    return false;
}

void WindowCentring::keepCentredOnceFramed() {
    if (!m_awaitingFrame || m_recentrings >= MaxRecentrings) {
        return;
    }
    // Asked of the window system's window: the widget's own idea of its frame can stay the
    // one it had before the window manager framed it.
    QWindow* window = m_window.windowHandle();
    const QScreen* onScreen = m_window.screen();
    if (!window || !onScreen) {
        return;
    }
    QRect frame = window->frameGeometry();
    if (frame.size() == window->geometry().size()) {
        return;
    }
    const QPoint centre = onScreen->availableGeometry().center();
    const QPoint off = frame.center() - centre;
    if (qAbs(off.x()) > 1 || qAbs(off.y()) > 1) {
        ++m_recentrings;
        frame.moveCenter(centre);
        window->setFramePosition(frame.topLeft());
    }
}

void WindowCentring::centreOnScreen() {
    const QScreen* onScreen = m_window.screen();
    if (!onScreen) {
        return;
    }
    QRect frame = m_window.frameGeometry();
    frame.moveCenter(onScreen->availableGeometry().center());
    m_window.move(frame.topLeft());
}

} // namespace toolkit
