#pragma once

#include "store/EntryStore.h"
#include "toolkit/MidiPlayer.h"
#include "toolkit/Twips.h"

#include <QString>

#include <functional>
#include <memory>

namespace toolkit {
class AddressOpener;
class MessageBoxes;
} // namespace toolkit

class ZorStart;
class Zor;

// What the program takes from the desktop; tests hand in stand-ins.
struct ProgramServices {
    QString folder; // the program's own folder: database, music, import files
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

    store::EntryStore& store() { return m_store; }
    QString folder() const { return m_services.folder; }
    toolkit::MessageBoxes& messages() { return *m_services.messages; }
    toolkit::AddressOpener& opener() { return *m_services.opener; }
    std::unique_ptr<toolkit::MidiPlayer> makePlayer() const { return m_services.makePlayer(); }
    toolkit::ScreenMetrics screen() const { return m_services.screen(); }

private:
    ProgramServices m_services;
    store::EntryStore m_store;
    std::unique_ptr<ZorStart> m_zorStart;
    std::unique_ptr<Zor> m_zor;
    bool m_ended = false;
    int m_exitCode = 0;
};
