// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QString>

#include <optional>

namespace model {
struct Change;
struct DatabaseChange;
} // namespace model

namespace main_window {

// How the main window names this copy's changes: in the captions of Cofnij and Ponów, and in
// the line under the description after an undo or a redo.
class ChangeWording {
public:
    // A change as the menu and the line name it: "dodanie „Klon”", the name cut to 40
    // characters.
    static QString name(const model::Change& change);
    // The menu item's caption: the command and, when there is a change, the change named
    // (an ampersand in it no access key).
    static QString itemCaption(const QString& command, const std::optional<model::Change>& change);
    // What an undo or a redo did and how to take it back; empty for any other change.
    static QString takenBack(const model::DatabaseChange& change);
};

} // namespace main_window
