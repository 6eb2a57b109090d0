// SPDX-License-Identifier: MIT
// Copyright (c) 2026 Korvalen developers

#pragma once

#include <QString>
#include <QTest>
#include <QtGlobal>

// Tests that need root (a file system mounted, a file given to another user, a device node)
// or /dev/fuse skip without them. CI runs as root and sets KORVALEN_EXPECT_ROOT=1: there such a
// skip means a test that should have run did not, and it fails instead.
inline bool rootExpected() {
    return qEnvironmentVariableIntValue("KORVALEN_EXPECT_ROOT") != 0;
}

// Skips the test function it stands in, or fails it when KORVALEN_EXPECT_ROOT is set. It
// returns from that function, so it must stand in the test function itself, never in a helper
// (a helper's skip would return from the helper alone, and the test would go on).
#define KORVALEN_SKIP_WITHOUT_ROOT(reason)                                                         \
    do {                                                                                           \
        const QString korvalenSkipReason = QString::fromUtf8(reason);                              \
        if (rootExpected()) {                                                                      \
            QFAIL(qPrintable(QStringLiteral("KORVALEN_EXPECT_ROOT is set, yet this test cannot "   \
                                            "run: ") +                                             \
                             korvalenSkipReason));                                                 \
        }                                                                                          \
        QSKIP(qPrintable(korvalenSkipReason));                                                     \
    } while (false)
