// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// The program as src/app/main.cpp builds it, ending as soon as the main window is first
// shown. It prints its resident memory at that moment and the number of entries loaded, so
// startup_bench can time the whole process against a bare Qt window.
#include "app/Desktop.h"
#include "main_window/Zor.h"
#include "toolkit/FluidMidiPlayer.h"

#include "ResidentMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

// From the start of main() on; the same for every run, whatever the libraries cost to load.
QElapsedTimer& sinceMain() {
    static QElapsedTimer timer;
    return timer;
}

// Once the watched window gets its first Show, reports and ends the program its own way.
class FirstShow : public QObject {
public:
    explicit FirstShow(Program& program)
        : m_program(program) {}

    // The player the main window was given, when it is FluidSynth's.
    toolkit::FluidMidiPlayer* player = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !m_seen) {
            m_seen = true;
            std::printf("rss_kb %ld\n", residentKb());
            std::printf("shown_us %lld\n", sinceMain().nsecsElapsed() / 1000);
            std::printf("entries %d\n", m_program.model().count());
            // What the music costs once its soundfont has been read in on its own thread; asked
            // for in a run of its own, since waiting for it is no part of the start-up.
            if (player && qEnvironmentVariable("STARTUP_PROBE_SETTLE") == QLatin1String("1")) {
                player->waitUntilReady();
                std::printf("rss_settled_kb %ld\n", residentKb());
            }
            std::fflush(stdout);
            // Let show() finish and the window be mapped, then leave as Ctrl+Q would.
            QTimer::singleShot(0, &m_program.zor(), [this] { m_program.end(0); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Program& m_program;
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv) {
    sinceMain().start();
    QApplication app(argc, argv);
    Desktop::prepareApplication();
    Desktop desktop;
    // The benchmark may leave the music out, to show what it adds.
    const bool music = qEnvironmentVariable("STARTUP_PROBE_MUSIC") != QLatin1String("0");
    ProgramServices services = desktop.services(music);
    FirstShow* watcher = nullptr;
    // Keeps the player the desktop makes within reach, to wait for it when asked.
    services.makePlayer = [make = services.makePlayer, &watcher]() {
        std::unique_ptr<toolkit::MidiPlayer> player = make();
        if (watcher) {
            watcher->player = dynamic_cast<toolkit::FluidMidiPlayer*>(player.get());
        }
        return player;
    };
    Program program(std::move(services));
    FirstShow firstShow(program);
    watcher = &firstShow;
    program.start();
    if (program.ended()) {
        return program.exitCode();
    }
    // start() has created the main window already (the splash's Load touches it); it is shown
    // only once the splash has loaded the database.
    program.zor().installEventFilter(&firstShow);
    return QApplication::exec();
}
