// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "main_window/Zor.h"

#include "app/Program.h"
#include "editing/Deletion.h"
#include "editing/Message.h"
#include "editing/NoweHaslo.h"
#include "info/Aktualizacja.h"
#include "info/Autorzy.h"
#include "info/Info.h"
#include "toolkit/AddressOpener.h"
#include "toolkit/LabelButton.h"
#include "toolkit/Look.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/MidiPlayer.h"
#include "toolkit/Outline.h"
#include "toolkit/SimpleComboBox.h"
#include "toolkit/Twips.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>

using toolkit::blackAndWhite;

const QString Zor::PublisherAddress = QStringLiteral("https://www.korvalen.example/");
using toolkit::formFont;

namespace {

QLabel* holder(QWidget* parent, const QString& picture) {
    auto* label = new QLabel(parent);
    label->setPixmap(QPixmap(picture));
    label->setFrameShape(QFrame::Box);
    label->hide();
    return label;
}

} // namespace

Zor::Zor(Program& program)
    : m_program(program)
    , m_form(new QWidget(this))
    , m_dpi(toolkit::layoutDpi()) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Korvalen 1.0"));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.png")));
    blackAndWhite(this);
    setCentralWidget(m_form);
    m_form->setFixedSize(toolkit::twipsToPixels(11910, m_dpi), toolkit::twipsToPixels(8340, m_dpi));
    m_form->setMouseTracking(true);
    m_form->installEventFilter(this);
    buildControls();
    buildMenus();
    setFixedSize(sizeHint());
}

Zor::~Zor() = default;

QRect Zor::place(int left, int top, int width, int height) const {
    return toolkit::twipsRect(left, top, width, height, m_dpi);
}

void Zor::buildControls() {
    Sound = m_program.makePlayer();

    Timer = new QTimer(this);
    Timer->setInterval(2000);
    connect(Timer, &QTimer::timeout, this, &Zor::Timer_Timer);
    Timer->start();

    List = new toolkit::SimpleComboBox(m_form);
    List->setGeometry(place(360, 1080, 4095, 5700));
    List->setFont(formFont(9.75));
    blackAndWhite(List->editField());
    blackAndWhite(List->listBox());
    toolkit::frameField(List->editField());
    List->listBox()->setFrameShape(QFrame::Box);
    connect(List, &toolkit::SimpleComboBox::Click, this, &Zor::List_Click);
    connect(List, &toolkit::SimpleComboBox::Change, this, &Zor::List_Change);

    Text = new QPlainTextEdit(m_form);
    Text->setGeometry(place(4680, 1050, 6735, 5715));
    Text->setFont(formFont(9.75));
    Text->setReadOnly(true);
    Text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    blackAndWhite(Text);
    Text->setFrameShape(QFrame::Box);

    ImgPrawo2 = holder(m_form, QStringLiteral(":/pictures/prawo2.jpg"));
    ImgPrawo2->setGeometry(place(1440, 600, 810, 510));
    ImgPrawo1 = holder(m_form, QStringLiteral(":/pictures/prawo1.jpg"));
    ImgPrawo1->setGeometry(place(1440, 0, 810, 510));
    ImgLewo2 = holder(m_form, QStringLiteral(":/pictures/lewo2.jpg"));
    ImgLewo2->setGeometry(place(360, 600, 810, 510));
    ImgLewo1 = holder(m_form, QStringLiteral(":/pictures/lewo1.jpg"));
    ImgLewo1->setGeometry(place(360, 0, 810, 510));

    LblHasel = new QLabel(QStringLiteral("0 haseł"), m_form);
    LblHasel->setGeometry(place(1620, 7290, 1575, 300));
    LblHasel->setFont(formFont(9.75, true));
    LblHasel->setAlignment(Qt::AlignCenter);
    LblHasel->setFrameShape(QFrame::Box);

    ImgPrawo = new toolkit::LabelButton(m_form);
    ImgPrawo->setGeometry(place(3720, 7200, 750, 450));
    ImgPrawo->setMouseTracking(true);
    connect(ImgPrawo, &toolkit::LabelButton::clicked, this, &Zor::ImgPrawo_Click);
    connect(ImgPrawo, &toolkit::LabelButton::doubleClicked, this, &Zor::ImgPrawo_DblClick);
    connect(ImgPrawo, &toolkit::LabelButton::mouseMoved, this, &Zor::ImgPrawo_MouseMove);

    ImgLewo = new toolkit::LabelButton(m_form);
    ImgLewo->setGeometry(place(360, 7200, 750, 450));
    ImgLewo->setMouseTracking(true);
    connect(ImgLewo, &toolkit::LabelButton::clicked, this, &Zor::ImgLewo_Click);
    connect(ImgLewo, &toolkit::LabelButton::doubleClicked, this, &Zor::ImgLewo_DblClick);
    connect(ImgLewo, &toolkit::LabelButton::mouseMoved, this, &Zor::ImgLewo_MouseMove);

    ImgBanner = new toolkit::LabelButton(m_form);
    ImgBanner->setGeometry(place(5040, 7080, 6000, 750));
    ImgBanner->setPixmap(QPixmap(QStringLiteral(":/pictures/banner.jpg")));
    ImgBanner->setScaledContents(true);
    ImgBanner->setCursor(Qt::CrossCursor);
    connect(ImgBanner, &toolkit::LabelButton::clicked, this, &Zor::ImgBanner_Click);

    Shape2 = new toolkit::Outline(QColor(0x80, 0x80, 0x80), 1, m_form);
    Shape2->setGeometry(place(120, 840, 11535, 7320));
    Shape1 = new toolkit::Outline(Qt::white, 1, m_form);
    Shape1->setGeometry(place(120, 840, 11535, 7320));

    Image1 = new toolkit::LabelButton(m_form);
    Image1->setGeometry(place(3000, 0, 6000, 750));
    Image1->setPixmap(QPixmap(QStringLiteral(":/pictures/title.jpg")));
    Image1->setScaledContents(true);
}

void Zor::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setFont(formFont(9.0));
    mnuPlik = bar->addMenu(QStringLiteral("&Plik"));
    mnuHaslo = mnuPlik->addMenu(QStringLiteral("&Hasło"));
    mnuNowe = mnuHaslo->addAction(QStringLiteral("&Nowe"));
    mnuNowe->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuZpliku = mnuHaslo->addAction(QStringLiteral("Z &pliku"));
    mnuZpliku->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuUsun = mnuHaslo->addAction(QStringLiteral("&Usuń"));
    mnuUsun->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    mnuMuzyka = mnuPlik->addAction(QStringLiteral("&Muzyka"));
    mnuMuzyka->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    mnuMuzyka->setCheckable(true);
    mnuMuzyka->setChecked(true);
    mnuKrecha1 = mnuPlik->addSeparator();
    mnuWyjscie = mnuPlik->addAction(QStringLiteral("&Wyjście"));
    mnuWyjscie->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    mnuOprogramie = bar->addMenu(QStringLiteral("&O programie"));
    mnuAutorzyhasel = mnuOprogramie->addAction(QStringLiteral("A&utorzy haseł"));
    mnuAktualizacja = mnuOprogramie->addAction(QStringLiteral("A&ktualizacja"));
    mnuInfo = bar->addAction(QStringLiteral("&Info"));

    // The shortcuts belong to the window, so they work while no menu is open.
    for (QAction* action : {mnuNowe, mnuZpliku, mnuUsun, mnuMuzyka, mnuWyjscie}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }

    connect(mnuMuzyka, &QAction::triggered, this, [this] {
        // Qt has already flipped the mark; the handler decides from the mark as it was.
        mnuMuzyka->setChecked(!mnuMuzyka->isChecked());
        mnuMuzyka_Click();
    });
    connect(mnuWyjscie, &QAction::triggered, this, &Zor::mnuWyjscie_Click);
    connect(mnuNowe, &QAction::triggered, this, &Zor::mnuNowe_Click);
    connect(mnuZpliku, &QAction::triggered, this, &Zor::mnuZpliku_Click);
    connect(mnuUsun, &QAction::triggered, this, &Zor::mnuUsun_Click);
    connect(mnuAutorzyhasel, &QAction::triggered, this, &Zor::mnuAutorzyhasel_Click);
    connect(mnuAktualizacja, &QAction::triggered, this, &Zor::mnuAktualizacja_Click);
    connect(mnuInfo, &QAction::triggered, this, &Zor::mnuInfo_Click);
}

void Zor::setHeightTwips(int twips) {
    m_heightTwips = twips;
}

void Zor::setWidthTwips(int twips) {
    m_widthTwips = twips;
}

void Zor::Form_Load() {
    ImgLewo->setPixmap(ImgLewo1->pixmap());
    ImgPrawo->setPixmap(ImgPrawo1->pixmap());
    Sound->setFileName(m_program.musicFolder() + QStringLiteral("/probe.mid"));
    Sound->setCommand(QStringLiteral("open"));
    Sound->setCommand(QStringLiteral("play"));
}

void Zor::closeEvent(QCloseEvent* event) {
    if (m_program.ended()) {
        event->accept();
        return;
    }
    // A disabled window (a dialog is open) does not close.
    bool cancel = !isEnabled();
    if (!cancel) {
        Form_Unload(cancel);
    }
    if (cancel) {
        event->ignore();
    } else {
        event->accept();
    }
}

void Zor::Form_Unload(bool& cancel) {
    if (m_program.messages().ask(this, QStringLiteral("Wyjście"),
                                 QStringLiteral("Na pewno chcesz wyjść z programu?"))) {
        m_program.end(0);
    } else {
        cancel = true;
    }
}

void Zor::mnuWyjscie_Click() {
    if (m_program.messages().ask(this, QStringLiteral("Wyjście"),
                                 QStringLiteral("Na pewno chcesz wyjść z programu?"))) {
        m_program.end(0);
    }
}

bool Zor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_form && event->type() == QEvent::MouseMove && isEnabled()) {
        Form_MouseMove();
    }
    return QMainWindow::eventFilter(watched, event);
}

void Zor::Form_MouseMove() {
    ImgLewo->setPixmap(ImgLewo1->pixmap());
    ImgPrawo->setPixmap(ImgPrawo1->pixmap());
}

void Zor::ImgLewo_MouseMove() {
    ImgLewo->setPixmap(ImgLewo2->pixmap());
    ImgPrawo->setPixmap(ImgPrawo1->pixmap());
}

void Zor::ImgPrawo_MouseMove() {
    ImgPrawo->setPixmap(ImgPrawo2->pixmap());
    ImgLewo->setPixmap(ImgLewo1->pixmap());
}

void Zor::List_Click() {
    const store::EntryTables& tables = m_program.store().tables();
    const int count = tables.PhraseCount;
    for (int i = 1; i <= count; ++i) {
        if (List->List(List->ListIndex()) == tables.PhraseNames[i]) {
            Text->setPlainText(tables.PhraseTexts[i]);
            return;
        }
    }
}

void Zor::List_Change() {
    List->update();
}

void Zor::ImgLewo_Click() {
    const int i = List->ListIndex();
    if (i > 0) {
        List->setListIndex(i - 1);
    }
}

void Zor::ImgLewo_DblClick() {
    ImgLewo_Click();
}

void Zor::ImgPrawo_Click() {
    // The list refuses an index past its last item; then nothing happens.
    List->setListIndex(List->ListIndex() + 1);
}

void Zor::ImgPrawo_DblClick() {
    ImgPrawo_Click();
}

void Zor::mnuMuzyka_Click() {
    if (mnuMuzyka->isChecked()) {
        mnuMuzyka->setChecked(false);
        Sound->setCommand(QStringLiteral("pause"));
    } else {
        mnuMuzyka->setChecked(true);
        Sound->setCommand(QStringLiteral("play"));
    }
}

void Zor::Timer_Timer() {
    const qint32 position = Sound->position();
    const qint32 length = Sound->length();
    if (position == length) {
        Sound->setCommand(QStringLiteral("Next"));
        Sound->setCommand(QStringLiteral("Play"));
    }
}

void Zor::mnuNowe_Click() {
    setEnabled(false);
    m_program.noweHaslo().show();
}

void Zor::mnuZpliku_Click() {
    setEnabled(false);
    m_program.message().show();
}

void Zor::mnuUsun_Click() {
    editing::deleteChosenEntry(m_program);
}

void Zor::mnuAutorzyhasel_Click() {
    const store::EntryTables& tables = m_program.store().tables();
    const QString lineBreak = QStringLiteral("\n\r"); // LF then CR, as the list was always made
    QString names;
    for (int i = 1; i <= tables.AuthorCount; ++i) {
        names += tables.AuthorNames[i] + lineBreak;
    }
    const QString caption =
        lineBreak + QStringLiteral("Autorami haseł są:") + lineBreak + lineBreak + names;
    m_program.autorzy().Label->setText(caption);
    setEnabled(false);
    m_program.autorzy().show();
}

void Zor::mnuAktualizacja_Click() {
    setEnabled(false);
    m_program.aktualizacja().show();
}

void Zor::mnuInfo_Click() {
    setEnabled(false);
    m_program.info().show();
}

void Zor::ImgBanner_Click() {
    m_program.opener().open(this, PublisherAddress);
}

bool Zor::Wpisz() {
    return !m_program.store().Wpisz().has_value();
}

void Zor::Show() {
    show();
    raise();
    activateWindow();
}

void Zor::shutDown() {
    Timer->stop();
    Sound->setCommand(QStringLiteral("pause"));
    hide();
}
