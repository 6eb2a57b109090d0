// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

namespace toolkit {

// What a dialog may do to the main window it was opened from: the program's dialogs disable it
// while they are open and enable and show it again when they close.
class MainWindowAccess {
public:
    virtual ~MainWindowAccess() = default;
    virtual void setMainEnabled(bool enabled) = 0;
    // Shows the main window and hands it the keyboard.
    virtual void showMain() = 0;
};

} // namespace toolkit
