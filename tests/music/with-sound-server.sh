#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

# Runs a test program against a PulseAudio server of its own (a null sink, in a temporary
# folder), with PULSE_SERVER and PULSE_COOKIE naming it; the server goes when the program ends.
#
#   with-sound-server.sh PROGRAM [ARGUMENTS...]

set -u

# shellcheck source=../../scripts/sound-server.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/sound-server.sh"

dir=$(mktemp -d "${TMPDIR:-/tmp}/korvalen-sound.XXXXXX") || exit 1
trap 'stop_sound_server; rm -rf "$dir"' EXIT
if ! start_sound_server "$dir/sound"; then
    echo "FAIL: could not start the sound server:" >&2
    cat "$SOUND_LOG" >&2
    exit 1
fi
PULSE_SERVER="$SOUND_SERVER" PULSE_COOKIE="$dir/sound/cookie" "$@"
