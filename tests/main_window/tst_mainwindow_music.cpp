// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// The main window's music with the real synthesizer, rendering into memory.
#include "../music/ShortPiece.h"
#include "main_window/MainWindow.h"
#include "music/FluidMidiPlayer.h"
#include "support/Controls.h"
#include "support/ProgramFixture.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <algorithm>

using music::FluidMidiPlayer;

class TestMainWindowMusic : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFixture> f;
    FluidMidiPlayer* synth = nullptr;

    // With a piece, probe.mid is the given one, or the program's own when none is given.
    void startWith(bool withPiece, const QString& soundFont = FluidMidiPlayer::findSoundFont(),
                   const QByteArray& piece = {}) {
        f = std::make_unique<ProgramFixture>();
        if (withPiece && piece.isEmpty()) {
            QVERIFY(QFile::copy(QStringLiteral(PROBE_MID), f->path("probe.mid")));
        } else if (withPiece) {
            QFile file(f->path("probe.mid"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(piece), piece.size());
        }
        f->makePlayer = [this, soundFont] {
            auto made =
                std::make_unique<FluidMidiPlayer>(FluidMidiPlayer::Output::Memory, soundFont);
            synth = made.get();
            return made;
        };
        QVERIFY(f->start());
        QApplication::setActiveWindow(&f->mainWindow());
        QVERIFY(QTest::qWaitForWindowActive(&f->mainWindow()));
    }

    double loudness(double seconds) {
        const QVector<float> s = synth->render(int(seconds * FluidMidiPlayer::SampleRate));
        double sum = 0;
        for (const float v : s) {
            sum += double(v) * double(v);
        }
        return std::sqrt(sum / double(s.size()));
    }

private slots:
    void cleanup() { f.reset(); }

    void playsFromTheStartAndCtrlMPausesAndResumes() {
        startWith(true);
        QVERIFY(loudness(2) > 0.01); // the Load handler opened and started it
        const qint32 place = synth->position();
        QTest::keyClick(&f->mainWindow(), Qt::Key_M, Qt::ControlModifier);
        QVERIFY(!ui::musicAction(f->mainWindow())->isChecked());
        loudness(1);
        QVERIFY(loudness(1) < 0.001);
        QCOMPARE(synth->position(), place);
        ui::musicAction(f->mainWindow())->trigger(); // the menu item does the same
        QVERIFY(ui::musicAction(f->mainWindow())->isChecked());
        QVERIFY(loudness(1) > 0.005);
        QVERIFY(synth->position() > place);
    }

    void theTickAfterTheEndStartsItAgain() {
        startWith(true);
        loudness(10);
        const qint32 midway = synth->position();
        ui::tick(ui::musicTimer(f->mainWindow())); // before the end a tick changes nothing
        QCOMPARE(synth->position(), midway);
        for (int s = 0; s < 120 && synth->position() != synth->length(); ++s) {
            loudness(1);
        }
        QCOMPARE(synth->position(), synth->length());
        ui::tick(ui::musicTimer(f->mainWindow()));
        QVERIFY(synth->position() != synth->length());
        QVERIFY(loudness(2) > 0.005);
        QVERIFY(synth->position() > 0);
        QVERIFY(synth->position() < synth->length() / 4); // from the beginning again
    }

    // The window's tick comes every two seconds and starts the piece again at the first tick
    // after its last event, without waiting for the last note to die away: between loops the
    // music is silent for less than the tick's interval. This piece of a single string note
    // ends just after a tick, the longest wait there is.
    void aLoopIsSilentForLessThanATick() {
        const int end = 2 * shortpiece::TicksPerSecond + 10;
        startWith(true, FluidMidiPlayer::findSoundFont(),
                  shortpiece::shortPiece(end, end, /* strings */ 49));
        const int interval = ui::musicTimer(f->mainWindow())->interval();
        const int step = FluidMidiPlayer::SampleRate / 50; // 20 ms
        const int stepsPerTick = interval / 20;
        // Which 20 ms steps of 12 s are heard, the window ticking as the time passes.
        QList<bool> heard;
        for (int i = 1; i <= 600; ++i) {
            heard.append(loudness(double(step) / FluidMidiPlayer::SampleRate) >= 0.001);
            if (i % stepsPerTick == 0) {
                ui::tick(ui::musicTimer(f->mainWindow()));
            }
        }
        QList<int> starts;   // steps where the sound begins
        QList<int> silences; // steps of silence before each start but the first
        int quiet = 0;
        for (int i = 0; i < heard.size(); ++i) {
            if (heard[i] && (i == 0 || !heard[i - 1])) {
                if (!starts.isEmpty()) {
                    silences.append(quiet);
                }
                starts.append(i);
            }
            quiet = heard[i] ? 0 : quiet + 1;
        }
        const double lastEvent = double(end) / shortpiece::TicksPerSecond;
        QString report;
        for (int i = 0; i < starts.size(); ++i) {
            report += QStringLiteral(" start %1 s").arg(starts[i] * 0.02);
            if (i > 0) {
                report += QStringLiteral(" after %1 s of silence").arg(silences[i - 1] * 0.02);
            }
        }
        qInfo("last event at %.3f s, the tick every %d ms:%s", lastEvent, interval,
              qPrintable(report));
        QVERIFY2(starts.size() >= 3, qPrintable(report));
        QVERIFY2(starts[0] * 0.02 < 0.1, qPrintable(report)); // heard from the start
        for (int i = 1; i < starts.size(); ++i) {
            // Started at the first tick after the end, from the beginning.
            QVERIFY2((starts[i] - starts[i - 1]) * 0.02 <= lastEvent + interval / 1000.0,
                     qPrintable(report));
            QVERIFY2(silences[i - 1] * 0.02 < interval / 1000.0, qPrintable(report));
        }
    }

    void withoutPieceOrSoundFontTheMarkStillFlips_data() {
        QTest::addColumn<bool>("withPiece");
        QTest::addColumn<QString>("soundFont");
        QTest::newRow("no probe.mid") << false << FluidMidiPlayer::findSoundFont();
        QTest::newRow("no soundfont") << true << QStringLiteral("/nonexistent.sf2");
    }

    void withoutPieceOrSoundFontTheMarkStillFlips() {
        QFETCH(bool, withPiece);
        QFETCH(QString, soundFont);
        startWith(withPiece, soundFont);
        QVERIFY(f->mainWindow().isVisible());
        QTest::keyClick(&f->mainWindow(), Qt::Key_M, Qt::ControlModifier);
        QVERIFY(!ui::musicAction(f->mainWindow())->isChecked());
        QTest::keyClick(&f->mainWindow(), Qt::Key_M, Qt::ControlModifier);
        QVERIFY(ui::musicAction(f->mainWindow())->isChecked());
        ui::tick(ui::musicTimer(f->mainWindow()));
        QVERIFY(loudness(1) < 1e-4);
        QVERIFY(f->messages.shown.isEmpty());
    }
};

QTEST_MAIN(TestMainWindowMusic)
#include "tst_mainwindow_music.moc"
