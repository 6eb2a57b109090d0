// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QWidget>

class QLabel;
class QTimer;
class Program;

// The splash: shown while the database loads, then hidden for good (never destroyed).
class ZorStart : public QWidget {
    Q_OBJECT

public:
    explicit ZorStart(Program& program);

    QLabel* Img;
    QTimer* Timer;

    void Form_Load();
    void Timer_Timer();

    // Fills the tables from dane.kvx, the headword list and the count label.
    // False, with the reason shown, when the database cannot be read.
    bool LoadPhrases();

    // Stops the timer and hides the window for the program's end.
    void shutDown();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Program& m_program;
    bool m_painted = false;
    int m_ticksWaited = 0;
};
