// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "app/SplashWindow.h"

#include "main_window/MainWindow.h"
#include "model/EntryDatabase.h"
#include "model/Messages.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/Twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace app {

namespace {

constexpr int MainWindowWidthTwips = 12000;
// How long to wait for the splash's first paint before loading anyway (a window that is
// never exposed is never painted).
constexpr int NoPaintWaitMs = 500;

} // namespace

SplashWindow::SplashWindow(model::EntryDatabase& model, toolkit::MessageBoxes& messages,
                           std::function<main_window::MainWindow&()> mainWindow,
                           std::function<toolkit::ScreenMetrics()> screen)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
    , m_model(model)
    , m_messages(messages)
    , m_mainWindow(std::move(mainWindow))
    , m_screen(std::move(screen))
    , m_picture(new QLabel(this))
    , m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("ZorStart"));
    m_picture->setObjectName(QStringLiteral("Img"));
    m_timer->setObjectName(QStringLiteral("Timer"));
    const qreal dpi = toolkit::layoutDpi();
    setFixedSize(toolkit::twipsToPixels(4500, dpi), toolkit::twipsToPixels(1800, dpi));
    m_picture->setGeometry(rect());
    m_picture->setPixmap(QPixmap(QStringLiteral(":/pictures/splash.jpg")));
    m_picture->setScaledContents(true);
    m_picture->setCursor(Qt::WaitCursor);

    // One tick, which the splash's first paint brings forward to right after that paint.
    m_timer->setSingleShot(true);
    m_timer->setInterval(NoPaintWaitMs);
    connect(m_timer, &QTimer::timeout, this, &SplashWindow::loadAndHandOver);
}

// The main window is made later, in the tick, while the splash is on the screen: the user
// sees the same order (splash, then the main window), and the splash comes sooner. The
// screen is checked against the width the main window gets.
void SplashWindow::start() {
    // The windows are laid out smaller where they would not fit the screen (toolkit::layoutDpi):
    // only a screen narrower than the main window's 800 pixels at 96 dpi is refused, whatever
    // its DPI.
    if (m_screen().widthPixels < toolkit::twipsToPixels(MainWindowWidthTwips, 96.0)) {
        m_messages.tell(nullptr, main_window::MainWindow::Title,
                        QStringLiteral("Ten program wymaga rozdzielczości 800x600."));
        emit refused();
        return;
    }
    // The scrambler's shift amounts are the same for every database (store::ProgramShiftAmounts);
    // the store has them from the start.

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    m_timer->start();
    show();
}

void SplashWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // The load runs once the splash is on the screen: the tick comes after this paint.
    if (!m_painted && m_timer->isActive()) {
        m_painted = true;
        m_timer->start(0);
    }
}

void SplashWindow::loadAndHandOver() {
    m_timer->stop();
    // The first touch creates the main window and runs its startPicturesAndMusic().
    main_window::MainWindow& mainWindow = m_mainWindow();
    const model::Outcome outcome = m_model.load();
    if (!outcome.ok()) {
        m_messages.refuse(nullptr, mainWindow.windowTitle(),
                          model::startRefusalOf(*outcome.refusal));
        emit refused();
        return;
    }
    if (outcome.notice) {
        m_messages.tell(nullptr, mainWindow.windowTitle(), model::messageOf(*outcome.notice));
    }
    emit loaded();
    hide();
}

void SplashWindow::shutDown() {
    m_timer->stop();
    hide();
}

} // namespace app
