// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "store/EntryStore.h"
#include "toolkit/MidiPlayer.h"
#include "toolkit/Twips.h"

#include <QString>

class QWidget;

#include <functional>
#include <memory>

namespace toolkit {
class AddressOpener;
class MessageBoxes;
} // namespace toolkit

class ZorStart;
class Zor;
class NoweHaslo;
class Message;
class Autorzy;
class Aktualizacja;
class Info;

// What the program takes from the desktop; tests hand in stand-ins.
struct ProgramServices {
    QString folder;      // the database and the import files
    QString musicFolder; // where probe.mid is read from; the folder above when empty
    toolkit::MessageBoxes* messages = nullptr;
    toolkit::AddressOpener* opener = nullptr;
    std::function<std::unique_ptr<toolkit::MidiPlayer>()> makePlayer;
    std::function<toolkit::ScreenMetrics()> screen;
    std::function<void(int exitCode)> quit; // leaves the event loop
};

// Owns the store and every window. Each window is created the first time it is asked for
// and lives, hidden when not in use, until the program ends.
class Program {
public:
    explicit Program(ProgramServices services);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Creates the splash, whose Load handler sets everything in motion.
    void start();
    // Ends the whole program at once: every window goes and no handler runs after this.
    void end(int exitCode);
    bool ended() const { return m_ended; }
    int exitCode() const { return m_exitCode; }

    ZorStart& zorStart();
    Zor& zor();
    NoweHaslo& noweHaslo();
    Message& message();
    Autorzy& autorzy();
    Aktualizacja& aktualizacja();
    Info& info();

    // The save sequence after a change to the tables: Wpisz, Codefile, the removal of the
    // plain file, then (beforeCount, if any) and the count label. On failure it tells the
    // user (the title names the operation) and puts the tables — before, which is what the
    // disk still holds — and the headword list back. True when saved.
    bool runSaveSequence(QWidget* parent, const QString& title, const store::EntryTables& before,
                         const std::function<void()>& beforeCount = {});

    store::EntryStore& store() { return m_store; }
    QString folder() const { return m_services.folder; }
    QString musicFolder() const {
        return m_services.musicFolder.isEmpty() ? m_services.folder : m_services.musicFolder;
    }
    toolkit::MessageBoxes& messages() { return *m_services.messages; }
    toolkit::AddressOpener& opener() { return *m_services.opener; }
    std::unique_ptr<toolkit::MidiPlayer> makePlayer() const { return m_services.makePlayer(); }
    toolkit::ScreenMetrics screen() const { return m_services.screen(); }

private:
    template <typename Window> Window& dialog(std::unique_ptr<Window>& slot);

    ProgramServices m_services;
    store::EntryStore m_store;
    std::unique_ptr<ZorStart> m_zorStart;
    std::unique_ptr<Zor> m_zor;
    std::unique_ptr<NoweHaslo> m_noweHaslo;
    std::unique_ptr<Message> m_message;
    std::unique_ptr<Autorzy> m_autorzy;
    std::unique_ptr<Aktualizacja> m_aktualizacja;
    std::unique_ptr<Info> m_info;
    bool m_ended = false;
    int m_exitCode = 0;
};
