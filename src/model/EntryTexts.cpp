// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#include "model/EntryTexts.h"

#include "store/CountText.h"

namespace model {

QString describe(const store::TextProblem& problem) {
    return store::describe(problem);
}

QString entryCountText(int count) {
    return store::entryCountText(count);
}

} // namespace model
