// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "music/MidiPlayer.h"
#include "toolkit/MainWindowAccess.h"

#include <QList>
#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTimer;

namespace model {
class EntryDatabase;
class HeadwordList;
class WordForms;
struct Change;
struct Entry;
struct DatabaseChange;
} // namespace model

namespace toolkit {
class AddressOpener;
class LabelButton;
class MessageBoxes;
class Outline;
class SimpleComboBox;
} // namespace toolkit

namespace main_window {

// The main window: the sorted headwords, the chosen description, the entry count, the two
// arrows that step through the list, the menus and the background music.
//
// It reads the entries from the model and follows the model's changes. What it cannot do on
// its own (the dialogs, the deletion, the end of the program) it asks for through its signals.
class MainWindow : public QMainWindow, public toolkit::MainWindowAccess {
    Q_OBJECT

public:
    MainWindow(model::EntryDatabase& model, toolkit::MessageBoxes& messages,
               toolkit::AddressOpener& opener, std::unique_ptr<music::MidiPlayer> player,
               QString musicFolder, const model::WordForms& forms);
    ~MainWindow() override;

    // The publisher's site, opened by the banner.
    static const QString PublisherAddress;
    // The window's caption.
    static const QString Title;

    // The Load handler: the arrows' pictures, then the music.
    void Form_Load();

    // For the dialogs opened from here.
    void setMainEnabled(bool enabled) override;
    void showMain() override;

    // Stops the music and the timer and hides the window for the program's end.
    void shutDown();

    // Makes the row of the entry in this slot of the database the list's current item, which
    // shows its description as a click does.
    void chooseEntry(int slot);
    // Chooses the entry in this slot as chooseEntry does and shows its own description (for a
    // headword shared with an earlier entry, not the one the row shows), the words the query
    // matches marked and the first of them scrolled into view. The marks stay until another
    // description is shown.
    void showFound(int slot, const QString& query);

    // The size of the description's and the list's text, in percent of the size designed,
    // kept between MinTextSize and MaxTextSize; textSizeChanged tells when the user changes it.
    void setTextSize(int percent);
    int textSize() const { return m_textSize; }
    static constexpr int MinTextSize = 70;
    static constexpr int MaxTextSize = 200;
    static constexpr int TextSizeStep = 10;
    // How many entries shown the history keeps; the oldest go first.
    static constexpr int HistoryLength = 1000;

signals:
    void newEntryRequested();
    void importRequested();
    // The user asked to delete the current item of the list; chosen is its text (empty when
    // the list has no current item).
    void deletionRequested(const QString& chosen);
    void authorsRequested();
    void updateRequested();
    void creditsRequested();
    // The user said Yes to leaving the program.
    void exitConfirmed();
    // The commands after the separator in Hasło: the search in the descriptions, correcting
    // the current item (chosen as for the deletion), undoing the last change and making the
    // last change undone again.
    void searchRequested();
    void correctionRequested(const QString& chosen);
    void undoRequested();
    void redoRequested();
    // A word of the description looked up (a double click, or Enter in it) is no headword and
    // no form of one.
    void lookUpMissed(const QString& word);
    void textSizeChanged(int percent);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The first showing centres the window on its screen, frame included, in the screen's
    // available area (clear of panels).
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    QRect place(int left, int top, int width, int height) const;
    void centreOnScreen();
    void keepCentredOnceFramed();

    // What the model's changes do to the window.
    void follow(const model::DatabaseChange& change);
    void entryAdded();
    void entryRemoved();
    void reloaded();
    void refreshed();
    void showCount();
    void showDescription(const QString& description);
    // While no dialog is open, the list follows changes that other copies make on the disk.
    void lookAtTheDisk();

    // Handlers.
    void Form_Unload(bool& cancel);
    void Form_MouseMove();
    void List_Click();
    void List_Change();
    void ImgLewo_Click();
    void ImgLewo_DblClick();
    void ImgLewo_MouseMove();
    void ImgPrawo_Click();
    void ImgPrawo_DblClick();
    void ImgPrawo_MouseMove();
    void mnuMuzyka_Click();
    void mnuWyjscie_Click();
    void mnuNowe_Click();
    void mnuZpliku_Click();
    void mnuUsun_Click();
    void mnuAutorzyhasel_Click();
    void mnuAktualizacja_Click();
    void mnuInfo_Click();
    void mnuSzukaj_Click();
    void mnuPopraw_Click();
    void mnuCofnij_Click();
    void mnuPonow_Click();
    void entryCorrected(int slot, const QString& oldHeadword, const QString& newHeadword);
    void undone(int slot);
    void showUndoCaption();
    // The line under the description that says what an undo or a redo did and how to take it
    // back; any other change of this copy empties it.
    void tellTakenBack(const model::DatabaseChange& change);
    // Whether the list's field keeps this key for its own typing, which it has to undo or redo.
    bool fieldTakes(const QKeySequence& pressed) const;
    void ImgBanner_Click();
    void Timer_Timer();

    bool askToLeave();

    // Looking up a word of the description.
    bool lookUpAt(int position);
    void lookUp(const QString& word);
    // The history of the entries shown: each entry shown is noted after the one shown before
    // it (what was ahead of that is dropped); Wstecz and Dalej step to the nearest entry still
    // in the database.
    void noteShown(const model::Entry& entry);
    void noteRowShown();
    int slotOfShown(int at) const;
    void stepThroughHistory(int direction);
    void showHistoryState();
    void mnuWstecz_Click();
    void mnuDalej_Click();
    void mnuPowieksz_Click();
    void mnuPomniejsz_Click();
    void mnuZwyklyRozmiar_Click();
    void changeTextSize(int percent);

    model::EntryDatabase& m_model;
    const model::WordForms& m_forms;
    model::HeadwordList* m_headwords;
    toolkit::MessageBoxes& m_messages;
    toolkit::AddressOpener& m_opener;
    QString m_musicFolder;
    // Before the controls: events reach event() while they are being made.
    bool m_shownBefore = false;
    bool m_awaitingFrame = false; // the first 2 s after the first show: the frame may still come
    int m_recentrings = 0;
    static constexpr int FramePollMs = 50;
    static constexpr int FrameWaitMs = 2000;
    static constexpr int MaxRecentrings = 4;
    QWidget* m_form;
    qreal m_dpi;
    bool m_ending = false;
    QTimer* m_diskWatch;

    // The controls, in the window's own order.
    std::unique_ptr<music::MidiPlayer> Sound;
    QTimer* Timer;
    toolkit::SimpleComboBox* List = nullptr;
    QPlainTextEdit* Text = nullptr;
    QLabel* ImgPrawo2;
    QLabel* ImgPrawo1;
    QLabel* ImgLewo2;
    QLabel* ImgLewo1;
    QLabel* LblHasel;
    toolkit::LabelButton* ImgPrawo;
    toolkit::LabelButton* ImgLewo;
    toolkit::LabelButton* ImgBanner;
    toolkit::Outline* Shape2;
    toolkit::Outline* Shape1;
    toolkit::LabelButton* Image1;
    QLabel* LblStan;

    QMenu* mnuPlik;
    QMenu* mnuHaslo;
    QAction* mnuNowe;
    QAction* mnuZpliku;
    QAction* mnuUsun;
    QAction* mnuMuzyka;
    QAction* mnuKrecha1;
    QAction* mnuWyjscie;
    QMenu* mnuOprogramie;
    QAction* mnuAutorzyhasel;
    QAction* mnuAktualizacja;
    QAction* mnuInfo;
    QAction* mnuKrecha2;
    QAction* mnuSzukaj;
    QAction* mnuPopraw;
    QAction* mnuCofnij;
    QAction* mnuPonow;
    QMenu* mnuWidok;
    QAction* mnuWstecz = nullptr;
    QAction* mnuDalej = nullptr;
    QAction* mnuKrecha3;
    QAction* mnuPowieksz;
    QAction* mnuPomniejsz;
    QAction* mnuZwyklyRozmiar;

    QList<model::Entry> m_shown; // the history, oldest first
    int m_shownAt = -1;          // the entry of the history shown now
    bool m_steppingThroughHistory = false;
    int m_textSize = 100;
};

} // namespace main_window
