#include "app/Program.h"

#include "app/ZorStart.h"
#include "main_window/Zor.h"

Program::Program(ProgramServices services)
    : m_services(std::move(services))
    , m_store(m_services.folder) {}

Program::~Program() = default;

void Program::start() {
    zorStart();
}

void Program::end(int exitCode) {
    if (m_ended) {
        return;
    }
    m_ended = true;
    m_exitCode = exitCode;
    if (m_zor) {
        m_zor->shutDown();
    }
    if (m_zorStart) {
        m_zorStart->shutDown();
    }
    m_services.quit(exitCode);
}

ZorStart& Program::zorStart() {
    if (!m_zorStart) {
        m_zorStart = std::make_unique<ZorStart>(*this);
        m_zorStart->Form_Load();
    }
    return *m_zorStart;
}

Zor& Program::zor() {
    if (!m_zor) {
        m_zor = std::make_unique<Zor>(*this);
        m_zor->Form_Load();
    }
    return *m_zor;
}
