// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "support/ProgramFixture.h"

#include "app/SplashWindow.h"
#include "main_window/MainWindow.h"
#include "store/CodePage.h"
#include "store/LineFile.h"
#include "store/LineScrambler.h"

#include <QFile>
#include <QTest>

ProgramFixture::ProgramFixture(const QStringList& plain, const QString& folder,
                               const QStringList& dictionaryFolders)
    : m_folder(folder.isEmpty() ? m_dir.path() : folder) {
    writeDatabase(plain);
    app::ProgramServices services;
    services.folder = m_folder;
    services.dictionaryFolders = dictionaryFolders;
    services.settingsFile = m_folder + QStringLiteral("/korvalen.ini");
    services.messages = &messages;
    services.opener = &opener;
    services.makePlayer = [this]() -> std::unique_ptr<music::MidiPlayer> {
        if (makePlayer) {
            return makePlayer();
        }
        auto made = std::make_unique<RecordingMidiPlayer>();
        player = made.get();
        return made;
    };
    services.screen = [this] { return screen; };
    services.quit = [this](int code) { quitCodes.append(code); };
    services.mainWindowShown = [this] {
        mainWindowShown.append(m_program->mainWindow().isVisible());
    };
    m_program = std::make_unique<app::Program>(std::move(services));
}

ProgramFixture::~ProgramFixture() = default;

// Author "A" and entry ("x", "y") give the lines A, "", x, y, "": the authors come first, and an
// empty line closes each record.
QStringList ProgramFixture::database(const QList<QPair<QString, QString>>& entries,
                                     const QStringList& authors) {
    QStringList plain;
    for (const QString& author : authors) {
        plain << author << QString();
    }
    for (const auto& entry : entries) {
        plain << entry.first << entry.second << QString();
    }
    return plain;
}

void ProgramFixture::writeDatabase(const QStringList& plain) {
    QList<QByteArray> lines;
    for (const QString& line : plain) {
        lines.append(*store::toCodePage(line));
    }
    QFile file(path(QStringLiteral("dane.kvx")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(store::scrambleFile(store::joinLines(lines), store::ProgramShiftAmounts));
    }
}

QByteArray ProgramFixture::databaseBytes() const {
    QFile file(path(QStringLiteral("dane.kvx")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool ProgramFixture::start() {
    m_program->start();
    if (m_program->ended()) {
        return true;
    }
    return QTest::qWaitFor(
        [this] { return m_program->ended() || m_program->mainWindow().isVisible(); }, 5000);
}

main_window::MainWindow& ProgramFixture::mainWindow() {
    return m_program->mainWindow();
}

app::SplashWindow& ProgramFixture::splashWindow() {
    return m_program->splashWindow();
}
