#!/usr/bin/env bash
# The Debian package, installed the way dpkg would lay it out, on a real X server.
#
#   test-package.sh CPACK CPACK_CONFIG OUTPUT_DIR
#
# CPack builds the .deb from the build tree into a temporary folder; dpkg-deb -x unpacks it
# into a temporary root. The program is started there through usr/bin/korvalen, under its own
# Xvfb (800x600, no window manager), with a fresh HOME and no XDG_DATA_HOME, as a user who
# cannot write the unpacked files: as root that is "nobody" (through setpriv), otherwise the
# unpacked tree is made read-only for its owner.
#
# 1. The package: name, version, maintainer, dependencies, the desktop file and the icons.
# 2. First start: ~/.local/share/korvalen/dane.kvx appears, a copy of the shipped sample.
# 3. Ctrl+N, a headword, Tab, a description, Tab, an author, OK; Ctrl+Q, Return: exit 0.
#    The user's database, decoded with the installed korvalen-kvx, holds the new entry.
# 4. Second start: the user's database is kept as it is, not seeded again.
# 5. The unpacked tree is the same, byte for byte, before and after.

# The helpers below are called through poll and the variables set here are read by lib.sh;
# the checker follows neither.
# shellcheck disable=SC2317,SC2034

set -u

# shellcheck source-path=SCRIPTDIR source=../e2e/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

if [ $# -ne 3 ]; then
    echo "usage: $0 CPACK CPACK_CONFIG OUTPUT_DIR" >&2
    exit 2
fi
CPACK=$1
CPACK_CONFIG=$2
OUT_DIR=$3
SAMPLE_ENTRIES=304

TYPED_HEADWORD='Pakiet instalacyjny'
TYPED_DESCRIPTION='Archiwum z programem i jego plikami.'
TYPED_AUTHOR='Jan Instalator'

require_tools Xvfb xdotool xdpyinfo xwininfo import convert identify dpkg-deb sha256sum awk \
    cmp diff find
e2e_setup korvalen-package

ROOT=$WORK/root
USER_HOME=$WORK/home
USER_DATA=$USER_HOME/.local/share/korvalen
RUN_AS=()

package_cleanup() {
    if [ ${#RUN_AS[@]} -eq 0 ] && [ -d "$ROOT" ]; then
        chmod -R u+w "$ROOT" 2>/dev/null
    fi
    cleanup
}
trap package_cleanup EXIT

# ---------------------------------------------------------------------------------------------
# The package itself

build_package() {
    if ! "$CPACK" -G DEB --config "$CPACK_CONFIG" -B "$WORK/cpack" >"$OUT_DIR/cpack.log" 2>&1; then
        fail "cpack could not build the package (see $OUT_DIR/cpack.log)"
        return 1
    fi
    DEB=$(find "$WORK/cpack" -maxdepth 1 -name 'korvalen_*.deb' | head -n 1)
    if [ -z "$DEB" ]; then
        fail "cpack wrote no korvalen_*.deb"
        return 1
    fi
    pass "package: $(basename "$DEB") built"
}

check_control() {
    local field value dep
    value=$(dpkg-deb -f "$DEB" Package)
    if [ "$value" = korvalen ]; then pass "package: name korvalen"; else fail "package: name '$value'"; fi
    value=$(dpkg-deb -f "$DEB" Version)
    if [ "$value" = 1.0 ]; then pass "package: version 1.0"; else fail "package: version '$value'"; fi
    value=$(dpkg-deb -f "$DEB" Maintainer)
    if [[ $value =~ \<[^@\>]+@[^\>]+\.example\>$ ]]; then
        pass "package: maintainer $value"
    else
        fail "package: maintainer '$value' has no address under .example"
    fi
    for field in Description Section Architecture; do
        [ -n "$(dpkg-deb -f "$DEB" "$field")" ] || fail "package: no $field field"
    done
    # Each dependency by name, without versions; all of them runtime packages.
    dpkg-deb -f "$DEB" Depends | tr ',' '\n' | sed 's/(.*)//; s/[[:space:]]//g' | sed '/^$/d' |
        sort >"$WORK/depends"
    for dep in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins libfluidsynth3 libasound2 \
        timgm6mb-soundfont fonts-liberation2; do
        grep -qx "$dep" "$WORK/depends" || fail "package: does not depend on $dep"
    done
    if grep -Eq -- '-dev$|-dev-tools$|^cmake$|^xvfb$|^xdotool$' "$WORK/depends"; then
        fail "package: depends on build or test packages: $(tr '\n' ' ' <"$WORK/depends")"
    else
        pass "package: depends on $(tr '\n' ' ' <"$WORK/depends")"
    fi
}

check_tree() {
    local f size
    for f in usr/lib/korvalen/korvalen usr/lib/korvalen/korvalen-kvx usr/share/korvalen/dane.kvx \
        usr/share/korvalen/probe.mid usr/bin/korvalen usr/bin/korvalen-kvx \
        usr/lib/korvalen/dane.kvx usr/lib/korvalen/probe.mid; do
        # -f follows links: each one must lead to a file inside the unpacked root.
        [ -f "$ROOT/$f" ] || fail "tree: $f is missing or a broken link"
    done
    [ -f "$ROOT/usr/lib/korvalen/korvalen_fluid.so" ] || fail "tree: the music module is missing"
    for f in usr/bin/korvalen usr/bin/korvalen-kvx usr/lib/korvalen/dane.kvx \
        usr/lib/korvalen/probe.mid; do
        case $(readlink "$ROOT/$f") in
        /*) fail "tree: $f is an absolute link" ;;
        esac
    done
    f=$ROOT/usr/share/applications/korvalen.desktop
    if [ -f "$f" ] && grep -qx 'Exec=korvalen' "$f" && grep -qx 'Icon=korvalen' "$f" &&
        grep -qx 'Name=Korvalen' "$f" && grep -q '^Comment\[pl\]=' "$f" &&
        grep -qx 'Type=Application' "$f"; then
        pass "tree: korvalen.desktop starts korvalen with the korvalen icon"
    else
        fail "tree: usr/share/applications/korvalen.desktop is missing or incomplete"
    fi
    for size in 32 64 128 256; do
        f=$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/korvalen.png
        if [ "$(identify -format '%m %wx%h' "$f" 2>/dev/null)" = "PNG ${size}x${size}" ]; then
            pass "tree: ${size}x${size} icon"
        else
            fail "tree: no ${size}x${size} PNG icon at ${f#"$ROOT"/}"
        fi
    done
}

# Every entry of the tree with its type, permissions and link target, and every file's checksum.
tree_state() {
    (
        cd "$ROOT" || exit 1
        find . -printf '%y %m %p -> %l\n' | LC_ALL=C sort
        find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum
    )
}

# ---------------------------------------------------------------------------------------------
# Running as a user who cannot write the installed files

prepare_user() {
    mkdir -p "$USER_HOME" "$WORK/runtime" || return 1
    chmod 755 "$WORK" && chmod 700 "$WORK/runtime"
    if [ "$(id -u)" -eq 0 ]; then
        if ! id nobody >/dev/null 2>&1; then
            fail "running as root and there is no user 'nobody' to run the program as"
            return 1
        fi
        RUN_AS=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
        chown -R nobody "$USER_HOME" "$WORK/runtime" || return 1
    else
        chmod -R a-w "$ROOT" || return 1
    fi
    if as_user test -w "$ROOT/usr/lib/korvalen" || as_user test -w "$ROOT/usr/share/korvalen"; then
        fail "the installed folders are writable for the user the program runs as"
        return 1
    fi
    pass "the program runs as $(as_user id -un), who cannot write the installed folders"
}

as_user() { "${RUN_AS[@]}" "$@"; }

# The X server lets in only the user who started it; the program's user is let in by name.
allow_user_on_display() {
    if [ ${#RUN_AS[@]} -gt 0 ] && ! as_user xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
        xhost "+SI:localuser:$(as_user id -un)" >/dev/null || return 1
    fi
    as_user xdpyinfo -display "$DISPLAY" >/dev/null 2>&1
}

start_installed() {
    local log=$1
    "${RUN_AS[@]}" env -u QT_QPA_PLATFORM -u QT_QPA_PLATFORM_PLUGIN_PATH -u QT_SCALE_FACTOR \
        -u QT_SCREEN_SCALE_FACTORS -u QT_FONT_DPI -u XDG_DATA_HOME -u XDG_CONFIG_HOME \
        -u XDG_CACHE_HOME -u XDG_STATE_HOME \
        HOME="$USER_HOME" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$WORK/runtime" DISPLAY="$DISPLAY" \
        "$ROOT/usr/bin/korvalen" >"$log" 2>&1 &
    APP_PID=$!
}

quit_program() {
    local main=$1 what=$2 box
    send_keys "$main" ctrl+q
    box=$(poll 10 other_small_window "$main")
    if [ -z "$box" ]; then
        fail "$what: no question appeared after Ctrl+Q"
        screenshot "$OUT_DIR/$what-no-question.png"
        kill_app
        return
    fi
    send_keys "$box" Return
    wait_for_exit 10
    if [ -z "$APP_STATUS" ]; then
        fail "$what: the program did not exit within 10 s of answering Yes"
        kill_app
    elif [ "$APP_STATUS" -eq 0 ]; then
        pass "$what: exit status 0"
    else
        fail "$what: exit status $APP_STATUS, expected 0"
    fi
}

new_entry() {
    open_new_entry "$1" || return 1
    poll 5 focused_is "$DIALOG" || xdotool windowfocus "$DIALOG" 2>/dev/null
    sleep 0.3 # let it paint before the first key
    type_text "$TYPED_HEADWORD"
    xdotool key Tab
    type_text "$TYPED_DESCRIPTION"
    xdotool key Tab
    type_text "$TYPED_AUTHOR"
    confirm_new_entry
}

# The records of a decoded database, one line each: "A<tab>author" or "E<tab>headword<tab>
# description".
records_of() {
    awk 'BEGIN { RS = ""; FS = "\n" }
        NF == 1 { print "A\t" $1; next }
        NF == 2 { print "E\t" $1 "\t" $2; next }
        { print "?\t" $0 }' "$1"
}

check_user_database() {
    local what=$1 entries
    if ! "$ROOT/usr/bin/korvalen-kvx" decode "$USER_DATA/dane.kvx" >"$WORK/after.txt" \
        2>"$WORK/decode.log"; then
        fail "$what: korvalen-kvx cannot decode the user's dane.kvx: $(cat "$WORK/decode.log")"
        return
    fi
    records_of "$WORK/after.txt" >"$WORK/after.records"
    if grep -qxF -- "$(printf 'E\t%s\t%s' "$TYPED_HEADWORD" "$TYPED_DESCRIPTION")" \
        "$WORK/after.records"; then
        pass "$what: the user's database holds '$TYPED_HEADWORD' / '$TYPED_DESCRIPTION'"
    else
        fail "$what: no entry '$TYPED_HEADWORD' / '$TYPED_DESCRIPTION' in the user's database"
    fi
    if grep -qxF -- "$(printf 'A\t%s' "$TYPED_AUTHOR")" "$WORK/after.records"; then
        pass "$what: the user's database lists '$TYPED_AUTHOR'"
    else
        fail "$what: the author '$TYPED_AUTHOR' is not listed"
    fi
    entries=$(grep -c '^E' "$WORK/after.records")
    if [ "$entries" -eq $((SAMPLE_ENTRIES + 1)) ]; then
        pass "$what: $entries entries, the sample's $SAMPLE_ENTRIES and the new one"
    else
        fail "$what: $entries entries, expected $((SAMPLE_ENTRIES + 1))"
    fi
    if [ "$(find "$USER_DATA" -mindepth 1 -printf '%P\n')" = dane.kvx ]; then
        pass "$what: the user's folder holds dane.kvx alone (no working file left)"
    else
        fail "$what: the user's folder holds: $(find "$USER_DATA" -mindepth 1 -printf '%P ')"
    fi
}

# ---------------------------------------------------------------------------------------------

run_package() {
    local main
    build_package || return
    check_control
    if ! dpkg-deb -x "$DEB" "$ROOT"; then
        fail "dpkg-deb -x could not unpack the package"
        return
    fi
    check_tree
    prepare_user || return
    tree_state >"$WORK/tree.before"

    if ! start_xvfb 800x600x24; then
        fail "could not start Xvfb"
        return
    fi
    if ! allow_user_on_display; then
        fail "the program's user cannot open the display $DISPLAY"
        return
    fi

    echo "== first start"
    start_installed "$OUT_DIR/first.log"
    main=$(poll 20 main_window)
    if [ -z "$main" ]; then
        fail "first start: no window '$TITLE' at least $MAIN_MIN_WIDTH px wide within 20 s"
        screenshot "$OUT_DIR/first-main-missing.png"
        kill_app
        return
    fi
    pass "first start: main window $main is up"
    if cmp -s "$ROOT/usr/share/korvalen/dane.kvx" "$USER_DATA/dane.kvx"; then
        pass "first start: ~/.local/share/korvalen/dane.kvx is a copy of the shipped sample"
    else
        fail "first start: ~/.local/share/korvalen/dane.kvx is missing or differs from the sample"
    fi
    if [ ${#RUN_AS[@]} -gt 0 ] && [ "$(stat -c %U "$USER_DATA/dane.kvx" 2>/dev/null)" != nobody ]; then
        fail "first start: the user's dane.kvx does not belong to the user"
    fi
    screenshot "$OUT_DIR/first.png"
    new_entry "$main"
    app_running && quit_program "$main" "first start"
    poll 5 file_absent "$USER_DATA/hasla.xxx"
    check_user_database "first start"

    echo "== second start"
    cp "$USER_DATA/dane.kvx" "$WORK/user.before"
    start_installed "$OUT_DIR/second.log"
    main=$(poll 20 main_window)
    if [ -z "$main" ]; then
        fail "second start: no main window within 20 s"
        kill_app
    else
        pass "second start: main window $main is up"
        quit_program "$main" "second start"
        if cmp -s "$WORK/user.before" "$USER_DATA/dane.kvx"; then
            pass "second start: the user's database is kept, not seeded again"
        else
            fail "second start: the user's database changed"
        fi
    fi

    tree_state >"$WORK/tree.after"
    if cmp -s "$WORK/tree.before" "$WORK/tree.after"; then
        pass "the installed tree is byte-for-byte unchanged ($(grep -c . "$WORK/tree.before") lines compared)"
    else
        fail "the installed tree changed: $(diff "$WORK/tree.before" "$WORK/tree.after" |
            grep '^[<>]' | head -n 6 | tr '\n' '|')"
    fi
}

file_absent() { [ ! -e "$1" ]; }

run_package
stop_xvfb
finish "package"
