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

    // Run once, when the window is first made: the arrows' pictures, then the music.
    void startPicturesAndMusic();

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

    // What the controls and the menu commands do.
    void confirmClose(bool& cancel);
    void dimArrows();
    void showChosenDescription();
    void repaintList();
    void choosePreviousRow();
    void choosePreviousRowOnDoubleClick();
    void lightPreviousArrow();
    void chooseNextRow();
    void chooseNextRowOnDoubleClick();
    void lightNextArrow();
    void toggleMusic();
    void leaveIfConfirmed();
    void requestNewEntry();
    void requestImport();
    void requestDeletion();
    void requestAuthors();
    void requestUpdate();
    void requestCredits();
    void requestSearch();
    void requestCorrection();
    void requestUndo();
    void requestRedo();
    void entryCorrected(int slot, const QString& oldHeadword, const QString& newHeadword);
    void undone(int slot);
    void showUndoCaption();
    // The line under the description that says what an undo or a redo did and how to take it
    // back; any other change of this copy empties it.
    void tellTakenBack(const model::DatabaseChange& change);
    // Whether the list's field keeps this key for its own typing, which it has to undo or redo.
    bool fieldTakes(const QKeySequence& pressed) const;
    void openPublisherSite();
    void replayFinishedMusic();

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
    void goBack();
    void goForward();
    void enlargeText();
    void shrinkText();
    void restoreTextSize();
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
    std::unique_ptr<music::MidiPlayer> m_player;
    QTimer* m_musicTimer;
    toolkit::SimpleComboBox* m_list = nullptr;
    QPlainTextEdit* m_descriptionBox = nullptr;
    QLabel* m_nextArrowLit;
    QLabel* m_nextArrow;
    QLabel* m_previousArrowLit;
    QLabel* m_previousArrow;
    QLabel* m_entryCount;
    toolkit::LabelButton* m_nextButton;
    toolkit::LabelButton* m_previousButton;
    toolkit::LabelButton* m_banner;
    toolkit::Outline* m_greyOutline;
    toolkit::Outline* m_whiteOutline;
    toolkit::LabelButton* m_titlePicture;
    QLabel* m_takenBackLine;

    QMenu* m_fileMenu;
    QMenu* m_entryMenu;
    QAction* m_newEntryAction;
    QAction* m_importAction;
    QAction* m_deleteAction;
    QAction* m_musicAction;
    QAction* m_fileSeparator;
    QAction* m_exitAction;
    QMenu* m_aboutMenu;
    QAction* m_authorsAction;
    QAction* m_updateAction;
    QAction* m_creditsAction;
    QAction* m_entrySeparator;
    QAction* m_searchAction;
    QAction* m_correctAction;
    QAction* m_undoAction;
    QAction* m_redoAction;
    QMenu* m_viewMenu;
    QAction* m_backAction = nullptr;
    QAction* m_forwardAction = nullptr;
    QAction* m_viewSeparator;
    QAction* m_largerTextAction;
    QAction* m_smallerTextAction;
    QAction* m_normalTextAction;

    QList<model::Entry> m_shown; // the history, oldest first
    int m_shownAt = -1;          // the entry of the history shown now
    bool m_steppingThroughHistory = false;
    int m_textSize = 100;
};

} // namespace main_window
