// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QObject>

#include <functional>

class QTimer;

namespace model {
class EntryDatabase;
struct Outcome;
} // namespace model

namespace app {

// Looks at the disk once a second for what other copies and programs changed, for every
// window: while mayLook says so (Program: the main window shown and no dialog open, or the
// search open), a database that is no longer what this copy read is read again
// (EntryDatabase::refresh), and the windows follow the model's change signal.
//
// What a look meets is told to the user when the user next changes the database (a file that
// cannot be read refuses the change with its reason, a busy one is looked at again, the change's
// save removes a plain file the reading left); here it leaves a line in the debug category
// "korvalen.disk": the store error's kind and cause, the system's error number and the file.
class DiskWatcher : public QObject {
public:
    static constexpr int IntervalMs = 1000;

    DiskWatcher(model::EntryDatabase& model, std::function<bool()> mayLook);

    // One look now, as the timer makes it.
    void look();
    void stop();

private:
    model::EntryDatabase& m_model;
    std::function<bool()> m_mayLook;
    QTimer* m_timer;
};

// The debug line for what a refresh met; empty when it met nothing worth a line.
QString refreshReport(const model::Outcome& outcome);

} // namespace app
