#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

# The Windows downloads under wine64 on their own Xvfb, driven like the Linux e2e:
#
#   run-e2e-wine.sh ZIP SETUP LINUX_KVX OUTPUT_DIR
#
# ZIP and SETUP are korvalen-<version>-win64.zip and korvalen-<version>-setup.exe; LINUX_KVX is
# the Linux build's korvalen-kvx, which writes the database the Windows program starts with
# and reads back what it saved. Every run has a Wine prefix of its own, made afresh.
#
# 1. The portable folder from the ZIP, started from elsewhere, with a database written on
#    Linux whose file order, byte order and Polish order all differ: the window "Korvalen 1.0"
#    appears; three times the first headword of the list is clicked and deleted (Ctrl+D,
#    Return), and each time the database on the disk has lost exactly the next headword in
#    Polish order; Ctrl+N adds an entry with Polish letters; Ctrl+Q, Return: exit status 0.
#    The database then decodes on Linux to exactly the expected text: what was loaded, in
#    its order, less the deleted entries, with the new author and entry at the end. The
#    program found Qt's Polish translation in the folder's translations\.
#    The ZIP's licencje\ holds every licence and notice the shipped files need (one for each
#    third-party text found in the DLLs), both programs carry their icon and version
#    information, korvalen.exe its manifest, and the installer its icon and version.
# 2. The installer, silently (/S): the program, the marker "installed", the Start-menu entry
#    and the uninstaller are in place. The installed program starts and seeds
#    %APPDATA%\Korvalen with the sample; while it runs, the uninstaller and the installer
#    refuse with status 2 and touch nothing (the uninstaller run as QuietUninstallString says,
#    so that its caller sees the refusal). It adds an entry and ends with status 0; the
#    installed folder is unchanged. QuietUninstallString then ends with status 0, having
#    removed the program and the Start-menu entry, and the uninstaller and its folder go once
#    it has ended; the user's database stays.
#
# Polish text goes into the fields through the clipboard (xclip, then Ctrl+V): Wine's X11
# keyboard gives every letter that is not on the server's keyboard map one and the same key.

# The helpers below are called through poll, which shellcheck cannot follow.
# APP_PID and the like are read by lib.sh.
# shellcheck disable=SC2317,SC2034

set -u

# shellcheck source=lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

if [ $# -ne 4 ]; then
    echo "usage: $0 ZIP SETUP LINUX_KVX OUTPUT_DIR" >&2
    exit 2
fi
ZIP=$1
SETUP=$2
KVX=$3
OUT_DIR=$4

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
require_tools Xvfb xdotool xdpyinfo xwininfo xclip unzip import awk cmp diff python3
for f in "$ZIP" "$SETUP" "$WINE" "$WINESERVER"; do
    if [ ! -f "$f" ]; then
        echo "FAIL: $f is missing"
        exit 1
    fi
done
if [ ! -x "$KVX" ]; then
    echo "FAIL: the Linux korvalen-kvx $KVX is missing (run make build first)"
    exit 1
fi
e2e_setup korvalen-e2e-wine

CLIP_PID=""
wine_cleanup() {
    stop_clipboard
    if [ -d "$WORK/prefix" ]; then
        WINEPREFIX="$WORK/prefix" "$WINESERVER" -k 2>/dev/null
    fi
    cleanup
}
trap wine_cleanup EXIT

export WINEPREFIX="$WORK/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml='
# The Linux Qt's settings must not reach the Windows program.
unset QT_QPA_PLATFORM QT_QPA_PLATFORM_PLUGIN_PATH QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS

# The Linux-written database: file order Mak, Żuraw, Łąka, Ćma, czapla, Zebra.
AUTHORS=('Ewa Żółkowska' 'Łucja Ćwik')
HEADWORDS=('Mak' 'Żuraw' 'Łąka' 'Ćma' 'czapla' 'Zebra')
DESCRIPTIONS=('Czerwony kwiat polny.' 'Duży ptak o długich nogach.' 'Teren porośnięty trawą.'
    'Nocny motyl.' 'Ptak brodzący o długiej szyi.' 'Koń w paski.')
# The list's first three in Polish order (c < ć < ł < m < z < ż, letter case second), which is
# neither the file's order nor the bytes' (Mak, Zebra, czapla, Ćma, Łąka, Żuraw).
POLISH_FIRST=('czapla' 'Ćma' 'Łąka')

TYPED_HEADWORD='Źdźbło'
TYPED_DESCRIPTION=$'Łodyga traw\ni zbóż.'
TYPED_STORED='Łodyga traw  i zbóż.' # each line break becomes two blanks
TYPED_AUTHOR='Żaneta Kłos'

INSTALLED_HEADWORD='Jeżozwierz'
INSTALLED_DESCRIPTION='Gryzoń pokryty kolcami.'
INSTALLED_AUTHOR='Józef Świątek'

# The plain text of a database: the authors, then the entries, each record ended by a blank line.
plain_database() { # AUTHOR... -- HEADWORD DESCRIPTION ...
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        printf '%s\n\n' "$1"
        shift
    done
    shift
    while [ $# -gt 1 ]; do
        printf '%s\n%s\n\n' "$1" "$2"
        shift 2
    done
}

# Decodes a database with the Linux korvalen-kvx and compares it with the expected text.
database_is() {
    local file=$1 expected=$2 what=$3
    if ! "$KVX" decode "$file" >"$WORK/decoded.txt" 2>"$WORK/decode.log"; then
        fail "$what: the Linux korvalen-kvx cannot decode it: $(cat "$WORK/decode.log")"
        return 1
    fi
    if cmp -s "$expected" "$WORK/decoded.txt"; then
        pass "$what: decodes on Linux to exactly the expected text"
        return 0
    fi
    fail "$what: differs from the expected text: $(diff "$expected" "$WORK/decoded.txt" |
        grep '^[<>]' | head -n 6 | tr '\n' '|')"
    return 1
}

# True once the file decodes to exactly the expected text; says nothing. The deletion is saved
# after its question has closed, so its file is looked at until it has been written.
database_matches() {
    "$KVX" decode "$1" 2>/dev/null | cmp -s "$2" -
}

# The program says on its standard error when it finds no Qt translation in Polish (Wine
# passes a Windows program's messages there).
translation_loaded() {
    local log=$1 what=$2
    if grep -q 'qtbase_pl.qm' "$log"; then
        fail "$what: Qt's Polish translation was not found: $(grep 'qtbase_pl' "$log")"
    else
        pass "$what: Qt's own texts in Polish (translations/qtbase_pl.qm loaded)"
    fi
}

# ---------------------------------------------------------------------------------------------
# Wine

# Makes the prefix without a display and waits until its server has ended, so that the next
# program starts a server, and a desktop, on the X display.
make_prefix() {
    (unset DISPLAY && "$WINE" wineboot --init) >"$OUT_DIR/wineboot.log" 2>&1 &&
        "$WINESERVER" -w
}

# A Windows path of the prefix as a path here.
unix_path() { "$WINE" winepath -u "$1" 2>/dev/null | tr -d '\r'; }

start_windows_app() {
    local exe=$1 log=$2
    (cd "$WORK" && exec "$WINE" "$exe") >"$log" 2>&1 &
    APP_PID=$!
}

# ---------------------------------------------------------------------------------------------
# The clipboard

stop_clipboard() {
    if [ -n "$CLIP_PID" ]; then
        kill "$CLIP_PID" 2>/dev/null
        wait "$CLIP_PID" 2>/dev/null
        CLIP_PID=""
    fi
}

clipboard_holds() { [ "$(xclip -selection clipboard -t UTF8_STRING -o 2>/dev/null)" = "$1" ]; }

# Puts the text on the clipboard and pastes it into whatever holds the keyboard, once the
# clipboard is seen to hold it (a loaded machine starts xclip late).
paste_text() {
    stop_clipboard
    printf '%s' "$1" >"$WORK/clip.txt"
    xclip -quiet -selection clipboard -i "$WORK/clip.txt" >/dev/null 2>&1 &
    CLIP_PID=$!
    poll 5 clipboard_holds "$1" || echo "note: the clipboard does not hold '$1'"
    sleep 0.3
    xdotool key ctrl+v
    sleep 0.7
}

# ---------------------------------------------------------------------------------------------
# The program

# Every visible top-level window: id, size, name (for the log when a window is not found).
list_windows() {
    local w
    for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        echo "  window $w $(window_width "$w")x$(window_height "$w") '$(xdotool getwindowname "$w" 2>/dev/null)'"
    done
}

# The first visible window of exactly this name; false when there is none.
named_window() {
    local w
    w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$w" ] && echo "$w"
}
no_named_window() { [ -z "$(named_window "$1")" ]; }
gone() { [ ! -e "$1" ]; }

# Waits for the main window; prints its id, or fails with a screenshot.
await_main_window() {
    local what=$1 main
    main=$(poll 60 main_window)
    if [ -z "$main" ]; then
        fail "$what: no visible window '$TITLE' at least $MAIN_MIN_WIDTH px wide within 60 s"
        screenshot "$OUT_DIR/$what-main-missing.png" >/dev/null
        return 1
    fi
    pass "$what: the window '$TITLE' is up ($(window_width "$main")x$(window_height "$main"))"
    echo "$main" >"$WORK/main.id"
}

# Clicks the list's first headword and deletes it: Ctrl+D, Return on the question.
delete_first() {
    local main=$1 menubar=$2 box
    # The list: 24,72 px of the client area, below its edit field (22 px); rows about 17 px.
    click_in "$main" $((24 + 80)) $((menubar + 72 + 22 + 8))
    sleep 0.3
    send_keys "$main" ctrl+d
    box=$(poll 10 named_window 'Usuń')
    if [ -z "$box" ]; then
        fail "delete: no question 'Usuń' appeared after Ctrl+D"
        list_windows
        screenshot "$OUT_DIR/usun-missing.png" >/dev/null
        return 1
    fi
    send_keys "$box" Return
    if ! poll 10 no_named_window 'Usuń'; then
        fail "delete: the question is still up after Return"
        return 1
    fi
}

# Ctrl+N, the three fields through the clipboard, OK.
add_entry() {
    local main=$1 headword=$2 description=$3 author=$4
    open_new_entry "$main" || return 1
    focus_window "$DIALOG" || xdotool windowfocus "$DIALOG" 2>/dev/null
    paste_text "$headword"
    xdotool key Tab
    sleep 0.3
    paste_text "$description"
    xdotool key Tab
    sleep 0.3
    paste_text "$author"
    stop_clipboard
    confirm_new_entry
}

# Ctrl+Q and Return; the exit status must be 0.
quit_program() {
    local main=$1 what=$2 box
    send_keys "$main" ctrl+q
    box=$(poll 10 other_small_window "$main")
    if [ -z "$box" ]; then
        fail "$what: no question appeared after Ctrl+Q"
        screenshot "$OUT_DIR/$what-no-question.png" >/dev/null
        kill_app
        return 1
    fi
    send_keys "$box" Return
    wait_for_exit 20
    if [ -z "$APP_STATUS" ]; then
        fail "$what: the program did not end within 20 s of answering Yes"
        kill_app
    elif [ "$APP_STATUS" -eq 0 ]; then
        pass "$what: Ctrl+Q, Return: exit status 0"
    else
        fail "$what: exit status $APP_STATUS, expected 0"
    fi
}

# ---------------------------------------------------------------------------------------------
# The downloads' files

# licencje\: Korvalen's licence, the LGPL and the GPL, where Qt's source is and the exact
# options it was configured with, a notice for each piece of third-party code in the shipped
# Qt DLLs (none for what the build leaves out, as Markdown), and the runtime DLLs' copyright.
check_licences() {
    local dir=$1 f missing=""
    for f in Korvalen LGPL-3 GPL-3 Qt-kod-zrodlowy gcc-mingw-w64-x86-64-posix-runtime \
        mingw-w64-x86-64-dev Qt-freetype Qt-harfbuzz-ng Qt-libpng Qt-libjpeg Qt-pcre2 Qt-zlib \
        Qt-doubleconversion Qt-tinycbor Qt-icc-sRGB-color-profile Qt-webgradients Hunspell \
        Hunspell-MPL-1.1 Hunspell-GPL-2 Hunspell-LGPL-2.1 hunspell-pl; do
        [ -s "$dir/$f.txt" ] || missing="$missing $f.txt"
    done
    if [ -n "$missing" ]; then
        fail "portable: licencje\\ lacks$missing"
    else
        pass "portable: licencje\\ holds $(find "$dir" -name '*.txt' | wc -l) files, Qt's third-party notices among them"
    fi
    if [ -e "$dir/Qt-md4c.txt" ]; then
        fail "portable: licencje\\ has a notice for md4c, which the Qt build leaves out"
    fi
    check_notices_against_dlls "$(dirname "$dir")"
    f=$dir/Qt-kod-zrodlowy.txt
    if grep -q 'apt-get source qt6-base=' "$f" && grep -q -- '-DFEATURE_textmarkdownreader=OFF' "$f" &&
        grep -q 'CMAKE_SYSTEM_NAME Windows' "$f" && grep -q '@' "$f"; then
        pass "portable: Qt-kod-zrodlowy.txt names the source package, the options, the toolchain and an address"
    else
        fail "portable: Qt-kod-zrodlowy.txt is incomplete"
    fi
    f=$dir/Hunspell.txt
    if grep -q 'apt-get source hunspell=' "$f" && grep -q 'HUNSPELL_STATIC' "$f" &&
        grep -q 'MPL 1.1/GPL 2.0/LGPL 2.1' "$f" && grep -q 'Kevin Hendricks' "$f" &&
        grep -q 'Mozilla Public License' "$dir/Hunspell-MPL-1.1.txt" &&
        grep -q 'Version 2.1' "$dir/Hunspell-LGPL-2.1.txt" &&
        grep -q 'Version 2, June 1991' "$dir/Hunspell-GPL-2.txt"; then
        pass "portable: Hunspell.txt names the source package and the build, with Hunspell's and MySpell's licence and the three texts"
    else
        fail "portable: Hunspell's notices are incomplete"
    fi
    if cmp -s <(tr -d '\r' <"$dir/hunspell-pl.txt") /usr/share/doc/hunspell-pl/copyright; then
        pass "portable: hunspell-pl.txt is the dictionary's copyright file"
    else
        fail "portable: hunspell-pl.txt is not the dictionary's copyright file"
    fi
    if grep -q 'winpthreads' "$dir/mingw-w64-x86-64-dev.txt" &&
        grep -q 'GCC RUNTIME LIBRARY EXCEPTION' "$dir/gcc-mingw-w64-x86-64-posix-runtime.txt"; then
        pass "portable: the notices of winpthreads and of the GCC runtime with its exception"
    else
        fail "portable: the runtime DLLs' notices are incomplete"
    fi
}

# The notices follow what the DLLs hold, whatever put it there: a text that only the
# third-party code has (WebGradients' presets come into Qt6Gui.dll through qbrush.cpp, which
# includes the data util/gradientgen made) asks for its notice, naming that DLL. The table:
# the DLL, the notice, the text.
check_notices_against_dlls() {
    local folder=$1 dll marker notice found=0 missing=""
    while read -r dll notice marker; do
        if [ ! -f "$folder/$dll" ] || ! grep -aqF -- "$marker" "$folder/$dll"; then
            continue
        fi
        found=$((found + 1))
        if ! grep -qF "$(basename "$dll")" "$folder/licencje/Qt-$notice.txt" 2>/dev/null; then
            missing="$missing $notice($(basename "$dll"))"
        fi
    done <<'MARKERS'
Qt6Gui.dll webgradients WarmFlame
Qt6Gui.dll freetype FreeType
Qt6Gui.dll harfbuzz-ng HB_SHAPER_LIST
Qt6Gui.dll libpng libpng version
Qt6Core.dll pcre2 PCRE2
Qt6Core.dll zlib deflate 1.
imageformats/qjpeg.dll libjpeg Not a JPEG file
MARKERS
    if [ "$found" -eq 0 ]; then
        fail "portable: none of the third-party texts looked for is in the DLLs"
    elif [ -n "$missing" ]; then
        fail "portable: the DLLs hold third-party code without its notice:$missing"
    else
        pass "portable: each of $found third-party texts in the DLLs has its notice naming the DLL"
    fi
}

# Both programs carry their icon and their version information, as Explorer shows them;
# korvalen.exe its manifest too (per-monitor DPI awareness, Windows 10 and 11, the common
# controls 6). So does the installer: its own icon, its maker and version.
check_resources() {
    local dir=$1 exe out
    for exe in korvalen korvalen-kvx; do
        out=$(python3 "$(dirname "${BASH_SOURCE[0]}")/pe-resources.py" "$dir/$exe.exe" 2>&1)
        if grep -qx 'icons [1-9][0-9]*' <<<"$out" && grep -qx "OriginalFilename=$exe.exe" <<<"$out" &&
            grep -qx "ProductVersion=$VERSION" <<<"$out" && grep -q '^FileDescription=.' <<<"$out"; then
            pass "portable: $exe.exe has its icon ($(sed -n 's/^icons //p' <<<"$out") pictures) and version $VERSION, '$(sed -n 's/^FileDescription=//p' <<<"$out")'"
        else
            fail "portable: $exe.exe: $(tr '\n' '|' <<<"$out")"
        fi
    done
    out=$(python3 "$(dirname "${BASH_SOURCE[0]}")/pe-resources.py" "$dir/korvalen.exe" 2>&1)
    if grep -q '^manifest .*<dpiAwareness[^>]*>PerMonitorV2' <<<"$out" &&
        grep -q '^manifest .*<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"' <<<"$out" &&
        grep -q '^manifest .*name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' <<<"$out" &&
        grep -q '^manifest .*requestedExecutionLevel level="asInvoker"' <<<"$out"; then
        pass "portable: korvalen.exe's manifest: PerMonitorV2, Windows 10 and 11, common controls 6, as invoker"
    else
        fail "portable: korvalen.exe has no manifest or an incomplete one: $(grep '^manifest' <<<"$out" | cut -c1-200)"
    fi
    out=$(python3 "$(dirname "${BASH_SOURCE[0]}")/pe-resources.py" "$SETUP" 2>&1)
    if grep -qx 'CompanyName=Korvalen developers' <<<"$out" &&
        grep -qx "ProductVersion=$VERSION" <<<"$out" &&
        python3 -c 'import sys; sys.exit(open(sys.argv[2], "rb").read() not in open(sys.argv[1], "rb").read())' \
            "$SETUP" "$(dirname "${BASH_SOURCE[0]}")/../../resources/art/icons/korvalen-256.png"; then
        pass "installer: Korvalen's icon, CompanyName and ProductVersion $VERSION"
    else
        fail "installer: $(basename "$SETUP") lacks Korvalen's icon, CompanyName or ProductVersion: $(tr '\n' '|' <<<"$out")"
    fi
}

# ---------------------------------------------------------------------------------------------
run_portable() {
    echo "== the portable folder from the ZIP"
    local dir="$WORK/portable/korvalen-$VERSION" main menubar i f
    local -a entries=() left=()
    if ! mkdir -p "$WORK/portable" || ! unzip -q "$ZIP" -d "$WORK/portable"; then
        fail "portable: cannot unzip $ZIP"
        return
    fi
    for f in korvalen.exe korvalen-kvx.exe dane.kvx probe.mid Qt6Core.dll Qt6Gui.dll \
        Qt6Widgets.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll \
        platforms/qwindows.dll imageformats/qjpeg.dll styles/qwindowsvistastyle.dll \
        translations/qtbase_pl.qm; do
        [ -f "$dir/$f" ] || fail "portable: the ZIP has no $f"
    done
    if [ -e "$dir/installed" ]; then
        fail "portable: the ZIP carries the installed marker"
    fi
    for f in pl_PL.aff pl_PL.dic; do
        if cmp -s "$dir/slowniki/$f" "/usr/share/hunspell/$f"; then
            pass "portable: slowniki\\$f is the system's Polish dictionary"
        else
            fail "portable: the ZIP has no slowniki\\$f equal to /usr/share/hunspell/$f"
        fi
    done
    check_licences "$dir/licencje"
    check_resources "$dir"
    # The sample database, written by korvalen-kvx.exe during the build.
    database_is "$dir/dane.kvx" "$SAMPLE" "portable: the ZIP's sample dane.kvx"

    for i in "${!HEADWORDS[@]}"; do
        entries+=("${HEADWORDS[$i]}" "${DESCRIPTIONS[$i]}")
    done
    plain_database "${AUTHORS[@]}" -- "${entries[@]}" >"$WORK/linux.txt"
    if ! "$KVX" encode "$WORK/linux.txt" "$dir/dane.kvx" >"$WORK/encode.log" 2>&1; then
        fail "portable: the Linux korvalen-kvx cannot encode the test database: $(cat "$WORK/encode.log")"
        return
    fi
    find "$dir" -mindepth 1 -printf '%P\n' | sort >"$WORK/portable.before"

    start_windows_app "$dir/korvalen.exe" "$OUT_DIR/portable.log"
    await_main_window portable || {
        kill_app
        return
    }
    main=$(cat "$WORK/main.id")
    menubar=$(($(window_height "$main") - FORM_HEIGHT))
    sleep 1 # let it paint
    screenshot "$OUT_DIR/portable.png" >/dev/null

    # The list in Polish order, read back from the disk after each deletion.
    left=("${entries[@]}")
    for i in 0 1 2; do
        delete_first "$main" "$menubar" || break
        local -a next=()
        local k
        for ((k = 0; k < ${#left[@]}; k += 2)); do
            if [ "${left[$k]}" != "${POLISH_FIRST[$i]}" ]; then
                next+=("${left[$k]}" "${left[$((k + 1))]}")
            fi
        done
        left=("${next[@]}")
        plain_database "${AUTHORS[@]}" -- "${left[@]}" >"$WORK/expected.txt"
        poll 10 database_matches "$dir/dane.kvx" "$WORK/expected.txt"
        database_is "$dir/dane.kvx" "$WORK/expected.txt" \
            "portable: deletion $((i + 1)) took '${POLISH_FIRST[$i]}', the list's first; the database" ||
            break
    done

    add_entry "$main" "$TYPED_HEADWORD" "$TYPED_DESCRIPTION" "$TYPED_AUTHOR"
    screenshot "$OUT_DIR/portable-after.png" >/dev/null
    if app_running; then
        quit_program "$main" portable
    else
        fail "portable: the program ended during the edits"
    fi

    plain_database "${AUTHORS[@]}" "$TYPED_AUTHOR" -- "${left[@]}" "$TYPED_HEADWORD" \
        "$TYPED_STORED" >"$WORK/expected.txt"
    database_is "$dir/dane.kvx" "$WORK/expected.txt" "portable: the saved dane.kvx"
    translation_loaded "$OUT_DIR/portable.log" portable
    find "$dir" -mindepth 1 -printf '%P\n' | sort >"$WORK/portable.after"
    if cmp -s "$WORK/portable.before" "$WORK/portable.after"; then
        pass "portable: no file appeared in or vanished from the program folder"
    else
        fail "portable: the folder's files changed: $(diff "$WORK/portable.before" \
            "$WORK/portable.after" | grep '^[<>]' | tr '\n' ' ')"
    fi
}

# The uninstaller as Windows' list of programs and package managers run it: the command of
# QuietUninstallString, from a batch file that ends with its status. Prints that status.
quiet_uninstall() {
    local log=$1 command
    command=$("$WINE" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvalen' \
        /v QuietUninstallString 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *QuietUninstallString *REG_SZ *//p')
    echo "QuietUninstallString: $command" >"$log"
    if [ -z "$command" ]; then
        echo 127 # no such command
        return
    fi
    printf '@%s\r\n@exit /b %%ERRORLEVEL%%\r\n' "$command" >"$(unix_path "C:\\")/uninstall.bat"
    (unset DISPLAY && "$WINE" cmd /c 'C:\uninstall.bat') >>"$log" 2>&1
    echo $?
}

# While the installed program runs, the uninstaller and the installer refuse, with status 2,
# and leave every file as it is; the uninstaller's refusal reaches the caller of
# QuietUninstallString.
refuse_while_running() {
    local installed=$1 status
    find "$installed" -printf '%P %s %T@\n' | sort >"$WORK/running.before"
    status=$(quiet_uninstall "$OUT_DIR/uninstall-running.log")
    find "$installed" -printf '%P %s %T@\n' | sort >"$WORK/running.after"
    if [ "$status" -eq 2 ] && cmp -s "$WORK/running.before" "$WORK/running.after"; then
        pass "uninstaller while the program runs: status 2, every file left as it was"
    else
        fail "uninstaller while the program runs: status $status, files: $(diff \
            "$WORK/running.before" "$WORK/running.after" | grep -c '^[<>]') changed"
    fi
    (unset DISPLAY && "$WINE" "$SETUP" /S) >"$OUT_DIR/setup-running.log" 2>&1
    status=$?
    find "$installed" -printf '%P %s %T@\n' | sort >"$WORK/running.after"
    if [ "$status" -eq 2 ] && cmp -s "$WORK/running.before" "$WORK/running.after"; then
        pass "installer while the program runs: status 2, every file left as it was"
    else
        fail "installer while the program runs: status $status"
    fi
}

run_installer() {
    echo "== the installer"
    local program_files installed appdata data main f status
    # Silent: no window, so no display either.
    if (unset DISPLAY && "$WINE" "$SETUP" /S) >"$OUT_DIR/setup.log" 2>&1; then
        pass "installer: /S ends with status 0"
    else
        fail "installer: /S ends with status $?"
        return
    fi
    program_files=$(unix_path 'C:\Program Files')
    installed="$program_files/Korvalen"
    for f in korvalen.exe korvalen-kvx.exe dane.kvx probe.mid installed odinstaluj.exe \
        Qt6Widgets.dll platforms/qwindows.dll imageformats/qjpeg.dll styles/qwindowsvistastyle.dll \
        translations/qtbase_pl.qm; do
        [ -f "$installed/$f" ] || fail "installer: $installed/$f is missing"
    done
    local menu
    menu="$(unix_path 'C:\ProgramData')/Microsoft/Windows/Start Menu/Programs/Korvalen"
    if [ -f "$menu/Korvalen.lnk" ]; then
        pass "installer: the Start-menu entry is there"
    else
        fail "installer: no Start-menu entry $menu/Korvalen.lnk"
    fi
    find "$installed" -printf '%P %s\n' | sort >"$WORK/installed.before"
    cp "$installed/dane.kvx" "$WORK/installed-sample.kvx"

    appdata=$(unix_path "$("$WINE" cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')")
    data="$appdata/Korvalen"
    if [ -z "$appdata" ] || [ -e "$data" ]; then
        fail "installer: APPDATA ($appdata) is unknown, or its Korvalen folder is there already"
        return
    fi

    start_windows_app 'C:\Program Files\Korvalen\korvalen.exe' "$OUT_DIR/installed.log"
    await_main_window installed || {
        kill_app
        return
    }
    main=$(cat "$WORK/main.id")
    if cmp -s "$WORK/installed-sample.kvx" "$data/dane.kvx"; then
        pass "installed: %APPDATA%\\Korvalen\\dane.kvx is a copy of the installed sample"
    else
        fail "installed: no copy of the sample in $data"
    fi
    sleep 1
    refuse_while_running "$installed"
    add_entry "$main" "$INSTALLED_HEADWORD" "$INSTALLED_DESCRIPTION" "$INSTALLED_AUTHOR"
    if app_running; then
        quit_program "$main" installed
    else
        fail "installed: the program ended during the edit"
    fi

    # The sample with the new author after its authors and the new entry after its entries.
    awk -v author="$INSTALLED_AUTHOR" -v headword="$INSTALLED_HEADWORD" \
        -v description="$INSTALLED_DESCRIPTION" '
        BEGIN { RS = ""; FS = "\n" }
        NF == 1 { authors = authors $0 "\n\n" }
        NF == 2 { entries = entries $0 "\n\n" }
        END { printf "%s%s\n\n%s%s\n%s\n\n", authors, author, entries, headword, description }
    ' "$SAMPLE" >"$WORK/expected.txt"
    database_is "$data/dane.kvx" "$WORK/expected.txt" "installed: %APPDATA%\\Korvalen\\dane.kvx"
    translation_loaded "$OUT_DIR/installed.log" installed
    find "$installed" -printf '%P %s\n' | sort >"$WORK/installed.after"
    if cmp -s "$WORK/installed.before" "$WORK/installed.after" &&
        cmp -s "$WORK/installed-sample.kvx" "$installed/dane.kvx"; then
        pass "installed: the program's folder in Program Files is unchanged"
    else
        fail "installed: the program's folder changed: $(diff "$WORK/installed.before" \
            "$WORK/installed.after" | grep '^[<>]' | tr '\n' ' ')"
    fi

    # QuietUninstallString ends with the uninstaller's status; the uninstaller itself and its
    # folder go a moment later, once it has ended (a copy of it waits for that).
    status=$(quiet_uninstall "$OUT_DIR/uninstall.log")
    if [ "$status" = 0 ] && poll 30 gone "$installed"; then
        pass "uninstaller: QuietUninstallString ends with status 0; the program's folder is gone"
    else
        fail "uninstaller: QuietUninstallString ended with status $status; left: $(find \
            "$installed" 2>/dev/null | head -n 5 | tr '\n' ' ')"
    fi
    # The folder goes before the Start-menu entry does.
    if poll 10 gone "$menu"; then
        pass "uninstaller: the Start-menu entry is gone"
    else
        fail "uninstaller: $menu is still there"
    fi
    if [ -f "$data/dane.kvx" ]; then
        pass "uninstaller: the user's database stays"
    else
        fail "uninstaller: the user's database is gone"
    fi
}

VERSION=$(basename "$ZIP")
VERSION=${VERSION#korvalen-}
VERSION=${VERSION%-win64.zip}
SAMPLE=$(dirname "${BASH_SOURCE[0]}")/../../resources/sample/hasla.txt

start=$(date +%s)
if ! make_prefix; then
    fail "could not make the Wine prefix: $(tail -n 5 "$OUT_DIR/wineboot.log")"
    finish "e2e wine"
fi
echo "Wine prefix made in $(($(date +%s) - start)) s"
if ! start_xvfb 1024x768x24; then
    fail "could not start Xvfb"
    finish "e2e wine"
fi
run_portable
run_installer
stop_xvfb
echo "e2e wine: $(($(date +%s) - start)) s"
finish "e2e wine"
