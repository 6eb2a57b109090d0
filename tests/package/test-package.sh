#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

# The Debian package as a packager and a user meet it, installed the way dpkg lays it out, on
# a real X server.
#
#   test-package.sh CPACK CPACK_CONFIG OUTPUT_DIR
#
# CPack builds the .deb from the build tree into a temporary folder; dpkg-deb -x unpacks it
# into a temporary root. The program is started there through usr/bin/korvalen, under its own
# Xvfb (800x600, no window manager), with a fresh HOME and no XDG_DATA_HOME.
#
# 1. The package: file name, name, version, maintainer, homepage, dependencies, and the tree:
#    programs, data and marker, desktop file, metainfo, icons (16 to 256 px and an SVG),
#    manual pages, copyright, changelog, README, lintian overrides.
# 2. What a packager runs: lintian (no error, warning, informational or pedantic tag that is
#    not overridden), desktop-file-validate (not even a hint), appstreamcli validate --no-net,
#    hardening-check on both programs, and man -l on the four manual pages.
# 3. --help and --version of both programs without a display.
# 4. A user who cannot write the installed files ("nobody" when the test runs as root,
#    otherwise the owner with the tree made read-only): the first start seeds
#    ~/.local/share/korvalen/dane.kvx from the shipped sample; Ctrl+N, a headword, Tab, a
#    description, Tab, an author, OK; Ctrl+Q, Return: exit 0, and the user's database,
#    decoded with the installed korvalen-kvx, holds the new entry. A second start keeps it.
# 5. A user who can write the installed files (root when the test runs as root, otherwise
#    the owner with the tree writable again) adds an entry the same way: it lands in that
#    user's own data folder.
# After each of 4 and 5 the unpacked tree is the same, byte for byte, and every file matches
# the package's md5sums, as dpkg --verify compares them.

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

require_tools Xvfb xdotool xdpyinfo xwininfo import convert identify dpkg-deb dpkg sha256sum \
    md5sum awk cmp diff find lintian desktop-file-validate appstreamcli hardening-check man gzip
e2e_setup korvalen-package

ROOT=$WORK/root
USER_HOME=$WORK/home
USER_DATA=$USER_HOME/.local/share/korvalen
RUN_AS=()
APP_ID=example.korvalen.Korvalen
VERSION=1.0-1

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
    local expected
    expected=korvalen_${VERSION}_$(dpkg --print-architecture).deb
    if [ "$(basename "$DEB")" = "$expected" ]; then
        pass "package: $expected built"
    else
        fail "package: built $(basename "$DEB"), expected $expected"
    fi
}

check_control() {
    local field value dep
    value=$(dpkg-deb -f "$DEB" Package)
    if [ "$value" = korvalen ]; then pass "package: name korvalen"; else fail "package: name '$value'"; fi
    value=$(dpkg-deb -f "$DEB" Version)
    if [ "$value" = "$VERSION" ]; then pass "package: version $VERSION"; else fail "package: version '$value'"; fi
    value=$(dpkg-deb -f "$DEB" Homepage)
    if [[ $value == https://*.example/ ]]; then pass "package: homepage $value"; else fail "package: homepage '$value'"; fi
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
    local f size man doc
    for f in usr/bin/korvalen usr/bin/korvalen-kvx usr/share/korvalen/dane.kvx \
        usr/share/korvalen/probe.mid usr/share/korvalen/installed \
        usr/share/lintian/overrides/korvalen; do
        [ -f "$ROOT/$f" ] || fail "tree: $f is missing"
    done
    [ -f "$ROOT/usr/lib/korvalen/modules/korvalen_fluid.so" ] ||
        fail "tree: the music module is missing"
    if [ -n "$(find "$ROOT" -type l)" ]; then
        fail "tree: links in the package: $(find "$ROOT" -type l -printf '%P ')"
    fi
    f=$ROOT/usr/share/applications/$APP_ID.desktop
    if [ -f "$f" ] && grep -qx 'Exec=korvalen' "$f" && grep -qx "Icon=$APP_ID" "$f" &&
        grep -qx 'Name=Korvalen' "$f" && grep -q '^Comment\[pl\]=' "$f" &&
        grep -qx 'Type=Application' "$f"; then
        pass "tree: $APP_ID.desktop starts korvalen with the $APP_ID icon"
    else
        fail "tree: usr/share/applications/$APP_ID.desktop is missing or incomplete"
    fi
    f=$ROOT/usr/share/metainfo/$APP_ID.metainfo.xml
    if [ -f "$f" ] && grep -q "<id>$APP_ID</id>" "$f" &&
        grep -q '<project_license>MIT</project_license>' "$f" &&
        grep -q '<content_rating type="oars-1.1"' "$f" &&
        grep -q '<binary>korvalen</binary>' "$f" && grep -q '<binary>korvalen-kvx</binary>' "$f" &&
        [ "$(grep -c '<screenshot[ >]' "$f")" -ge 6 ]; then
        pass "tree: metainfo with id, licence, content rating, screenshots and both binaries"
    else
        fail "tree: usr/share/metainfo/$APP_ID.metainfo.xml is missing or incomplete"
    fi
    for size in 16 32 48 64 128 256; do
        f=$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/$APP_ID.png
        if [ "$(identify -format '%m %wx%h' "$f" 2>/dev/null)" = "PNG ${size}x${size}" ]; then
            pass "tree: ${size}x${size} icon"
        else
            fail "tree: no ${size}x${size} PNG icon at ${f#"$ROOT"/}"
        fi
    done
    f=$ROOT/usr/share/icons/hicolor/scalable/apps/$APP_ID.svg
    # ImageMagick here reads no SVG; the file must be well-formed XML with an svg root.
    if python3 -c 'import sys, xml.etree.ElementTree as E
sys.exit(E.parse(sys.argv[1]).getroot().tag != "{http://www.w3.org/2000/svg}svg")' "$f" 2>/dev/null; then
        pass "tree: scalable SVG icon"
    else
        fail "tree: no SVG icon at ${f#"$ROOT"/}"
    fi
    for man in man1/korvalen.1.gz man1/korvalen-kvx.1.gz pl/man1/korvalen.1.gz \
        pl/man1/korvalen-kvx.1.gz; do
        f=$ROOT/usr/share/man/$man
        gzip -t "$f" 2>/dev/null || fail "tree: usr/share/man/$man is missing or not gzip'd"
    done
    doc=$ROOT/usr/share/doc/korvalen
    for f in copyright changelog.Debian.gz README.md.gz; do
        [ -f "$doc/$f" ] || fail "tree: usr/share/doc/korvalen/$f is missing"
    done
    # The copyright names every kind of file the package carries; all of it is MIT.
    f=$doc/copyright
    if grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$f" &&
        grep -q 'resources/\*\.jpg' "$f" && grep -q 'resources/probe\.mid' "$f" &&
        grep -q 'resources/sample/' "$f" && grep -qx 'License: MIT' "$f" &&
        ! grep '^License:' "$f" | grep -vqx 'License: MIT'; then
        pass "tree: machine-readable copyright covering the program, pictures, music and sample"
    else
        fail "tree: usr/share/doc/korvalen/copyright is incomplete"
    fi
    if zcat "$doc/changelog.Debian.gz" | head -n 1 | grep -q "^korvalen ($VERSION) "; then
        pass "tree: changelog.Debian.gz starts with $VERSION"
    else
        fail "tree: changelog.Debian.gz does not start with korvalen ($VERSION)"
    fi
}

# ---------------------------------------------------------------------------------------------
# What a packager runs

check_lintian() {
    local log=$OUT_DIR/lintian.log status tags
    # Every tag there is, experimental and pedantic ones included; the overridden ones (each
    # with its reason in usr/share/lintian/overrides/korvalen) are not shown.
    lintian -E -I -L +pedantic --tag-display-limit 0 --fail-on error,warning,info,pedantic \
        "$DEB" >"$log" 2>&1
    status=$?
    tags=$(grep -E '^[EWIPX]: ' "$log")
    if [ $status -eq 0 ] && [ -z "$tags" ]; then
        pass "lintian $(lintian --version | awk '{ print $2 }'): no tags, $(grep -c '^korvalen: ' \
            "$ROOT/usr/share/lintian/overrides/korvalen") overridden with a reason"
    else
        fail "lintian (exit $status): $(head -n 8 <<<"${tags:-$(cat "$log")}" | tr '\n' '|')"
    fi
}

check_validators() {
    local out f bin man text
    if out=$(desktop-file-validate "$ROOT/usr/share/applications/$APP_ID.desktop" 2>&1) &&
        [ -z "$out" ]; then
        pass "desktop-file-validate: no error, warning or hint"
    else
        fail "desktop-file-validate: $(tr '\n' '|' <<<"$out")"
    fi
    if out=$(appstreamcli validate --no-net "$ROOT/usr/share/metainfo/$APP_ID.metainfo.xml" 2>&1); then
        pass "appstreamcli validate --no-net: $(tail -n 1 <<<"$out")"
    else
        fail "appstreamcli validate --no-net: $(tr '\n' '|' <<<"$out")"
    fi
    # Debian 12's own C start files carry no control flow protection marks, so no binary
    # linked there can have them; everything else is required.
    for bin in korvalen korvalen-kvx; do
        if out=$(hardening-check --nocfprotection "$ROOT/usr/bin/$bin" 2>&1); then
            pass "hardening-check $bin: $(grep -cE ': yes' <<<"$out") protections found, none missing"
        else
            fail "hardening-check $bin: $(grep -E ': no' <<<"$out" | tr '\n' '|')"
        fi
    done
    for man in man1/korvalen.1.gz man1/korvalen-kvx.1.gz pl/man1/korvalen.1.gz \
        pl/man1/korvalen-kvx.1.gz; do
        f=$ROOT/usr/share/man/$man
        # man's own warnings, as lintian asks for them, and then the page as a reader sees it.
        out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$f" 2>&1 >/dev/null)
        text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$f" 2>&1)
        if [ -z "$out" ] && grep -qE '^(NAME|NAZWA)$' <<<"$text" &&
            grep -qE '^ +korvalen(-kvx)? +- ' <<<"$text"; then
            pass "man -l $man: $(wc -l <<<"$text") lines, no warnings"
        else
            fail "man -l $man: $(printf '%s\n%s' "$out" "$(head -n 3 <<<"$text")" | tr '\n' '|')"
        fi
    done
}

check_command_line() {
    local bin opt out status
    for bin in korvalen korvalen-kvx; do
        for opt in --help --version; do
            out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$ROOT/usr/bin/$bin" "$opt" 2>&1)
            status=$?
            if [ $status -eq 0 ] && { { [ $opt = --help ] && grep -q "^Użycie" <<<"$out"; } ||
                { [ $opt = --version ] && [ "$(head -n 1 <<<"$out")" = "$bin 1.0" ]; }; }; then
                pass "$bin $opt without a display: exit 0, '$(head -n 1 <<<"$out")'"
            else
                fail "$bin $opt without a display: exit $status, '$(head -n 2 <<<"$out" | tr '\n' '|')'"
            fi
        done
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

# The package's own md5sums against the unpacked files, as dpkg --verify compares them.
check_md5sums() {
    local what=$1 out
    if out=$(cd "$ROOT" && md5sum --quiet -c "$WORK/control/md5sums" 2>&1); then
        pass "$what: all $(grep -c . "$WORK/control/md5sums") files match the package's md5sums"
    else
        fail "$what: files differ from the package's md5sums: $(head -n 4 <<<"$out" | tr '\n' '|')"
    fi
}

check_tree_unchanged() {
    local what=$1 before=$2
    tree_state >"$WORK/tree.after"
    if cmp -s "$before" "$WORK/tree.after"; then
        pass "$what: the installed tree is byte-for-byte unchanged ($(grep -c . "$before") lines compared)"
    else
        fail "$what: the installed tree changed: $(diff "$before" "$WORK/tree.after" |
            grep '^[<>]' | head -n 6 | tr '\n' '|')"
    fi
    check_md5sums "$what"
}

# ---------------------------------------------------------------------------------------------
# Running the installed program

# A user who cannot write the installed files.
prepare_reader() {
    USER_HOME=$WORK/home
    USER_DATA=$USER_HOME/.local/share/korvalen
    RUNTIME=$WORK/runtime
    mkdir -p "$USER_HOME" "$RUNTIME" || return 1
    chmod 755 "$WORK" && chmod 700 "$RUNTIME"
    if [ "$(id -u)" -eq 0 ]; then
        if ! id nobody >/dev/null 2>&1; then
            fail "running as root and there is no user 'nobody' to run the program as"
            return 1
        fi
        RUN_AS=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
        chown -R nobody "$USER_HOME" "$RUNTIME" || return 1
    else
        chmod -R a-w "$ROOT" || return 1
    fi
    if as_user test -w "$ROOT/usr/bin" || as_user test -w "$ROOT/usr/share/korvalen"; then
        fail "the installed folders are writable for the user the program runs as"
        return 1
    fi
    pass "the program runs as $(as_user id -un), who cannot write the installed folders"
}

# A user who can write the installed files, as root can: the program must still leave them
# alone and keep the database in the user's own data folder.
prepare_writer() {
    RUN_AS=()
    USER_HOME=$WORK/writer-home
    USER_DATA=$USER_HOME/.local/share/korvalen
    RUNTIME=$WORK/writer-runtime
    mkdir -p "$USER_HOME" "$RUNTIME" && chmod 700 "$RUNTIME" || return 1
    [ "$(id -u)" -eq 0 ] || chmod -R u+w "$ROOT" || return 1
    if ! test -w "$ROOT/usr/bin" || ! test -w "$ROOT/usr/share/korvalen/dane.kvx"; then
        fail "the installed files are not writable for $(id -un)"
        return 1
    fi
    pass "the program runs as $(id -un), who can write the installed files"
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
        HOME="$USER_HOME" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$RUNTIME" DISPLAY="$DISPLAY" \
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

# The first start of a fresh user: the sample is seeded, an entry is added, the program ends.
first_start() {
    local what=$1 main owner file=${1// /-}
    start_installed "$OUT_DIR/$file.log"
    main=$(poll 20 main_window)
    if [ -z "$main" ]; then
        fail "$what: no window '$TITLE' at least $MAIN_MIN_WIDTH px wide within 20 s"
        screenshot "$OUT_DIR/$file-main-missing.png"
        kill_app
        return 1
    fi
    pass "$what: main window $main is up"
    if cmp -s "$ROOT/usr/share/korvalen/dane.kvx" "$USER_DATA/dane.kvx"; then
        pass "$what: ~/.local/share/korvalen/dane.kvx is a copy of the shipped sample"
    else
        fail "$what: ~/.local/share/korvalen/dane.kvx is missing or differs from the sample"
    fi
    owner=$(as_user id -un)
    if [ "$(stat -c %U "$USER_DATA/dane.kvx" 2>/dev/null)" != "$owner" ]; then
        fail "$what: the user's dane.kvx does not belong to $owner"
    fi
    screenshot "$OUT_DIR/$file.png"
    new_entry "$main"
    app_running && quit_program "$main" "$what"
    poll 5 file_absent "$USER_DATA/hasla.xxx"
    check_user_database "$what"
}

run_package() {
    local main
    build_package || return
    check_control
    if ! dpkg-deb -x "$DEB" "$ROOT" || ! dpkg-deb -e "$DEB" "$WORK/control"; then
        fail "dpkg-deb could not unpack the package"
        return
    fi
    check_tree
    check_lintian
    check_validators
    check_command_line

    if ! start_xvfb 800x600x24; then
        fail "could not start Xvfb"
        return
    fi

    echo "== a user who cannot write the installed files"
    prepare_reader || return
    tree_state >"$WORK/tree.before"
    if ! allow_user_on_display; then
        fail "the program's user cannot open the display $DISPLAY"
        return
    fi
    first_start "first start" || return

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
    check_tree_unchanged "read-only user" "$WORK/tree.before"

    echo "== a user who can write the installed files"
    prepare_writer || return
    tree_state >"$WORK/tree.before"
    first_start "writer" || return
    check_tree_unchanged "writer" "$WORK/tree.before"
}

file_absent() { [ ! -e "$1" ]; }

run_package
stop_xvfb
finish "package"
