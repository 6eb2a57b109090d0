// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// The least a Qt program does to put an 800x600 window on the screen: the baseline for
// startup_bench. Ends as soon as the window is first shown, printing its resident memory.
#include "ResidentMemory.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class FirstShow : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !m_seen) {
            m_seen = true;
            std::printf("rss_kb %ld\n", residentKb());
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(800, 600);
    FirstShow firstShow;
    window.installEventFilter(&firstShow);
    window.show();
    return QApplication::exec();
}
