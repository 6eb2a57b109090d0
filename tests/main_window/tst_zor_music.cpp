// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

// The main window's music with the real synthesizer, rendering into memory.
#include "main_window/Zor.h"
#include "support/Controls.h"
#include "support/ProgramFixture.h"
#include "toolkit/FluidMidiPlayer.h"

#include <QApplication>
#include <QFile>
#include <QTest>

using toolkit::FluidMidiPlayer;

class TestZorMusic : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFixture> f;
    FluidMidiPlayer* synth = nullptr;

    void startWith(bool withPiece, const QString& soundFont = FluidMidiPlayer::findSoundFont()) {
        f = std::make_unique<ProgramFixture>();
        if (withPiece) {
            QVERIFY(QFile::copy(QStringLiteral(PROBE_MID), f->path("probe.mid")));
        }
        f->makePlayer = [this, soundFont] {
            auto made =
                std::make_unique<FluidMidiPlayer>(FluidMidiPlayer::Output::Memory, soundFont);
            synth = made.get();
            return made;
        };
        QVERIFY(f->start());
        QApplication::setActiveWindow(&f->zor());
        QVERIFY(QTest::qWaitForWindowActive(&f->zor()));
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
        QTest::keyClick(&f->zor(), Qt::Key_M, Qt::ControlModifier);
        QVERIFY(!ui::mnuMuzyka(f->zor())->isChecked());
        loudness(1);
        QVERIFY(loudness(1) < 0.001);
        QCOMPARE(synth->position(), place);
        ui::mnuMuzyka(f->zor())->trigger(); // the menu item does the same
        QVERIFY(ui::mnuMuzyka(f->zor())->isChecked());
        QVERIFY(loudness(1) > 0.005);
        QVERIFY(synth->position() > place);
    }

    void theTickAfterTheEndStartsItAgain() {
        startWith(true);
        loudness(10);
        const qint32 midway = synth->position();
        ui::tick(ui::Timer(f->zor())); // before the end a tick changes nothing
        QCOMPARE(synth->position(), midway);
        for (int s = 0; s < 120 && synth->position() != synth->length(); ++s) {
            loudness(1);
        }
        QCOMPARE(synth->position(), synth->length());
        ui::tick(ui::Timer(f->zor()));
        QVERIFY(synth->position() != synth->length());
        QVERIFY(loudness(2) > 0.005);
        QVERIFY(synth->position() > 0);
        QVERIFY(synth->position() < synth->length() / 4); // from the beginning again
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
        QVERIFY(f->zor().isVisible());
        QTest::keyClick(&f->zor(), Qt::Key_M, Qt::ControlModifier);
        QVERIFY(!ui::mnuMuzyka(f->zor())->isChecked());
        QTest::keyClick(&f->zor(), Qt::Key_M, Qt::ControlModifier);
        QVERIFY(ui::mnuMuzyka(f->zor())->isChecked());
        ui::tick(ui::Timer(f->zor()));
        QVERIFY(loudness(1) < 1e-4);
        QVERIFY(f->messages.shown.isEmpty());
    }
};

QTEST_MAIN(TestZorMusic)
#include "tst_zor_music.moc"
