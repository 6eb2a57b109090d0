# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

# Cross-compiling for 64-bit Windows with Debian's mingw-w64 toolchain (POSIX threads flavour,
# which std::thread and Qt's threads need). Used for Qt itself (scripts/build-qt-windows) and
# for Korvalen's Windows build (make windows).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KORVALEN_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KORVALEN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVALEN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVALEN_MINGW_TRIPLET}-windres)

# Headers and libraries only from the target's root; programs (moc, rcc, ...) from the host.
# Packages may also come from the host side, where the cross-built Qt lives outside that root.
set(CMAKE_FIND_ROOT_PATH /usr/${KORVALEN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
