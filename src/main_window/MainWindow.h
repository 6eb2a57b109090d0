// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "main_window/ArrowPictures.h"
#include "main_window/TextSize.h"
#include "music/MidiPlayer.h"
#include "toolkit/MainWindowAccess.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;

namespace model {
class EntryDatabase;
class HeadwordList;
class WordForms;
} // namespace model

namespace toolkit {
class AddressOpener;
class LabelButton;
class MessageBoxes;
class Outline;
class SimpleComboBox;
} // namespace toolkit

namespace main_window {

class ChangeFollower;
class EntryViewer;
class ListArrows;
class MusicLoop;

// The main window: the sorted headwords, the chosen description, the entry count, the two
// arrows that step through the list, the menus and the background music.
//
// It is its layout and its menu. It reads the entries from the model through EntryViewer and
// follows the model's changes through ChangeFollower; the arrows are ListArrows, the music
// MusicLoop. What it cannot do on its own (the dialogs, the deletion, the end of the program)
// it asks for through its signals.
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

    // Stops the music and its timer and hides the window for the program's end.
    void shutDown();

    // Makes the entry in this slot the list's current item and shows its own description (for
    // a headword shared with an earlier entry, not the one the row shows), the words the query
    // matches marked and the first of them scrolled into view (EntryViewer::showFound).
    void showFound(int slot, const QString& query);

    // The size of the description's and the list's text, in percent of the size designed,
    // kept between MinTextSize and MaxTextSize; textSizeChanged tells when the user changes it.
    void setTextSize(int percent);
    int textSize() const;
    static constexpr int MinTextSize = TextSize::Min;
    static constexpr int MaxTextSize = TextSize::Max;

    // The pictures of the arrows under the list.
    const ArrowPictures& arrowPictures() const;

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

private:
    void buildControls();
    void buildMenus();
    using Command = void (MainWindow::*)();
    QAction* addItem(QMenu* parent, const char* caption, QKeyCombination shortcut, const char* name,
                     Command command);
    QRect place(int left, int top, int width, int height) const;

    // What the menu commands do.
    void confirmClose(bool& cancel);
    void toggleMusic();
    void leaveIfConfirmed();
    void requestDeletion();
    void requestCorrection();
    void showUndoCaption();
    void openPublisherSite();
    bool askToLeave();

    model::EntryDatabase& m_model;
    model::HeadwordList* m_headwords;
    toolkit::MessageBoxes& m_messages;
    toolkit::AddressOpener& m_opener;
    QWidget* m_form;
    qreal m_dpi;
    bool m_ending = false;

    // The music, then the controls in the window's own order.
    MusicLoop* m_music;
    toolkit::SimpleComboBox* m_list;
    QPlainTextEdit* m_descriptionBox;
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
    QAction* m_backAction;
    QAction* m_forwardAction;
    QAction* m_viewSeparator;
    QAction* m_largerTextAction;
    QAction* m_smallerTextAction;
    QAction* m_normalTextAction;

    // What the window is made of besides its controls.
    ListArrows* m_arrows;
    EntryViewer* m_viewer;
    ChangeFollower* m_follower;
    TextSize* m_textSize;
};

} // namespace main_window
