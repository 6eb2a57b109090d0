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
    m_player = std::move(player);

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
    m_musicTimer = new QTimer(this);
    m_musicTimer->setObjectName(QStringLiteral("Timer"));
    m_musicTimer->setInterval(2000);
    connect(m_musicTimer, &QTimer::timeout, this, &MainWindow::replayFinishedMusic);
    m_musicTimer->start();

    m_list = new toolkit::SimpleComboBox(m_form);
    m_list->setObjectName(QStringLiteral("List"));
    m_list->setGeometry(place(360, 1080, 4095, 5700));
    m_list->setModel(m_headwords);
    m_list->setMatcher(model::findTyped);
    m_list->setFont(formFont(9.75));
    blackAndWhite(m_list->editField());
    blackAndWhite(m_list->listBox());
    toolkit::frameField(m_list->editField());
    m_list->listBox()->setFrameShape(QFrame::Box);
    m_list->setAccessibleName(QStringLiteral("Hasła"));
    m_list->editField()->setAccessibleName(QStringLiteral("Szukaj hasła"));
    m_list->listBox()->setAccessibleName(QStringLiteral("Hasła"));
    m_list->editField()->installEventFilter(this);
    connect(m_list, &toolkit::SimpleComboBox::chosen, this, &MainWindow::showChosenDescription);
    connect(m_list, &toolkit::SimpleComboBox::edited, this, &MainWindow::repaintList);

    m_descriptionBox = new QPlainTextEdit(m_form);
    m_descriptionBox->setObjectName(QStringLiteral("Text"));
    m_descriptionBox->setGeometry(place(4680, 1050, 6735, 5715));
    m_descriptionBox->setFont(formFont(9.75));
    m_descriptionBox->setReadOnly(true);
    m_descriptionBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_descriptionBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Read with the cursor keys too; Tab goes on to the next control.
    m_descriptionBox->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                              Qt::TextSelectableByKeyboard);
    m_descriptionBox->setTabChangesFocus(true);
    blackAndWhite(m_descriptionBox);
    m_descriptionBox->setFrameShape(QFrame::Box);
    m_descriptionBox->setAccessibleName(QStringLiteral("Opis hasła"));

    m_nextArrowLit =
        holder(m_form, QStringLiteral(":/pictures/prawo2.jpg"), QStringLiteral("ImgPrawo2"));
    m_nextArrowLit->setGeometry(place(1440, 600, 810, 510));
    m_nextArrow =
        holder(m_form, QStringLiteral(":/pictures/prawo1.jpg"), QStringLiteral("ImgPrawo1"));
    m_nextArrow->setGeometry(place(1440, 0, 810, 510));
    m_previousArrowLit =
        holder(m_form, QStringLiteral(":/pictures/lewo2.jpg"), QStringLiteral("ImgLewo2"));
    m_previousArrowLit->setGeometry(place(360, 600, 810, 510));
    m_previousArrow =
        holder(m_form, QStringLiteral(":/pictures/lewo1.jpg"), QStringLiteral("ImgLewo1"));
    m_previousArrow->setGeometry(place(360, 0, 810, 510));

    m_entryCount = new QLabel(QStringLiteral("0 haseł"), m_form);
    m_entryCount->setObjectName(QStringLiteral("LblHasel"));
    m_entryCount->setGeometry(place(1620, 7290, 1575, 300));
    m_entryCount->setFont(formFont(9.75, true));
    m_entryCount->setAlignment(Qt::AlignCenter);
    m_entryCount->setFrameShape(QFrame::Box);

    m_nextButton = new toolkit::LabelButton(m_form);
    m_nextButton->setObjectName(QStringLiteral("ImgPrawo"));
    m_nextButton->setGeometry(place(3720, 7200, 750, 450));
    m_nextButton->setMouseTracking(true);
    m_nextButton->setKind(toolkit::LabelButton::Kind::Button);
    m_nextButton->setAccessibleName(QStringLiteral("Następne hasło"));
    connect(m_nextButton, &toolkit::LabelButton::clicked, this, &MainWindow::chooseNextRow);
    connect(m_nextButton, &toolkit::LabelButton::doubleClicked, this,
            &MainWindow::chooseNextRowOnDoubleClick);
    connect(m_nextButton, &toolkit::LabelButton::mouseMoved, this, &MainWindow::lightNextArrow);

    m_previousButton = new toolkit::LabelButton(m_form);
    m_previousButton->setObjectName(QStringLiteral("ImgLewo"));
    m_previousButton->setGeometry(place(360, 7200, 750, 450));
    m_previousButton->setMouseTracking(true);
    m_previousButton->setKind(toolkit::LabelButton::Kind::Button);
    m_previousButton->setAccessibleName(QStringLiteral("Poprzednie hasło"));
    connect(m_previousButton, &toolkit::LabelButton::clicked, this, &MainWindow::choosePreviousRow);
    connect(m_previousButton, &toolkit::LabelButton::doubleClicked, this,
            &MainWindow::choosePreviousRowOnDoubleClick);
    connect(m_previousButton, &toolkit::LabelButton::mouseMoved, this,
            &MainWindow::lightPreviousArrow);

    m_banner = new toolkit::LabelButton(m_form);
    m_banner->setObjectName(QStringLiteral("ImgBanner"));
    m_banner->setGeometry(place(5040, 7080, 6000, 750));
    m_banner->setPixmap(QPixmap(QStringLiteral(":/pictures/banner.jpg")));
    m_banner->setScaledContents(true);
    m_banner->setCursor(Qt::CrossCursor);
    m_banner->setKind(toolkit::LabelButton::Kind::Link);
    m_banner->setAccessibleName(QStringLiteral("Strona wydawcy"));
    m_banner->setAccessibleDescription(PublisherAddress);
    connect(m_banner, &toolkit::LabelButton::clicked, this, &MainWindow::openPublisherSite);

    m_greyOutline = new toolkit::Outline(QColor(0x80, 0x80, 0x80), 1, m_form);
    m_greyOutline->setObjectName(QStringLiteral("Shape2"));
    m_greyOutline->setGeometry(place(120, 840, 11535, 7320));
    m_whiteOutline = new toolkit::Outline(Qt::white, 1, m_form);
    m_whiteOutline->setObjectName(QStringLiteral("Shape1"));
    m_whiteOutline->setGeometry(place(120, 840, 11535, 7320));

    m_titlePicture = new toolkit::LabelButton(m_form);
    m_titlePicture->setObjectName(QStringLiteral("Image1"));
    m_titlePicture->setGeometry(place(3000, 0, 6000, 750));
    m_titlePicture->setPixmap(QPixmap(QStringLiteral(":/pictures/title.jpg")));
    m_titlePicture->setScaledContents(true);
    m_titlePicture->setAccessibleName(QStringLiteral("Korvalen 1.0"));

    // In the strip between the description and the banner, clear of every other control.
    m_takenBackLine = new QLabel(m_form);
    m_takenBackLine->setObjectName(QStringLiteral("LblStan"));
    m_takenBackLine->setGeometry(place(360, 6810, 11055, 255));
    m_takenBackLine->setFont(formFont(9.0));
    m_takenBackLine->setStyleSheet(QStringLiteral("color: #ffff80;"));
    m_takenBackLine->setTextFormat(Qt::PlainText);
    m_takenBackLine->setAccessibleName(QStringLiteral("Komunikat"));

    // Tab goes through the list, the description, the arrows from left to right and the
    // banner.
    setTabOrder(m_list->editField(), m_list->listBox());
    setTabOrder(m_list->listBox(), m_descriptionBox);
    setTabOrder(m_descriptionBox, m_previousButton);
    setTabOrder(m_previousButton, m_nextButton);
    setTabOrder(m_nextButton, m_banner);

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
        {.menu = &MainWindow::m_fileMenu,
         .caption = "&Plik",
         .name = "mnuPlik",
         .menuActionName = "mnuPlikAction"},
        {.parent = &MainWindow::m_fileMenu,
         .menu = &MainWindow::m_entryMenu,
         .caption = "&Hasło",
         .name = "mnuHaslo"},
        {.parent = &MainWindow::m_entryMenu,
         .item = &MainWindow::m_newEntryAction,
         .caption = "&Nowe",
         .shortcut = Qt::CTRL | Qt::Key_N,
         .name = "mnuNowe",
         .slot = &MainWindow::requestNewEntry},
        {.parent = &MainWindow::m_entryMenu,
         .item = &MainWindow::m_importAction,
         .caption = "Z &pliku",
         .shortcut = Qt::CTRL | Qt::Key_P,
         .name = "mnuZpliku",
         .slot = &MainWindow::requestImport},
        {.parent = &MainWindow::m_entryMenu,
         .item = &MainWindow::m_deleteAction,
         .caption = "&Usuń",
         .shortcut = Qt::CTRL | Qt::Key_D,
         .name = "mnuUsun",
         .slot = &MainWindow::requestDeletion},
        {.parent = &MainWindow::m_entryMenu,
         .item = &MainWindow::m_entrySeparator,
         .name = "mnuKrecha2"},
        {.parent = &MainWindow::m_entryMenu,
         .item = &MainWindow::m_searchAction,
         .caption = "&Szukaj w opisach",
         .shortcut = Qt::CTRL | Qt::Key_F,
         .name = "mnuSzukaj",
         .slot = &MainWindow::requestSearch},
        {.parent = &MainWindow::m_entryMenu,
         .item = &MainWindow::m_correctAction,
         .caption = "P&opraw hasło",
         .shortcut = Qt::CTRL | Qt::Key_E,
         .name = "mnuPopraw",
         .slot = &MainWindow::requestCorrection},
        {.parent = &MainWindow::m_entryMenu,
         .item = &MainWindow::m_undoAction,
         .caption = "&Cofnij",
         .shortcut = Qt::CTRL | Qt::Key_Z,
         .name = "mnuCofnij",
         .slot = &MainWindow::requestUndo},
        {.parent = &MainWindow::m_entryMenu,
         .item = &MainWindow::m_redoAction,
         .caption = "Ponó&w",
         .shortcut = Qt::CTRL | Qt::SHIFT | Qt::Key_Z,
         .name = "mnuPonow",
         .slot = &MainWindow::requestRedo},
        {.parent = &MainWindow::m_fileMenu,
         .item = &MainWindow::m_musicAction,
         .caption = "&Muzyka",
         .shortcut = Qt::CTRL | Qt::Key_M,
         .name = "mnuMuzyka",
         .slot = &MainWindow::toggleMusic,
         .mark = true},
        {.parent = &MainWindow::m_fileMenu,
         .item = &MainWindow::m_fileSeparator,
         .name = "mnuKrecha1"},
        {.parent = &MainWindow::m_fileMenu,
         .item = &MainWindow::m_exitAction,
         .caption = "&Wyjście",
         .shortcut = Qt::CTRL | Qt::Key_Q,
         .name = "mnuWyjscie",
         .slot = &MainWindow::leaveIfConfirmed},
        {.menu = &MainWindow::m_aboutMenu, .caption = "&O programie", .name = "mnuOprogramie"},
        {.parent = &MainWindow::m_aboutMenu,
         .item = &MainWindow::m_authorsAction,
         .caption = "A&utorzy haseł",
         .name = "mnuAutorzyhasel",
         .slot = &MainWindow::requestAuthors},
        {.parent = &MainWindow::m_aboutMenu,
         .item = &MainWindow::m_updateAction,
         .caption = "A&ktualizacja",
         .name = "mnuAktualizacja",
         .slot = &MainWindow::requestUpdate},
        {.item = &MainWindow::m_creditsAction,
         .caption = "&Info",
         .name = "mnuInfo",
         .slot = &MainWindow::requestCredits},
        // What this program adds: the history and the text size.
        {.menu = &MainWindow::m_viewMenu, .caption = "&Widok", .name = "mnuWidok"},
        {.parent = &MainWindow::m_viewMenu,
         .item = &MainWindow::m_backAction,
         .caption = "&Wstecz",
         .shortcut = Qt::ALT | Qt::Key_Left,
         .name = "mnuWstecz",
         .slot = &MainWindow::goBack},
        {.parent = &MainWindow::m_viewMenu,
         .item = &MainWindow::m_forwardAction,
         .caption = "&Dalej",
         .shortcut = Qt::ALT | Qt::Key_Right,
         .name = "mnuDalej",
         .slot = &MainWindow::goForward},
        {.parent = &MainWindow::m_viewMenu,
         .item = &MainWindow::m_viewSeparator,
         .name = "mnuKrecha3"},
        {.parent = &MainWindow::m_viewMenu,
         .item = &MainWindow::m_largerTextAction,
         .caption = "&Większy tekst",
         .shortcut = Qt::CTRL | Qt::Key_Plus,
         .name = "mnuPowieksz",
         .slot = &MainWindow::enlargeText},
        {.parent = &MainWindow::m_viewMenu,
         .item = &MainWindow::m_smallerTextAction,
         .caption = "&Mniejszy tekst",
         .shortcut = Qt::CTRL | Qt::Key_Minus,
         .name = "mnuPomniejsz",
         .slot = &MainWindow::shrinkText},
        {.parent = &MainWindow::m_viewMenu,
         .item = &MainWindow::m_normalTextAction,
         .caption = "&Zwykły tekst",
         .shortcut = Qt::CTRL | Qt::Key_0,
         .name = "mnuZwyklyRozmiar",
         .slot = &MainWindow::restoreTextSize},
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
    m_redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Plus is Shift+= on many keyboards, and a keyboard without a plus key of its own gives =.
    m_largerTextAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus),
                                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus),
                                      QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    showHistoryState();
}

void MainWindow::startPicturesAndMusic() {
    m_previousButton->setPixmap(m_previousArrow->pixmap());
    m_nextButton->setPixmap(m_nextArrow->pixmap());
    m_player->setFileName(m_musicFolder + QStringLiteral("/probe.mid"));
    m_player->setCommand(MidiCommand::Open);
    m_player->setCommand(MidiCommand::Play);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_ending) {
        event->accept();
        return;
    }
    // A disabled window (a dialog is open) does not close.
    bool cancel = !isEnabled();
    if (!cancel) {
        confirmClose(cancel);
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

void MainWindow::confirmClose(bool& cancel) {
    if (askToLeave()) {
        emit exitConfirmed();
    } else {
        cancel = true;
    }
}

void MainWindow::leaveIfConfirmed() {
    if (askToLeave()) {
        emit exitConfirmed();
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_form && event->type() == QEvent::MouseMove && isEnabled()) {
        dimArrows();
    }
    if (event->type() == QEvent::MouseButtonPress && m_backAction && isEnabled()) {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::BackButton || button == Qt::ForwardButton) {
            (button == Qt::BackButton ? m_backAction : m_forwardAction)->trigger();
            return true;
        }
    }
    if (!m_descriptionBox) {
        return QMainWindow::eventFilter(watched, event); // still being made
    }
    // A double click on a word of the description, or Enter in it, looks the word up; the
    // text is not selected, as the box only shows it.
    if (watched == m_descriptionBox->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* click = static_cast<QMouseEvent*>(event);
        if (click->button() == Qt::LeftButton) {
            lookUpAt(m_descriptionBox->cursorForPosition(click->position().toPoint()).position());
            return true;
        }
    }
    if (watched == m_descriptionBox && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            lookUpAt(m_descriptionBox->textCursor().position())) {
            return true;
        }
    }
    // Ctrl and the wheel over the description size the text as Ctrl+plus and Ctrl+minus do.
    if (watched == m_descriptionBox->viewport() && event->type() == QEvent::Wheel) {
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
    if (m_list && watched == m_list->editField() &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        if (fieldTakes(pressed)) {
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept(); // no shortcut: the key press comes to the field
                return true;
            }
            // Ctrl+Y is no redo key of the field's own on every system.
            if (pressed == QKeySequence(Qt::CTRL | Qt::Key_Y)) {
                m_list->editField()->redo();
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
    const QLineEdit* field = m_list->editField();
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

void MainWindow::dimArrows() {
    m_previousButton->setPixmap(m_previousArrow->pixmap());
    m_nextButton->setPixmap(m_nextArrow->pixmap());
}

void MainWindow::lightPreviousArrow() {
    m_previousButton->setPixmap(m_previousArrowLit->pixmap());
    m_nextButton->setPixmap(m_nextArrow->pixmap());
}

void MainWindow::lightNextArrow() {
    m_nextButton->setPixmap(m_nextArrowLit->pixmap());
    m_previousButton->setPixmap(m_previousArrow->pixmap());
}

void MainWindow::showChosenDescription() {
    // The row's description (that of the first entry with exactly its headword); with no
    // row chosen the text stays as it was.
    const QVariant description =
        m_list->rowData(m_list->chosenRow(), model::HeadwordList::DescriptionRole);
    if (description.isValid()) {
        showDescription(description.toString());
        noteRowShown();
    }
}

// A description shown anew, without the marks of a search.
void MainWindow::showDescription(const QString& description) {
    m_descriptionBox->setExtraSelections({});
    m_descriptionBox->setPlainText(description);
}

void MainWindow::repaintList() {
    m_list->update();
}

void MainWindow::choosePreviousRow() {
    const int i = m_list->chosenRow();
    if (i > 0) {
        m_list->chooseRow(i - 1);
    }
}

void MainWindow::choosePreviousRowOnDoubleClick() {
    choosePreviousRow();
}

void MainWindow::chooseNextRow() {
    // The list refuses an index past its last item; then nothing happens.
    m_list->chooseRow(m_list->chosenRow() + 1);
}

void MainWindow::chooseNextRowOnDoubleClick() {
    chooseNextRow();
}

void MainWindow::toggleMusic() {
    if (m_musicAction->isChecked()) {
        m_musicAction->setChecked(false);
        m_player->setCommand(MidiCommand::Pause);
    } else {
        m_musicAction->setChecked(true);
        m_player->setCommand(MidiCommand::Play);
    }
}

void MainWindow::replayFinishedMusic() {
    const qint32 position = m_player->position();
    const qint32 length = m_player->length();
    if (position == length) {
        m_player->setCommand(MidiCommand::Rewind);
        m_player->setCommand(MidiCommand::Play);
    }
}

void MainWindow::requestNewEntry() {
    emit newEntryRequested();
}

void MainWindow::requestImport() {
    emit importRequested();
}

void MainWindow::requestSearch() {
    emit searchRequested();
}

void MainWindow::requestCorrection() {
    const int current = m_list->chosenRow();
    emit correctionRequested(current >= 0 ? m_list->rowText(current) : QString());
}

void MainWindow::requestUndo() {
    emit undoRequested();
}

void MainWindow::requestRedo() {
    emit redoRequested();
}

void MainWindow::chooseEntry(int slot) {
    const int row = m_headwords->rowOfSlot(slot);
    if (row >= 0) {
        m_list->chooseRow(row);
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
    if (m_descriptionBox->toPlainText() != entry->description) {
        showDescription(entry->description);
    }
    QTextCharFormat mark;
    mark.setBackground(FoundBackground);
    mark.setForeground(Qt::black);
    QList<QTextEdit::ExtraSelection> marks;
    for (const model::WordSpan& word :
         model::EntrySearch::matchingWords(entry->description, query, &m_forms)) {
        QTextCursor cursor(m_descriptionBox->document());
        cursor.setPosition(int(word.start));
        cursor.setPosition(int(word.end()), QTextCursor::KeepAnchor);
        marks.append({cursor, mark});
    }
    m_descriptionBox->setExtraSelections(marks);
    // The first word found in the middle of the box, where there is text enough around it.
    QTextCursor first(m_descriptionBox->document());
    first.setPosition(marks.isEmpty() ? 0 : marks.first().cursor.selectionStart());
    m_descriptionBox->setTextCursor(first);
    m_descriptionBox->centerCursor();
}

void MainWindow::entryCorrected(int slot, const QString& oldHeadword, const QString& newHeadword) {
    // The entry corrected is the current item: it stays chosen, under its new headword at its
    // place in the order, with its new description shown. What was typed above stays, but
    // for the old headword itself, which gives way to the new one.
    const QString typed = m_list->text();
    chooseEntry(slot);
    m_list->setText(typed == oldHeadword ? newHeadword : typed);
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
    caption(m_undoAction, QStringLiteral("&Cofnij"), m_model.lastChange());
    caption(m_redoAction, QStringLiteral("Ponó&w"), m_model.nextRedo());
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
    m_takenBackLine->setText(
        m_takenBackLine->fontMetrics().elidedText(text, Qt::ElideMiddle, m_takenBackLine->width()));
    m_takenBackLine->setToolTip(text);
    m_takenBackLine->setAccessibleDescription(text);
    // A screen reader hears of it as it comes.
    QAccessibleEvent told(m_takenBackLine, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&told);
}

void MainWindow::requestDeletion() {
    const int current = m_list->chosenRow();
    emit deletionRequested(current >= 0 ? m_list->rowText(current) : QString());
}

void MainWindow::requestAuthors() {
    emit authorsRequested();
}

void MainWindow::requestUpdate() {
    emit updateRequested();
}

void MainWindow::requestCredits() {
    emit creditsRequested();
}

void MainWindow::openPublisherSite() {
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
    m_list->chooseRow(-1);
    showCount();
}

void MainWindow::reloaded() {
    // Read anew in full: nothing is chosen, typed or shown.
    m_list->setText(QString());
    showDescription(QString());
    showCount();
}

void MainWindow::refreshed() {
    // Another copy's change read in: the chosen headword stays chosen when it is still
    // there, its description shown anew, and what was typed above the list stays.
    const int row = m_list->chosenRow();
    if (row >= 0) {
        const QString typed = m_list->text();
        m_list->chooseRow(row);
        m_list->setText(typed);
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
    m_entryCount->setText(model::entryCountText(m_model.count()));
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
    m_musicTimer->stop();
    m_player->setCommand(MidiCommand::Pause);
    hide();
}

// Looking up a word of the description.

// The word at a place of the description, the place at its start, in it or just after it;
// false when there is none there.
bool MainWindow::lookUpAt(int position) {
    const QString text = m_descriptionBox->toPlainText();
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
            m_list->chooseRow(row);
            return;
        }
        if (formRow < 0 && forms.contains(headword.toLower())) {
            formRow = row;
        }
    }
    if (formRow >= 0) {
        m_list->chooseRow(formRow);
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
    const int row = m_list->chosenRow();
    if (row < 0) {
        return;
    }
    noteShown(model::Entry{m_list->rowText(row),
                           m_list->rowData(row, model::HeadwordList::DescriptionRole).toString()});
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
    m_backAction->setEnabled(anyLeft(-1));
    m_forwardAction->setEnabled(anyLeft(+1));
}

void MainWindow::goBack() {
    stepThroughHistory(-1);
}

void MainWindow::goForward() {
    stepThroughHistory(+1);
}

// The text size.

void MainWindow::setTextSize(int percent) {
    m_textSize = std::clamp(percent, MinTextSize, MaxTextSize);
    const QFont font = formFont(9.75 * m_textSize / 100.0);
    m_descriptionBox->setFont(font);
    m_list->setFont(font);
    m_largerTextAction->setEnabled(m_textSize < MaxTextSize);
    m_smallerTextAction->setEnabled(m_textSize > MinTextSize);
}

void MainWindow::changeTextSize(int percent) {
    const int before = m_textSize;
    setTextSize(percent);
    if (m_textSize != before) {
        emit textSizeChanged(m_textSize);
    }
}

void MainWindow::enlargeText() {
    changeTextSize(m_textSize + TextSizeStep);
}

void MainWindow::shrinkText() {
    changeTextSize(m_textSize - TextSizeStep);
}

void MainWindow::restoreTextSize() {
    changeTextSize(100);
}

} // namespace main_window
