# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

# Encodes the sample database into the program folder, unless a database is there already:
# a rebuild never overwrites what the user has saved.
if(EXISTS "${TARGET}")
    return()
endif()
# A cross build runs korvalen-kvx through its emulator, given with "|" between the words.
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} "${KVX}" encode "${SOURCE}" "${TARGET}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "korvalen-kvx could not encode the sample database")
endif()
