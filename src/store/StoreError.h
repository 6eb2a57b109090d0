// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace store {

// What went wrong, ready for a window to show. The store itself never shows anything.
struct StoreError {
    enum class Kind {
        Unreadable,   // a file could not be read
        Damaged,      // a record is cut short
        OverCapacity, // more entries or authors than the tables hold
        NotStorable,  // a text has no bytes in the code page
        WriteFailed,  // a file could not be written; the database file is as it was
        Refused,      // the database was never read, so it is not overwritten
        Leftover,     // the database was saved, but the temporary file could not be removed
        TooLarge,     // a file larger than any database the program can write
        TooLong,      // a line longer than any text the database holds
        BrokenLink,   // dane.kvx is a link to a file that is not there
        Unconfirmed,  // saved, but the disk did not confirm that the save outlasts a power cut
    };
    Kind kind;
    QString message; // a Polish sentence for the user
    // True when dane.kvx holds the new state despite the error (Leftover, Unconfirmed).
    bool databaseWritten = false;
};

template <typename T> class Result {
public:
    Result(T value)
        : m_value(std::move(value)) {}
    Result(StoreError error)
        : m_error(std::move(error)) {}

    bool ok() const { return !m_error.has_value(); }
    T& value() { return *m_value; }
    const T& value() const { return *m_value; }
    const StoreError& error() const { return *m_error; }

private:
    std::optional<T> m_value;
    std::optional<StoreError> m_error;
};

} // namespace store
