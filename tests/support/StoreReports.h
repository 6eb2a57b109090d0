// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include "store/StoreError.h"

#include <optional>
#include <utility>

// What a load or a save of the store reported, for a test that looks at it whichever it is: its
// failure, or the notice of the operation done; nothing when it went through without either.
inline std::optional<store::StoreError> storeReport(store::Result<store::Done> result) {
    if (!result.ok()) {
        return std::move(result.error());
    }
    return std::move(result.value().notice);
}

// What DatabaseLock::acquire gave: the lock, or which of its two failures kept it.
enum class LockTaken { Held, Busy, Unavailable };

inline LockTaken lockTaken(const store::Result<void>& acquired) {
    if (acquired.ok()) {
        return LockTaken::Held;
    }
    return acquired.error().kind == store::StoreError::Kind::Busy ? LockTaken::Busy
                                                                  : LockTaken::Unavailable;
}
