// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// The desktop's real player: FluidSynth is not in the process while start-up runs, and is
// loaded soon after the main window is shown.
#include "app/Desktop.h"
#include "main_window/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Whether a file whose name contains this is mapped into the process now.
bool mapped(const QByteArray& name) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

bool fluidSynthMapped() {
    return mapped("libfluidsynth") || mapped(QFile::encodeName(music::musicModuleFileName()));
}

class AtFirstShow : public QObject {
public:
    bool shown = false;
    bool fluidSynthThen = false;
    QElapsedTimer sinceShown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !shown) {
            shown = true;
            fluidSynthThen = fluidSynthMapped();
            sinceShown.start();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestMusicModule : public QObject {
    Q_OBJECT

private slots:
    void fluidSynthComesOnlyAfterTheMainWindow() {
        QVERIFY2(!fluidSynthMapped(), "the program itself does not link FluidSynth");
        QTemporaryDir dir;
        QVERIFY(QFile::copy(QStringLiteral(PROBE_MID), dir.filePath(QStringLiteral("probe.mid"))));

        app::Desktop desktop(QStringLiteral(FLUID_MODULE));
        app::ProgramServices services = desktop.services();
        services.folder = dir.path(); // no database there: an empty one
        services.musicFolder = dir.path();
        services.screen = [] { return toolkit::ScreenMetrics{1024, 96.0}; };
        app::Program program(std::move(services));
        AtFirstShow watcher;
        program.start();
        QVERIFY(!program.ended());
        program.mainWindow().installEventFilter(&watcher);
        QVERIFY(!fluidSynthMapped()); // the splash is up, the main window made and playing

        QVERIFY(QTest::qWaitFor([&] { return watcher.shown; }, 5000));
        QVERIFY2(!watcher.fluidSynthThen, "FluidSynth was mapped when the main window was shown");
        // Soon after, in moments on an idle machine; the bound only catches it never coming.
        QVERIFY(QTest::qWaitFor(fluidSynthMapped, 10000));
        qInfo("FluidSynth mapped %lld ms after the main window was shown",
              watcher.sinceShown.elapsed());
        program.end(0);
    }
};

QTEST_MAIN(TestMusicModule)
#include "tst_musicmodule.moc"
