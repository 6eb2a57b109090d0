// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "main_window/MainWindow.h"

#include "model/EntryDatabase.h"
#include "model/EntrySearch.h"
#include "model/HeadwordList.h"
#include "model/HeadwordMatcher.h"
#include "model/Messages.h"
#include "model/WordForms.h"
#include "music/MidiPlayer.h"
#include "toolkit/AddressOpener.h"
#include "toolkit/LabelButton.h"
#include "toolkit/Look.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/Outline.h"
#include "toolkit/SimpleComboBox.h"
#include "toolkit/Twips.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

namespace main_window {

using music::MidiCommand;
using toolkit::blackAndWhite;

const QString MainWindow::PublisherAddress = QStringLiteral("https://www.korvalen.example/");
const QString MainWindow::Title = QStringLiteral("Korvalen 1.0");
using toolkit::formFont;

namespace {

// Behind the words a search found in the description, under black letters.
const QColor FoundBackground(0xFF, 0xD7, 0x00);

// The icon, read as the PNG it is: a reader left to find the format itself first loads every
// image format plugin to ask each whether it reads PNG.
QIcon programIcon() {
    QImageReader reader(QStringLiteral(":/pictures/icon.png"), "png");
    reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(reader.read()));
}

QLabel* holder(QWidget* parent, const QString& picture, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setPixmap(QPixmap(picture));
    label->setFrameShape(QFrame::Box);
    label->hide();
    return label;
}

} // namespace

MainWindow::MainWindow(model::EntryDatabase& model, toolkit::MessageBoxes& messages,
                       toolkit::AddressOpener& opener, std::unique_ptr<music::MidiPlayer> player,
                       QString musicFolder, const model::WordForms& forms)
    : m_model(model)
    , m_forms(forms)
    , m_headwords(new model::HeadwordList(model, this))
    , m_messages(messages)
    , m_opener(opener)
    , m_musicFolder(std::move(musicFolder))
    , m_form(new QWidget(this))
    , m_dpi(toolkit::layoutDpi()) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(Title);
    setWindowIcon(programIcon());
    blackAndWhite(this);
    setCentralWidget(m_form);
    m_form->setFixedSize(toolkit::twipsToPixels(11910, m_dpi), toolkit::twipsToPixels(8340, m_dpi));
    m_form->setMouseTracking(true);
    m_form->installEventFilter(this);
    buildControls();
    buildMenus();
    setFixedSize(sizeHint());
    Sound = std::move(player);

    connect(&m_model, &model::EntryDatabase::changed, this, &MainWindow::follow);
    connect(&m_model, &model::EntryDatabase::historyChanged, this, &MainWindow::showUndoCaption);
    showUndoCaption();

    m_diskWatch = new QTimer(this);
    m_diskWatch->setInterval(1000);
    connect(m_diskWatch, &QTimer::timeout, this, &MainWindow::lookAtTheDisk);
    m_diskWatch->start();
}

MainWindow::~MainWindow() = default;

QRect MainWindow::place(int left, int top, int width, int height) const {
    return toolkit::twipsRect(left, top, width, height, m_dpi);
}

void MainWindow::buildControls() {
    setObjectName(QStringLiteral("Zor"));
    m_form->setObjectName(QStringLiteral("form"));
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(2000);
    connect(Timer, &QTimer::timeout, this, &MainWindow::Timer_Timer);
    Timer->start();

    List = new toolkit::SimpleComboBox(m_form);
    List->setObjectName(QStringLiteral("List"));
    List->setGeometry(place(360, 1080, 4095, 5700));
    List->setModel(m_headwords);
    List->setMatcher(model::findTyped);
    List->setFont(formFont(9.75));
    blackAndWhite(List->editField());
    blackAndWhite(List->listBox());
    toolkit::frameField(List->editField());
    List->listBox()->setFrameShape(QFrame::Box);
    List->setAccessibleName(QStringLiteral("Hasła"));
    List->editField()->setAccessibleName(QStringLiteral("Szukaj hasła"));
    List->listBox()->setAccessibleName(QStringLiteral("Hasła"));
    List->editField()->installEventFilter(this);
    connect(List, &toolkit::SimpleComboBox::Click, this, &MainWindow::List_Click);
    connect(List, &toolkit::SimpleComboBox::Change, this, &MainWindow::List_Change);

    Text = new QPlainTextEdit(m_form);
    Text->setObjectName(QStringLiteral("Text"));
    Text->setGeometry(place(4680, 1050, 6735, 5715));
    Text->setFont(formFont(9.75));
    Text->setReadOnly(true);
    Text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Read with the cursor keys too; Tab goes on to the next control.
    Text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Text->setTabChangesFocus(true);
    blackAndWhite(Text);
    Text->setFrameShape(QFrame::Box);
    Text->setAccessibleName(QStringLiteral("Opis hasła"));

    ImgPrawo2 =
        holder(m_form, QStringLiteral(":/pictures/prawo2.jpg"), QStringLiteral("ImgPrawo2"));
    ImgPrawo2->setGeometry(place(1440, 600, 810, 510));
    ImgPrawo1 =
        holder(m_form, QStringLiteral(":/pictures/prawo1.jpg"), QStringLiteral("ImgPrawo1"));
    ImgPrawo1->setGeometry(place(1440, 0, 810, 510));
    ImgLewo2 = holder(m_form, QStringLiteral(":/pictures/lewo2.jpg"), QStringLiteral("ImgLewo2"));
    ImgLewo2->setGeometry(place(360, 600, 810, 510));
    ImgLewo1 = holder(m_form, QStringLiteral(":/pictures/lewo1.jpg"), QStringLiteral("ImgLewo1"));
    ImgLewo1->setGeometry(place(360, 0, 810, 510));

    LblHasel = new QLabel(QStringLiteral("0 haseł"), m_form);
    LblHasel->setObjectName(QStringLiteral("LblHasel"));
    LblHasel->setGeometry(place(1620, 7290, 1575, 300));
    LblHasel->setFont(formFont(9.75, true));
    LblHasel->setAlignment(Qt::AlignCenter);
    LblHasel->setFrameShape(QFrame::Box);

    ImgPrawo = new toolkit::LabelButton(m_form);
    ImgPrawo->setObjectName(QStringLiteral("ImgPrawo"));
    ImgPrawo->setGeometry(place(3720, 7200, 750, 450));
    ImgPrawo->setMouseTracking(true);
    ImgPrawo->setKind(toolkit::LabelButton::Kind::Button);
    ImgPrawo->setAccessibleName(QStringLiteral("Następne hasło"));
    connect(ImgPrawo, &toolkit::LabelButton::clicked, this, &MainWindow::ImgPrawo_Click);
    connect(ImgPrawo, &toolkit::LabelButton::doubleClicked, this, &MainWindow::ImgPrawo_DblClick);
    connect(ImgPrawo, &toolkit::LabelButton::mouseMoved, this, &MainWindow::ImgPrawo_MouseMove);

    ImgLewo = new toolkit::LabelButton(m_form);
    ImgLewo->setObjectName(QStringLiteral("ImgLewo"));
    ImgLewo->setGeometry(place(360, 7200, 750, 450));
    ImgLewo->setMouseTracking(true);
    ImgLewo->setKind(toolkit::LabelButton::Kind::Button);
    ImgLewo->setAccessibleName(QStringLiteral("Poprzednie hasło"));
    connect(ImgLewo, &toolkit::LabelButton::clicked, this, &MainWindow::ImgLewo_Click);
    connect(ImgLewo, &toolkit::LabelButton::doubleClicked, this, &MainWindow::ImgLewo_DblClick);
    connect(ImgLewo, &toolkit::LabelButton::mouseMoved, this, &MainWindow::ImgLewo_MouseMove);

    ImgBanner = new toolkit::LabelButton(m_form);
    ImgBanner->setObjectName(QStringLiteral("ImgBanner"));
    ImgBanner->setGeometry(place(5040, 7080, 6000, 750));
    ImgBanner->setPixmap(QPixmap(QStringLiteral(":/pictures/banner.jpg")));
    ImgBanner->setScaledContents(true);
    ImgBanner->setCursor(Qt::CrossCursor);
    ImgBanner->setKind(toolkit::LabelButton::Kind::Link);
    ImgBanner->setAccessibleName(QStringLiteral("Strona wydawcy"));
    ImgBanner->setAccessibleDescription(PublisherAddress);
    connect(ImgBanner, &toolkit::LabelButton::clicked, this, &MainWindow::ImgBanner_Click);

    Shape2 = new toolkit::Outline(QColor(0x80, 0x80, 0x80), 1, m_form);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setGeometry(place(120, 840, 11535, 7320));
    Shape1 = new toolkit::Outline(Qt::white, 1, m_form);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(place(120, 840, 11535, 7320));

    Image1 = new toolkit::LabelButton(m_form);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(place(3000, 0, 6000, 750));
    Image1->setPixmap(QPixmap(QStringLiteral(":/pictures/title.jpg")));
    Image1->setScaledContents(true);
    Image1->setAccessibleName(QStringLiteral("Korvalen 1.0"));

    // In the strip between the description and the banner, clear of every other control.
    LblStan = new QLabel(m_form);
    LblStan->setObjectName(QStringLiteral("LblStan"));
    LblStan->setGeometry(place(360, 6810, 11055, 255));
    LblStan->setFont(formFont(9.0));
    LblStan->setStyleSheet(QStringLiteral("color: #ffff80;"));
    LblStan->setTextFormat(Qt::PlainText);
    LblStan->setAccessibleName(QStringLiteral("Komunikat"));

    // Tab goes through the list, the description, the arrows from left to right and the
    // banner.
    setTabOrder(List->editField(), List->listBox());
    setTabOrder(List->listBox(), Text);
    setTabOrder(Text, ImgLewo);
    setTabOrder(ImgLewo, ImgPrawo);
    setTabOrder(ImgPrawo, ImgBanner);

    // The description's double click and Enter, and the mouse's back and forward buttons
    // wherever on the window they are pressed.
    for (QWidget* control : m_form->findChildren<QWidget*>()) {
        control->installEventFilter(this);
    }
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setFont(formFont(9.0));
    toolkit::readableMenuBar(bar);

    // The menus and their items, in the order they appear. A row with a menu makes a submenu
    // of its parent (the bar when it has none); an item without a caption is a separator. An
    // item's shortcut belongs to the window, so it works while no menu is open.
    struct Row {
        QMenu* MainWindow::*parent = nullptr;
        QMenu* MainWindow::*menu = nullptr;
        QAction* MainWindow::*item = nullptr;
        const char* caption = nullptr;
        QKeyCombination shortcut = Qt::Key_unknown;
        const char* name = nullptr;
        const char* menuActionName = nullptr; // a menu's own entry in its parent
        void (MainWindow::*slot)() = nullptr;
        bool mark = false; // a check mark, on at the start
    };
    static constexpr Row Rows[] = {
        {.menu = &MainWindow::mnuPlik,
         .caption = "&Plik",
         .name = "mnuPlik",
         .menuActionName = "mnuPlikAction"},
        {.parent = &MainWindow::mnuPlik,
         .menu = &MainWindow::mnuHaslo,
         .caption = "&Hasło",
         .name = "mnuHaslo"},
        {.parent = &MainWindow::mnuHaslo,
         .item = &MainWindow::mnuNowe,
         .caption = "&Nowe",
         .shortcut = Qt::CTRL | Qt::Key_N,
         .name = "mnuNowe",
         .slot = &MainWindow::mnuNowe_Click},
        {.parent = &MainWindow::mnuHaslo,
         .item = &MainWindow::mnuZpliku,
         .caption = "Z &pliku",
         .shortcut = Qt::CTRL | Qt::Key_P,
         .name = "mnuZpliku",
         .slot = &MainWindow::mnuZpliku_Click},
        {.parent = &MainWindow::mnuHaslo,
         .item = &MainWindow::mnuUsun,
         .caption = "&Usuń",
         .shortcut = Qt::CTRL | Qt::Key_D,
         .name = "mnuUsun",
         .slot = &MainWindow::mnuUsun_Click},
        {.parent = &MainWindow::mnuHaslo, .item = &MainWindow::mnuKrecha2, .name = "mnuKrecha2"},
        {.parent = &MainWindow::mnuHaslo,
         .item = &MainWindow::mnuSzukaj,
         .caption = "&Szukaj w opisach",
         .shortcut = Qt::CTRL | Qt::Key_F,
         .name = "mnuSzukaj",
         .slot = &MainWindow::mnuSzukaj_Click},
        {.parent = &MainWindow::mnuHaslo,
         .item = &MainWindow::mnuPopraw,
         .caption = "P&opraw hasło",
         .shortcut = Qt::CTRL | Qt::Key_E,
         .name = "mnuPopraw",
         .slot = &MainWindow::mnuPopraw_Click},
        {.parent = &MainWindow::mnuHaslo,
         .item = &MainWindow::mnuCofnij,
         .caption = "&Cofnij",
         .shortcut = Qt::CTRL | Qt::Key_Z,
         .name = "mnuCofnij",
         .slot = &MainWindow::mnuCofnij_Click},
        {.parent = &MainWindow::mnuHaslo,
         .item = &MainWindow::mnuPonow,
         .caption = "Ponó&w",
         .shortcut = Qt::CTRL | Qt::SHIFT | Qt::Key_Z,
         .name = "mnuPonow",
         .slot = &MainWindow::mnuPonow_Click},
        {.parent = &MainWindow::mnuPlik,
         .item = &MainWindow::mnuMuzyka,
         .caption = "&Muzyka",
         .shortcut = Qt::CTRL | Qt::Key_M,
         .name = "mnuMuzyka",
         .slot = &MainWindow::mnuMuzyka_Click,
         .mark = true},
        {.parent = &MainWindow::mnuPlik, .item = &MainWindow::mnuKrecha1, .name = "mnuKrecha1"},
        {.parent = &MainWindow::mnuPlik,
         .item = &MainWindow::mnuWyjscie,
         .caption = "&Wyjście",
         .shortcut = Qt::CTRL | Qt::Key_Q,
         .name = "mnuWyjscie",
         .slot = &MainWindow::mnuWyjscie_Click},
        {.menu = &MainWindow::mnuOprogramie, .caption = "&O programie", .name = "mnuOprogramie"},
        {.parent = &MainWindow::mnuOprogramie,
         .item = &MainWindow::mnuAutorzyhasel,
         .caption = "A&utorzy haseł",
         .name = "mnuAutorzyhasel",
         .slot = &MainWindow::mnuAutorzyhasel_Click},
        {.parent = &MainWindow::mnuOprogramie,
         .item = &MainWindow::mnuAktualizacja,
         .caption = "A&ktualizacja",
         .name = "mnuAktualizacja",
         .slot = &MainWindow::mnuAktualizacja_Click},
        {.item = &MainWindow::mnuInfo,
         .caption = "&Info",
         .name = "mnuInfo",
         .slot = &MainWindow::mnuInfo_Click},
        // What this program adds: the history and the text size.
        {.menu = &MainWindow::mnuWidok, .caption = "&Widok", .name = "mnuWidok"},
        {.parent = &MainWindow::mnuWidok,
         .item = &MainWindow::mnuWstecz,
         .caption = "&Wstecz",
         .shortcut = Qt::ALT | Qt::Key_Left,
         .name = "mnuWstecz",
         .slot = &MainWindow::mnuWstecz_Click},
        {.parent = &MainWindow::mnuWidok,
         .item = &MainWindow::mnuDalej,
         .caption = "&Dalej",
         .shortcut = Qt::ALT | Qt::Key_Right,
         .name = "mnuDalej",
         .slot = &MainWindow::mnuDalej_Click},
        {.parent = &MainWindow::mnuWidok, .item = &MainWindow::mnuKrecha3, .name = "mnuKrecha3"},
        {.parent = &MainWindow::mnuWidok,
         .item = &MainWindow::mnuPowieksz,
         .caption = "&Większy tekst",
         .shortcut = Qt::CTRL | Qt::Key_Plus,
         .name = "mnuPowieksz",
         .slot = &MainWindow::mnuPowieksz_Click},
        {.parent = &MainWindow::mnuWidok,
         .item = &MainWindow::mnuPomniejsz,
         .caption = "&Mniejszy tekst",
         .shortcut = Qt::CTRL | Qt::Key_Minus,
         .name = "mnuPomniejsz",
         .slot = &MainWindow::mnuPomniejsz_Click},
        {.parent = &MainWindow::mnuWidok,
         .item = &MainWindow::mnuZwyklyRozmiar,
         .caption = "&Zwykły tekst",
         .shortcut = Qt::CTRL | Qt::Key_0,
         .name = "mnuZwyklyRozmiar",
         .slot = &MainWindow::mnuZwyklyRozmiar_Click},
    };

    for (const Row& row : Rows) {
        QMenu* parent = row.parent ? this->*row.parent : nullptr;
        const QString caption = QString::fromUtf8(row.caption);
        if (row.menu) {
            QMenu* menu = parent ? parent->addMenu(caption) : bar->addMenu(caption);
            menu->setObjectName(QString::fromLatin1(row.name));
            if (row.menuActionName) {
                menu->menuAction()->setObjectName(QString::fromLatin1(row.menuActionName));
            }
            this->*row.menu = menu;
            continue;
        }
        QAction* action = !row.caption ? parent->addSeparator()
                          : parent     ? parent->addAction(caption)
                                       : bar->addAction(caption);
        action->setObjectName(QString::fromLatin1(row.name));
        this->*row.item = action;
        if (row.shortcut.key() != Qt::Key_unknown) {
            action->setShortcut(QKeySequence(row.shortcut));
            action->setShortcutContext(Qt::WindowShortcut);
            addAction(action);
        }
        if (row.mark) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (!row.slot) {
            continue;
        }
        const auto slot = row.slot;
        if (action->isCheckable()) {
            connect(action, &QAction::triggered, this, [this, action, slot] {
                // Qt has already flipped the mark; the handler decides from the mark as it was.
                action->setChecked(!action->isChecked());
                (this->*slot)();
            });
        } else {
            connect(action, &QAction::triggered, this, slot);
        }
    }
    // Ponów has the second key other programs give redo.
    mnuPonow->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Plus is Shift+= on many keyboards, and a keyboard without a plus key of its own gives =.
    mnuPowieksz->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus),
                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus),
                               QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    showHistoryState();
}

void MainWindow::Form_Load() {
    ImgLewo->setPixmap(ImgLewo1->pixmap());
    ImgPrawo->setPixmap(ImgPrawo1->pixmap());
    Sound->setFileName(m_musicFolder + QStringLiteral("/probe.mid"));
    Sound->setCommand(MidiCommand::Open);
    Sound->setCommand(MidiCommand::Play);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_ending) {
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

bool MainWindow::askToLeave() {
    return m_messages.ask(this, QStringLiteral("Wyjście"),
                          QStringLiteral("Na pewno chcesz wyjść z programu?"));
}

void MainWindow::Form_Unload(bool& cancel) {
    if (askToLeave()) {
        emit exitConfirmed();
    } else {
        cancel = true;
    }
}

void MainWindow::mnuWyjscie_Click() {
    if (askToLeave()) {
        emit exitConfirmed();
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_form && event->type() == QEvent::MouseMove && isEnabled()) {
        Form_MouseMove();
    }
    if (event->type() == QEvent::MouseButtonPress && mnuWstecz && isEnabled()) {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::BackButton || button == Qt::ForwardButton) {
            (button == Qt::BackButton ? mnuWstecz : mnuDalej)->trigger();
            return true;
        }
    }
    if (!Text) {
        return QMainWindow::eventFilter(watched, event); // still being made
    }
    // A double click on a word of the description, or Enter in it, looks the word up; the
    // text is not selected, as the box only shows it.
    if (watched == Text->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* click = static_cast<QMouseEvent*>(event);
        if (click->button() == Qt::LeftButton) {
            lookUpAt(Text->cursorForPosition(click->position().toPoint()).position());
            return true;
        }
    }
    if (watched == Text && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            lookUpAt(Text->textCursor().position())) {
            return true;
        }
    }
    // Ctrl and the wheel over the description size the text as Ctrl+plus and Ctrl+minus do.
    if (watched == Text->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int delta = wheel->angleDelta().y();
            if (delta != 0) {
                changeTextSize(m_textSize + (delta > 0 ? TextSizeStep : -TextSizeStep));
            }
            return true;
        }
    }
    // The list's edit field would take Ctrl+Z (its own undo) and Ctrl+E (end of line) for
    // itself; the window's menu keys go to the menu, but for the undo and redo of what was
    // typed in the field, which the field keeps while it has any.
    if (List && watched == List->editField() &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        if (fieldTakes(pressed)) {
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept(); // no shortcut: the key press comes to the field
                return true;
            }
            // Ctrl+Y is no redo key of the field's own on every system.
            if (pressed == QKeySequence(Qt::CTRL | Qt::Key_Y)) {
                List->editField()->redo();
                return true;
            }
            return false;
        }
        if (event->type() == QEvent::ShortcutOverride) {
            for (const QAction* action : actions()) {
                if (action->isEnabled() && action->shortcuts().contains(pressed)) {
                    event->ignore();
                    return true;
                }
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::fieldTakes(const QKeySequence& pressed) const {
    const QLineEdit* field = List->editField();
    if (pressed == QKeySequence(Qt::CTRL | Qt::Key_Z)) {
        return field->isUndoAvailable();
    }
    if (pressed == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) ||
        pressed == QKeySequence(Qt::CTRL | Qt::Key_Y)) {
        return field->isRedoAvailable();
    }
    return false;
}

void MainWindow::showEvent(QShowEvent* event) {
    if (!m_shownBefore) {
        m_shownBefore = true;
        m_awaitingFrame = true;
        centreOnScreen();
        // The frame may become known without an event of this window's own (the window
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
    QMainWindow::showEvent(event);
}

bool MainWindow::event(QEvent* event) {
    const bool result = QMainWindow::event(event);
    // A window manager that frames the window moves it: centred again at once, not at the
    // next look.
    if (event->type() == QEvent::Move) {
        keepCentredOnceFramed();
    }
    return result;
}

// A window manager puts its frame round the window as it maps it, after the first centring,
// and may place it by its own rule; while the frame settles, the window framed is centred
// again. A few times at most, so as never to fight a window manager that insists. Without a
// window manager no frame ever comes, and the waiting ends.
void MainWindow::keepCentredOnceFramed() {
    if (!m_awaitingFrame || m_recentrings >= MaxRecentrings) {
        return;
    }
    // Asked of the window system's window: the widget's own idea of its frame can stay the
    // one it had before the window manager framed it.
    QWindow* window = windowHandle();
    const QScreen* onScreen = screen();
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

void MainWindow::centreOnScreen() {
    const QScreen* onScreen = screen();
    if (!onScreen) {
        return;
    }
    QRect frame = frameGeometry();
    frame.moveCenter(onScreen->availableGeometry().center());
    move(frame.topLeft());
}

void MainWindow::Form_MouseMove() {
    ImgLewo->setPixmap(ImgLewo1->pixmap());
    ImgPrawo->setPixmap(ImgPrawo1->pixmap());
}

void MainWindow::ImgLewo_MouseMove() {
    ImgLewo->setPixmap(ImgLewo2->pixmap());
    ImgPrawo->setPixmap(ImgPrawo1->pixmap());
}

void MainWindow::ImgPrawo_MouseMove() {
    ImgPrawo->setPixmap(ImgPrawo2->pixmap());
    ImgLewo->setPixmap(ImgLewo1->pixmap());
}

void MainWindow::List_Click() {
    // The row's description (that of the first entry with exactly its headword); with no
    // row chosen the text stays as it was.
    const QVariant description =
        List->ListData(List->ListIndex(), model::HeadwordList::DescriptionRole);
    if (description.isValid()) {
        showDescription(description.toString());
        noteRowShown();
    }
}

// A description shown anew, without the marks of a search.
void MainWindow::showDescription(const QString& description) {
    Text->setExtraSelections({});
    Text->setPlainText(description);
}

void MainWindow::List_Change() {
    List->update();
}

void MainWindow::ImgLewo_Click() {
    const int i = List->ListIndex();
    if (i > 0) {
        List->setListIndex(i - 1);
    }
}

void MainWindow::ImgLewo_DblClick() {
    ImgLewo_Click();
}

void MainWindow::ImgPrawo_Click() {
    // The list refuses an index past its last item; then nothing happens.
    List->setListIndex(List->ListIndex() + 1);
}

void MainWindow::ImgPrawo_DblClick() {
    ImgPrawo_Click();
}

void MainWindow::mnuMuzyka_Click() {
    if (mnuMuzyka->isChecked()) {
        mnuMuzyka->setChecked(false);
        Sound->setCommand(MidiCommand::Pause);
    } else {
        mnuMuzyka->setChecked(true);
        Sound->setCommand(MidiCommand::Play);
    }
}

void MainWindow::Timer_Timer() {
    const qint32 position = Sound->position();
    const qint32 length = Sound->length();
    if (position == length) {
        Sound->setCommand(MidiCommand::Rewind);
        Sound->setCommand(MidiCommand::Play);
    }
}

void MainWindow::mnuNowe_Click() {
    emit newEntryRequested();
}

void MainWindow::mnuZpliku_Click() {
    emit importRequested();
}

void MainWindow::mnuSzukaj_Click() {
    emit searchRequested();
}

void MainWindow::mnuPopraw_Click() {
    const int current = List->ListIndex();
    emit correctionRequested(current >= 0 ? List->List(current) : QString());
}

void MainWindow::mnuCofnij_Click() {
    emit undoRequested();
}

void MainWindow::mnuPonow_Click() {
    emit redoRequested();
}

void MainWindow::chooseEntry(int slot) {
    const int row = m_headwords->rowOfSlot(slot);
    if (row >= 0) {
        List->setListIndex(row);
    }
}

void MainWindow::showFound(int slot, const QString& query) {
    // The history notes the entry itself, not the row's first entry on the way to it.
    const bool stepping = m_steppingThroughHistory;
    m_steppingThroughHistory = true;
    chooseEntry(slot);
    m_steppingThroughHistory = stepping;
    const std::optional<model::SlotEntry> entry = m_model.entryAt(slot);
    if (!entry || m_headwords->rowOfSlot(slot) < 0) {
        return;
    }
    noteShown(model::Entry{entry->headword, entry->description});
    if (Text->toPlainText() != entry->description) {
        showDescription(entry->description);
    }
    QTextCharFormat mark;
    mark.setBackground(FoundBackground);
    mark.setForeground(Qt::black);
    QList<QTextEdit::ExtraSelection> marks;
    for (const model::WordSpan& word :
         model::EntrySearch::matchingWords(entry->description, query, &m_forms)) {
        QTextCursor cursor(Text->document());
        cursor.setPosition(int(word.start));
        cursor.setPosition(int(word.end()), QTextCursor::KeepAnchor);
        marks.append({cursor, mark});
    }
    Text->setExtraSelections(marks);
    // The first word found in the middle of the box, where there is text enough around it.
    QTextCursor first(Text->document());
    first.setPosition(marks.isEmpty() ? 0 : marks.first().cursor.selectionStart());
    Text->setTextCursor(first);
    Text->centerCursor();
}

void MainWindow::entryCorrected(int slot, const QString& oldHeadword, const QString& newHeadword) {
    // The entry corrected is the current item: it stays chosen, under its new headword at its
    // place in the order, with its new description shown. What was typed above stays, but
    // for the old headword itself, which gives way to the new one.
    const QString typed = List->text();
    chooseEntry(slot);
    List->setText(typed == oldHeadword ? newHeadword : typed);
    showCount();
}

void MainWindow::undone(int slot) {
    // What the undo brought back or put back is chosen and shown; after the undo of an add or
    // an import the choice stays where it still can.
    if (slot > 0) {
        chooseEntry(slot);
        showCount();
    } else {
        refreshed(); // which shows the count too
    }
}

namespace {

// A change as the menu and the line under the description name it: "dodanie „Klon”".
QString changeName(const model::Change& change) {
    QString what;
    QString name = change.entry.headword;
    switch (change.kind) {
    case model::Change::Kind::Add:
        what = QStringLiteral("dodanie");
        break;
    case model::Change::Kind::Delete:
        what = QStringLiteral("usunięcie");
        break;
    case model::Change::Kind::Correct:
        what = QStringLiteral("poprawienie");
        break;
    case model::Change::Kind::Import:
        what = QStringLiteral("wczytanie pliku");
        name = change.fileName;
        break;
    }
    constexpr int Longest = 40;
    if (name.size() > Longest) {
        name = name.left(Longest - 1) + QChar(0x2026);
    }
    return QStringLiteral("%1 „%2”").arg(what, name);
}

// The item says what it will do, and is off when there is nothing.
void caption(QAction* item, const QString& command, const std::optional<model::Change>& change) {
    item->setEnabled(change.has_value());
    if (!change) {
        item->setText(command);
        return;
    }
    QString name = changeName(*change);
    name.replace(QLatin1Char('&'), QStringLiteral("&&")); // not an access key
    item->setText(command + QLatin1Char(' ') + name);
}

} // namespace

void MainWindow::showUndoCaption() {
    caption(mnuCofnij, QStringLiteral("&Cofnij"), m_model.lastChange());
    caption(mnuPonow, QStringLiteral("Ponó&w"), m_model.nextRedo());
}

void MainWindow::tellTakenBack(const model::DatabaseChange& change) {
    QString text;
    if (change.kind == model::DatabaseChange::Kind::Undone) {
        text = QStringLiteral("Cofnięto %1. Przywraca je Ponów (Ctrl+Shift+Z lub Ctrl+Y).")
                   .arg(changeName(*change.change));
    } else if (change.kind == model::DatabaseChange::Kind::Redone) {
        text = QStringLiteral("Ponowiono %1. Cofa je Cofnij (Ctrl+Z).")
                   .arg(changeName(*change.change));
    }
    // Cut to the line's width, the whole sentence kept for the pointer and screen readers.
    LblStan->setText(LblStan->fontMetrics().elidedText(text, Qt::ElideMiddle, LblStan->width()));
    LblStan->setToolTip(text);
    LblStan->setAccessibleDescription(text);
    // A screen reader hears of it as it comes.
    QAccessibleEvent told(LblStan, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&told);
}

void MainWindow::mnuUsun_Click() {
    const int current = List->ListIndex();
    emit deletionRequested(current >= 0 ? List->List(current) : QString());
}

void MainWindow::mnuAutorzyhasel_Click() {
    emit authorsRequested();
}

void MainWindow::mnuAktualizacja_Click() {
    emit updateRequested();
}

void MainWindow::mnuInfo_Click() {
    emit creditsRequested();
}

void MainWindow::ImgBanner_Click() {
    m_opener.open(this, PublisherAddress);
}

// The list's rows follow the model by themselves (m_headwords is made before these slots are
// connected, so it has followed each change when they run).

void MainWindow::follow(const model::DatabaseChange& change) {
    switch (change.kind) {
    case model::DatabaseChange::Kind::Loaded:
        reloaded();
        break;
    case model::DatabaseChange::Kind::Refreshed:
        // Another copy's change says nothing of this copy's undo.
        refreshed();
        return;
    case model::DatabaseChange::Kind::Added:
        entryAdded();
        break;
    case model::DatabaseChange::Kind::Deleted:
        entryRemoved();
        break;
    case model::DatabaseChange::Kind::Corrected:
        entryCorrected(change.slot, change.oldHeadword, change.headword);
        break;
    case model::DatabaseChange::Kind::Imported:
        // The database is read back at once, which Loaded tells.
        break;
    case model::DatabaseChange::Kind::Undone:
        undone(change.slot);
        break;
    case model::DatabaseChange::Kind::Redone:
        if (change.change && change.change->kind == model::Change::Kind::Delete) {
            entryRemoved(); // as the deletion itself
        } else {
            undone(change.slot);
        }
        break;
    }
    tellTakenBack(change);
    showHistoryState();
}

void MainWindow::entryAdded() {
    // The new row takes its place in the order; the current item and the description stay.
    showCount();
}

void MainWindow::entryRemoved() {
    // The deletion asked about the current item, and no other item is made current after
    // it. The description box keeps its text.
    List->setListIndex(-1);
    showCount();
}

void MainWindow::reloaded() {
    // Read anew in full: nothing is chosen, typed or shown.
    List->setText(QString());
    showDescription(QString());
    showCount();
}

void MainWindow::refreshed() {
    // Another copy's change read in: the chosen headword stays chosen when it is still
    // there, its description shown anew, and what was typed above the list stays.
    const int row = List->ListIndex();
    if (row >= 0) {
        const QString typed = List->text();
        List->setListIndex(row);
        List->setText(typed);
    }
    showCount();
    showHistoryState(); // an entry of the history may have gone with another copy's change
}

void MainWindow::lookAtTheDisk() {
    if (isVisible() && isEnabled() && m_model.diskChanged()) {
        // What a look at the disk meets is told when the user next changes the database: a
        // file that cannot be read refuses the change with its reason, a busy one is looked
        // at again, and the change's save removes a plain file the reading left.
        (void)m_model.refresh();
    }
}

void MainWindow::showCount() {
    LblHasel->setText(model::entryCountText(m_model.count()));
}

void MainWindow::setMainEnabled(bool enabled) {
    setEnabled(enabled);
}

void MainWindow::showMain() {
    show();
    raise();
    activateWindow();
}

void MainWindow::shutDown() {
    m_ending = true;
    m_diskWatch->stop();
    Timer->stop();
    Sound->setCommand(MidiCommand::Pause);
    hide();
}

// Looking up a word of the description.

// The word at a place of the description, the place at its start, in it or just after it;
// false when there is none there.
bool MainWindow::lookUpAt(int position) {
    const QString text = Text->toPlainText();
    for (const model::WordSpan& word : model::EntrySearch::words(text)) {
        if (word.start <= position && position <= word.end()) {
            lookUp(text.mid(word.start, word.length));
            return true;
        }
    }
    return false;
}

// The entry whose headword is the word, letter case aside, else the first in the list's order
// whose headword is one of the word's dictionary forms; without either the search is asked
// for, the word typed.
void MainWindow::lookUp(const QString& word) {
    const QStringList forms = m_forms.stems(word);
    int formRow = -1;
    for (int row = 0; row < m_headwords->rowCount(); ++row) {
        const QString headword = m_headwords->index(row).data().toString();
        if (headword.compare(word, Qt::CaseInsensitive) == 0) {
            List->setListIndex(row);
            return;
        }
        if (formRow < 0 && forms.contains(headword.toLower())) {
            formRow = row;
        }
    }
    if (formRow >= 0) {
        List->setListIndex(formRow);
    } else {
        emit lookUpMissed(word);
    }
}

// The history.

void MainWindow::noteShown(const model::Entry& entry) {
    if (m_steppingThroughHistory ||
        (m_shownAt >= 0 && m_shownAt < m_shown.size() && m_shown[m_shownAt] == entry)) {
        return;
    }
    m_shown.resize(m_shownAt + 1);
    m_shown.append(entry);
    if (m_shown.size() > HistoryLength) {
        m_shown.removeFirst();
    }
    m_shownAt = int(m_shown.size()) - 1;
    showHistoryState();
}

void MainWindow::noteRowShown() {
    const int row = List->ListIndex();
    if (row < 0) {
        return;
    }
    noteShown(model::Entry{List->List(row),
                           List->ListData(row, model::HeadwordList::DescriptionRole).toString()});
}

// The slot of the entry of the history, 0 when the database no longer holds it.
int MainWindow::slotOfShown(int at) const {
    const model::Entry& wanted = m_shown[at];
    const QList<model::Entry> entries = m_model.entries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].headword == wanted.headword &&
            entries[i].description == wanted.description) {
            return int(i) + 1;
        }
    }
    return 0;
}

void MainWindow::stepThroughHistory(int direction) {
    for (int at = m_shownAt + direction; at >= 0 && at < m_shown.size(); at += direction) {
        const int slot = slotOfShown(at);
        if (slot > 0) {
            m_shownAt = at;
            m_steppingThroughHistory = true;
            showFound(slot, QString());
            m_steppingThroughHistory = false;
            break;
        }
    }
    showHistoryState();
}

void MainWindow::showHistoryState() {
    const auto anyLeft = [this](int direction) {
        for (int at = m_shownAt + direction; at >= 0 && at < m_shown.size(); at += direction) {
            if (slotOfShown(at) > 0) {
                return true;
            }
        }
        return false;
    };
    mnuWstecz->setEnabled(anyLeft(-1));
    mnuDalej->setEnabled(anyLeft(+1));
}

void MainWindow::mnuWstecz_Click() {
    stepThroughHistory(-1);
}

void MainWindow::mnuDalej_Click() {
    stepThroughHistory(+1);
}

// The text size.

void MainWindow::setTextSize(int percent) {
    m_textSize = std::clamp(percent, MinTextSize, MaxTextSize);
    const QFont font = formFont(9.75 * m_textSize / 100.0);
    Text->setFont(font);
    List->setFont(font);
    mnuPowieksz->setEnabled(m_textSize < MaxTextSize);
    mnuPomniejsz->setEnabled(m_textSize > MinTextSize);
}

void MainWindow::changeTextSize(int percent) {
    const int before = m_textSize;
    setTextSize(percent);
    if (m_textSize != before) {
        emit textSizeChanged(m_textSize);
    }
}

void MainWindow::mnuPowieksz_Click() {
    changeTextSize(m_textSize + TextSizeStep);
}

void MainWindow::mnuPomniejsz_Click() {
    changeTextSize(m_textSize - TextSizeStep);
}

void MainWindow::mnuZwyklyRozmiar_Click() {
    changeTextSize(100);
}

} // namespace main_window
