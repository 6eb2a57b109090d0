// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "main_window/MainWindow.h"

#include "main_window/ChangeFollower.h"
#include "main_window/ChangeWording.h"
#include "main_window/EntryViewer.h"
#include "main_window/FieldShortcuts.h"
#include "main_window/ListArrows.h"
#include "main_window/MusicLoop.h"
#include "main_window/TextSize.h"
#include "model/EntryDatabase.h"
#include "model/HeadwordList.h"
#include "model/HeadwordMatcher.h"
#include "toolkit/AddressOpener.h"
#include "toolkit/LabelButton.h"
#include "toolkit/Look.h"
#include "toolkit/Menus.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/Outline.h"
#include "toolkit/SimpleComboBox.h"
#include "toolkit/Twips.h"
#include "toolkit/WindowCentring.h"

#include <QCloseEvent>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>

namespace main_window {

using toolkit::blackAndWhite;
using toolkit::formFont;

const QString MainWindow::PublisherAddress = QStringLiteral("https://www.korvalen.example/");
const QString MainWindow::Title = QStringLiteral("Korvalen 1.0");

namespace {

// The icon, read as the PNG it is: a reader left to find the format itself first loads every
// image format plugin to ask each whether it reads PNG.
QIcon programIcon() {
    QImageReader reader(QStringLiteral(":/pictures/icon.png"), "png");
    reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(reader.read()));
}

// A control of the form under its object name, at its place.
template <typename Control> Control* made(Control* control, const char* name, const QRect& at) {
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(at);
    return control;
}

} // namespace

MainWindow::MainWindow(model::EntryDatabase& model, toolkit::MessageBoxes& messages,
                       toolkit::AddressOpener& opener, std::unique_ptr<music::MidiPlayer> player,
                       QString musicFolder, const model::WordForms& forms)
    : m_model(model)
    , m_headwords(new model::HeadwordList(model, this))
    , m_messages(messages)
    , m_opener(opener)
    , m_form(new QWidget(this))
    , m_dpi(toolkit::layoutDpi()) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(Title);
    setWindowIcon(programIcon());
    blackAndWhite(this);
    setCentralWidget(m_form);
    m_form->setFixedSize(toolkit::twipsToPixels(11910, m_dpi), toolkit::twipsToPixels(8340, m_dpi));
    m_music = new MusicLoop(std::move(player), std::move(musicFolder), this);
    buildControls();
    m_arrows = new ListArrows(*m_previousButton, *m_nextButton, *m_list, *m_form);
    m_viewer = new EntryViewer(m_model, *m_headwords, forms, *m_list, *m_descriptionBox, this);
    connect(m_list, &toolkit::SimpleComboBox::chosen, m_viewer,
            &EntryViewer::showChosenDescription);
    connect(m_viewer, &EntryViewer::lookUpMissed, this, &MainWindow::lookUpMissed);
    new FieldShortcuts(*m_list->editField(), *this);
    buildMenus();
    setFixedSize(sizeHint());
    new toolkit::WindowCentring(*this);

    m_follower =
        new ChangeFollower(m_model, *m_list, *m_viewer, *m_entryCount, *m_takenBackLine, this);
    connect(&m_model, &model::EntryDatabase::changed, m_follower, &ChangeFollower::follow);
    connect(&m_model, &model::EntryDatabase::historyChanged, this, &MainWindow::showUndoCaption);
    showUndoCaption();
}

MainWindow::~MainWindow() = default;

QRect MainWindow::place(int left, int top, int width, int height) const {
    return toolkit::twipsRect(left, top, width, height, m_dpi);
}

void MainWindow::buildControls() {
    setObjectName(QStringLiteral("Zor"));
    m_form->setObjectName(QStringLiteral("form"));
    m_list = made(new toolkit::SimpleComboBox(m_form), "List", place(360, 1080, 4095, 5700));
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
    connect(m_list, &toolkit::SimpleComboBox::edited, m_list, qOverload<>(&QWidget::update));

    m_descriptionBox = made(new QPlainTextEdit(m_form), "Text", place(4680, 1050, 6735, 5715));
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

    m_entryCount = made(new QLabel(QStringLiteral("0 haseł"), m_form), "LblHasel",
                        place(1620, 7290, 1575, 300));
    m_entryCount->setFont(formFont(9.75, true));
    m_entryCount->setAlignment(Qt::AlignCenter);
    m_entryCount->setFrameShape(QFrame::Box);

    m_nextButton = made(new toolkit::LabelButton(m_form), "ImgPrawo", place(3720, 7200, 750, 450));
    m_nextButton->setMouseTracking(true);
    m_nextButton->setKind(toolkit::LabelButton::Kind::Button);
    m_nextButton->setAccessibleName(QStringLiteral("Następne hasło"));

    m_previousButton =
        made(new toolkit::LabelButton(m_form), "ImgLewo", place(360, 7200, 750, 450));
    m_previousButton->setMouseTracking(true);
    m_previousButton->setKind(toolkit::LabelButton::Kind::Button);
    m_previousButton->setAccessibleName(QStringLiteral("Poprzednie hasło"));

    m_banner = made(new toolkit::LabelButton(m_form), "ImgBanner", place(5040, 7080, 6000, 750));
    m_banner->setPixmap(QPixmap(QStringLiteral(":/pictures/banner.jpg")));
    m_banner->setScaledContents(true);
    m_banner->setCursor(Qt::CrossCursor);
    m_banner->setKind(toolkit::LabelButton::Kind::Link);
    m_banner->setAccessibleName(QStringLiteral("Strona wydawcy"));
    m_banner->setAccessibleDescription(PublisherAddress);
    connect(m_banner, &toolkit::LabelButton::clicked, this, &MainWindow::openPublisherSite);

    m_greyOutline = made(new toolkit::Outline(QColor(0x80, 0x80, 0x80), 1, m_form), "Shape2",
                         place(120, 840, 11535, 7320));
    m_whiteOutline =
        made(new toolkit::Outline(Qt::white, 1, m_form), "Shape1", place(120, 840, 11535, 7320));

    m_titlePicture = made(new toolkit::LabelButton(m_form), "Image1", place(3000, 0, 6000, 750));
    m_titlePicture->setPixmap(QPixmap(QStringLiteral(":/pictures/title.jpg")));
    m_titlePicture->setScaledContents(true);
    m_titlePicture->setAccessibleName(QStringLiteral("Korvalen 1.0"));

    // In the strip between the description and the banner, clear of every other control.
    m_takenBackLine = made(new QLabel(m_form), "LblStan", place(360, 6810, 11055, 255));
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
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setFont(formFont(9.0));
    toolkit::readableMenuBar(bar);

    // The menus and their items, in the order they appear.
    m_fileMenu = toolkit::addMenu(*this, nullptr, "&Plik", "mnuPlik");
    m_fileMenu->menuAction()->setObjectName(QStringLiteral("mnuPlikAction"));
    m_entryMenu = toolkit::addMenu(*this, m_fileMenu, "&Hasło", "mnuHaslo");
    m_newEntryAction = addItem(m_entryMenu, "&Nowe", Qt::CTRL | Qt::Key_N, "mnuNowe",
                               &MainWindow::newEntryRequested);
    m_importAction = addItem(m_entryMenu, "Z &pliku", Qt::CTRL | Qt::Key_P, "mnuZpliku",
                             &MainWindow::importRequested);
    m_deleteAction = addItem(m_entryMenu, "&Usuń", Qt::CTRL | Qt::Key_D, "mnuUsun",
                             &MainWindow::requestDeletion);
    m_entrySeparator = toolkit::addSeparator(*m_entryMenu, "mnuKrecha2");
    m_searchAction = addItem(m_entryMenu, "&Szukaj w opisach", Qt::CTRL | Qt::Key_F, "mnuSzukaj",
                             &MainWindow::searchRequested);
    m_correctAction = addItem(m_entryMenu, "P&opraw hasło", Qt::CTRL | Qt::Key_E, "mnuPopraw",
                              &MainWindow::requestCorrection);
    m_undoAction = addItem(m_entryMenu, "&Cofnij", Qt::CTRL | Qt::Key_Z, "mnuCofnij",
                           &MainWindow::undoRequested);
    m_redoAction = addItem(m_entryMenu, "Ponó&w", Qt::CTRL | Qt::SHIFT | Qt::Key_Z, "mnuPonow",
                           &MainWindow::redoRequested);
    m_musicAction = addItem(m_fileMenu, "&Muzyka", Qt::CTRL | Qt::Key_M, "mnuMuzyka", nullptr);
    m_musicAction->setCheckable(true);
    m_musicAction->setChecked(true);
    connect(m_musicAction, &QAction::triggered, this, [this] {
        // Qt has already flipped the mark; the handler decides from the mark as it was.
        m_musicAction->setChecked(!m_musicAction->isChecked());
        toggleMusic();
    });
    m_fileSeparator = toolkit::addSeparator(*m_fileMenu, "mnuKrecha1");
    m_exitAction = addItem(m_fileMenu, "&Wyjście", Qt::CTRL | Qt::Key_Q, "mnuWyjscie",
                           &MainWindow::leaveIfConfirmed);
    m_aboutMenu = toolkit::addMenu(*this, nullptr, "&O programie", "mnuOprogramie");
    m_authorsAction = addItem(m_aboutMenu, "A&utorzy haseł", Qt::Key_unknown, "mnuAutorzyhasel",
                              &MainWindow::authorsRequested);
    m_updateAction = addItem(m_aboutMenu, "A&ktualizacja", Qt::Key_unknown, "mnuAktualizacja",
                             &MainWindow::updateRequested);
    m_creditsAction =
        addItem(nullptr, "&Info", Qt::Key_unknown, "mnuInfo", &MainWindow::creditsRequested);
    // What this program adds: the history and the text size.
    m_viewMenu = toolkit::addMenu(*this, nullptr, "&Widok", "mnuWidok");
    m_backAction = addItem(m_viewMenu, "&Wstecz", Qt::ALT | Qt::Key_Left, "mnuWstecz", nullptr);
    m_forwardAction = addItem(m_viewMenu, "&Dalej", Qt::ALT | Qt::Key_Right, "mnuDalej", nullptr);
    m_viewSeparator = toolkit::addSeparator(*m_viewMenu, "mnuKrecha3");
    m_largerTextAction =
        addItem(m_viewMenu, "&Większy tekst", Qt::CTRL | Qt::Key_Plus, "mnuPowieksz", nullptr);
    m_smallerTextAction =
        addItem(m_viewMenu, "&Mniejszy tekst", Qt::CTRL | Qt::Key_Minus, "mnuPomniejsz", nullptr);
    m_normalTextAction =
        addItem(m_viewMenu, "&Zwykły tekst", Qt::CTRL | Qt::Key_0, "mnuZwyklyRozmiar", nullptr);
    connect(m_backAction, &QAction::triggered, m_viewer, &EntryViewer::goBack);
    connect(m_forwardAction, &QAction::triggered, m_viewer, &EntryViewer::goForward);
    m_viewer->setHistoryItems(m_backAction, m_forwardAction, *m_form);
    m_textSize =
        new TextSize(*m_list, *m_descriptionBox, *m_largerTextAction, *m_smallerTextAction, this);
    connect(m_largerTextAction, &QAction::triggered, m_textSize, &TextSize::enlarge);
    connect(m_smallerTextAction, &QAction::triggered, m_textSize, &TextSize::shrink);
    connect(m_normalTextAction, &QAction::triggered, m_textSize, &TextSize::restore);
    connect(m_textSize, &TextSize::changed, this, &MainWindow::textSizeChanged);

    // Ponów has the second key other programs give redo.
    m_redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Plus is Shift+= on many keyboards, and a keyboard without a plus key of its own gives =.
    m_largerTextAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus),
                                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus),
                                      QKeySequence(Qt::CTRL | Qt::Key_Equal)});
}

// An item of the menus that runs command, when there is one.
QAction* MainWindow::addItem(QMenu* parent, const char* caption, QKeyCombination shortcut,
                             const char* name, Command command) {
    QAction* action = toolkit::addItem(*this, parent, caption, shortcut, name);
    if (command) {
        connect(action, &QAction::triggered, this, command);
    }
    return action;
}

void MainWindow::startPicturesAndMusic() {
    m_arrows->dim();
    m_music->start();
}

const ArrowPictures& MainWindow::arrowPictures() const {
    return m_arrows->pictures();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A disabled window (a dialog is open) does not close.
    bool cancel = !m_ending && !isEnabled();
    if (!m_ending && !cancel) {
        confirmClose(cancel);
    }
    event->setAccepted(!cancel);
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

void MainWindow::toggleMusic() {
    if (m_musicAction->isChecked()) {
        m_musicAction->setChecked(false);
        m_music->pause();
    } else {
        m_musicAction->setChecked(true);
        m_music->resume();
    }
}

void MainWindow::requestCorrection() {
    const int current = m_list->chosenRow();
    emit correctionRequested(current >= 0 ? m_list->rowText(current) : QString());
}

void MainWindow::requestDeletion() {
    const int current = m_list->chosenRow();
    emit deletionRequested(current >= 0 ? m_list->rowText(current) : QString());
}

void MainWindow::openPublisherSite() {
    m_opener.open(this, PublisherAddress);
}

// Each item says what it will do, and is off when there is nothing.
void MainWindow::showUndoCaption() {
    const std::optional<model::Change> last = m_model.lastChange();
    m_undoAction->setEnabled(last.has_value());
    m_undoAction->setText(ChangeWording::itemCaption(QStringLiteral("&Cofnij"), last));
    const std::optional<model::Change> next = m_model.nextRedo();
    m_redoAction->setEnabled(next.has_value());
    m_redoAction->setText(ChangeWording::itemCaption(QStringLiteral("Ponó&w"), next));
}

void MainWindow::showFound(int slot, const QString& query) {
    m_viewer->showFound(slot, query);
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
    m_music->stop();
    hide();
}

void MainWindow::setTextSize(int percent) {
    m_textSize->set(percent);
}

int MainWindow::textSize() const {
    return m_textSize->percent();
}

} // namespace main_window
