// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "toolkit/MidiPlayer.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTimer;
class Program;

namespace toolkit {
class LabelButton;
class Outline;
class SimpleComboBox;
} // namespace toolkit

// The main window: the sorted headwords, the chosen description, the entry count, the two
// arrows that step through the list, the menus and the background music.
class Zor : public QMainWindow {
    Q_OBJECT

public:
    explicit Zor(Program& program);
    ~Zor() override;

    // The publisher's site, opened by the banner.
    static const QString PublisherAddress;

    // Outer size in twips, as start-up sets and reads it.
    void setHeightTwips(int twips);
    void setWidthTwips(int twips);
    int widthTwips() const { return m_widthTwips; }
    int heightTwips() const { return m_heightTwips; }

    // The controls, in the window's own order.
    std::unique_ptr<toolkit::MidiPlayer> Sound;
    QTimer* Timer;
    toolkit::SimpleComboBox* List;
    QPlainTextEdit* Text;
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

    // Handlers.
    void Form_Load();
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
    void ImgBanner_Click();
    void Timer_Timer();

    // Writes the tables to the plain record file (the first step of every save).
    bool Wpisz();

    // Shows the window and brings it forward with the keyboard, as a dialog that closes
    // hands the program back to it.
    void Show();

    // Stops the music and the timer and hides the window for the program's end.
    void shutDown();

    // The client area, where the controls lie.
    QWidget* form() const { return m_form; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    QRect place(int left, int top, int width, int height) const;

    Program& m_program;
    QWidget* m_form;
    qreal m_dpi;
    int m_widthTwips = 0;
    int m_heightTwips = 0;
};
