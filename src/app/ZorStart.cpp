// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "app/ZorStart.h"

#include "app/Program.h"
#include "editing/NoweHaslo.h"
#include "main_window/Zor.h"
#include "store/CountText.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/SimpleComboBox.h"
#include "toolkit/Twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int ZorWidthTwips = 12000;
constexpr int ZorHeightTwips = 9000;
// Ticks to wait for the splash's first paint before loading anyway (a hidden or unmapped
// window is never painted).
constexpr int MaxTicksBeforePaint = 500;

} // namespace

ZorStart::ZorStart(Program& program)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
    , Img(new QLabel(this))
    , Timer(new QTimer(this))
    , m_program(program) {
    const qreal dpi = toolkit::layoutDpi();
    setFixedSize(toolkit::twipsToPixels(4500, dpi), toolkit::twipsToPixels(1800, dpi));
    Img->setGeometry(rect());
    Img->setPixmap(QPixmap(QStringLiteral(":/pictures/splash.jpg")));
    Img->setScaledContents(true);
    Img->setCursor(Qt::WaitCursor);

    Timer->setInterval(1);
    connect(Timer, &QTimer::timeout, this, &ZorStart::Timer_Timer);
    Timer->start();
}

void ZorStart::Form_Load() {
    Zor& zor = m_program.zor(); // the first touch creates the main window and runs its Load
    zor.setHeightTwips(ZorHeightTwips);
    zor.setWidthTwips(ZorWidthTwips);
    if (m_program.screen().widthTwips() < zor.widthTwips()) {
        Timer->stop();
        m_program.messages().tell(nullptr, zor.windowTitle(),
                                  QStringLiteral("Ten program wymaga rozdzielczości 800x600."));
        m_program.end(1);
        return;
    }
    m_program.store().setCodeKey(store::ProgramCodeKey);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }
    show();
}

void ZorStart::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    m_painted = true;
}

void ZorStart::Timer_Timer() {
    // The load runs once the splash is on the screen.
    if (!m_painted && ++m_ticksWaited < MaxTicksBeforePaint) {
        return;
    }
    Timer->stop();
    if (!LoadPhrases()) {
        m_program.end(1);
        return;
    }
    m_program.zor().show();
    hide();
}

bool ZorStart::LoadPhrases() {
    store::EntryStore& store = m_program.store();
    Zor& zor = m_program.zor();
    if (const auto error = store.load()) {
        m_program.messages().refuse(nullptr, zor.windowTitle(),
                                    QStringLiteral("Nie można wczytać bazy haseł.\n\n%1\n\n"
                                                   "Plik nie został zmieniony.")
                                        .arg(error->message));
        return false;
    }
    const store::EntryTables& tables = store.tables();
    QStringList names;
    names.reserve(tables.PhraseCount);
    for (int i = 1; i <= tables.PhraseCount; ++i) {
        names.append(tables.PhraseNames[i]);
    }
    zor.List->AddItems(names);
    QStringList authors;
    authors.reserve(tables.AuthorCount);
    for (int i = 1; i <= tables.AuthorCount; ++i) {
        authors.append(tables.AuthorNames[i]);
    }
    m_program.noweHaslo().Autorzy->AddItems(authors);
    zor.LblHasel->setText(store::entryCountText(tables.PhraseCount));
    return true;
}

void ZorStart::shutDown() {
    Timer->stop();
    hide();
}
