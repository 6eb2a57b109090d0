#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

# The Debian package as a packager and a user meet it, installed the way dpkg lays it out, on
# a real X server.
#
#   test-package.sh SOURCE_DIR OUTPUT_DIR APP_ID HOMEPAGE MAINTAINER
#
# A clone of SOURCE_DIR (with its uncommitted changes committed in the clone) gets its
# upstream tarball from `make dist`, and dpkg-buildpackage -us -uc builds the source and
# binary packages there (nocheck: the tests it would run are this suite's); dpkg-deb -x
# unpacks the binary package into a temporary root. The program is started there through usr/bin/korvalen, under its own Xvfb (800x600,
# no window manager), with a fresh HOME and no XDG_DATA_HOME. APP_ID, HOMEPAGE and MAINTAINER
# are the build's settings, which debian/ must spell the same way.
#
# 1. The package: file name, name, version, maintainer, homepage, an English description,
#    Depends only on what the programs link, what the music module links (FluidSynth, ALSA),
#    the sound font, Qt's translations, the Liberation fonts and xdg-utils in Recommends,
#    qt6-wayland in Suggests;
#    debian/changelog, debian/copyright and the metainfo naming the same maintainer, homepage
#    and id; the tree: programs (stripped), data and marker, desktop file, metainfo, icons (16
#    to 256 px and an SVG), manual pages, copyright, one changelog, README, lintian overrides;
#    korvalen-dbgsym with the debug information of all three binaries.
# 2. What a packager runs: lintian on the .changes, the source package's .dsc with the binary
#    packages (no error, warning, informational or pedantic tag that is not overridden), no
#    warning of dpkg-shlibdeps, desktop-file-validate (not even a hint),
#    appstreamcli validate --no-net, hardening-check on both programs, and man -l on the four
#    manual pages.
# 3. The package's own tests (debian/tests) on the unpacked tree: command-line and
#    kvx-round-trip; add-entry with what the package recommends hidden from the program (a
#    mount namespace lays an empty folder over each folder of theirs), as an installation
#    with --no-install-recommends has it: it starts, takes an entry and stays silent.
# 4. A user who cannot write the installed files ("nobody" when the test runs as root,
#    otherwise the owner with the tree made read-only): the first start seeds
#    ~/.local/share/korvalen/dane.kvx from the shipped sample, making ~/.local,
#    ~/.local/share and korvalen 0700; Ctrl+N, a headword, Tab, a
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

if [ $# -ne 5 ]; then
    echo "usage: $0 SOURCE_DIR OUTPUT_DIR APP_ID HOMEPAGE MAINTAINER" >&2
    exit 2
fi
SOURCE_DIR=$1
OUT_DIR=$2
APP_ID=$3
HOMEPAGE=$4
MAINTAINER=$5
SAMPLE_ENTRIES=304

TYPED_HEADWORD='Pakiet instalacyjny'
TYPED_DESCRIPTION='Archiwum z programem i jego plikami.'
TYPED_AUTHOR='Jan Instalator'

require_tools Xvfb xdotool xdpyinfo xwininfo import convert identify dpkg-deb dpkg sha256sum \
    md5sum awk cmp diff find lintian desktop-file-validate appstreamcli hardening-check man gzip \
    dpkg-buildpackage dh readelf xvfb-run pulseaudio parec git make tar xz
e2e_setup korvalen-package

ROOT=$WORK/root
USER_HOME=$WORK/home
USER_DATA=$USER_HOME/.local/share/korvalen
RUN_AS=()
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

# A clean clone of SOURCE_DIR, with what its working tree holds (files changed, added or
# deleted and not yet committed) committed on top in the clone, so that uncommitted work is
# what gets tested; the checkout itself is only read.
clone_source() {
    local clone=$1
    git clone -q --no-hardlinks "$SOURCE_DIR" "$clone" || return 1
    git -C "$clone" rm -rq --cached . && find "$clone" -mindepth 1 -maxdepth 1 ! -name .git \
        -exec rm -rf {} + || return 1
    (cd "$SOURCE_DIR" && git ls-files -z --cached --others --exclude-standard) |
        while IFS= read -r -d '' f; do
            if [ -e "$SOURCE_DIR/$f" ] || [ -L "$SOURCE_DIR/$f" ]; then printf '%s\0' "$f"; fi
        done | tar -C "$SOURCE_DIR" --null --no-recursion -T - -cf - | tar -C "$clone" -xf - ||
        return 1
    git -C "$clone" add -A || return 1
    if ! git -C "$clone" diff --cached --quiet; then
        git -C "$clone" -c user.name=test -c user.email=test@korvalen.example \
            commit -qm "The working tree of the checkout" || return 1
    fi
}

# As a packager meets the project: a clone, `make dist` for the upstream tarball in the folder
# above it, then dpkg-buildpackage -us -uc, source and binary packages together.
build_package() {
    local arch expected clone=$WORK/src/korvalen-${VERSION%-*}
    mkdir -p "$WORK/src"
    if ! clone_source "$clone" >"$OUT_DIR/clone.log" 2>&1; then
        fail "could not clone $SOURCE_DIR (see $OUT_DIR/clone.log)"
        return 1
    fi
    if ! make -C "$clone" dist >"$OUT_DIR/dist.log" 2>&1 ||
        [ ! -f "$WORK/src/korvalen_${VERSION%-*}.orig.tar.xz" ]; then
        fail "make dist wrote no korvalen_${VERSION%-*}.orig.tar.xz (see $OUT_DIR/dist.log)"
        return 1
    fi
    pass "make dist: korvalen_${VERSION%-*}.orig.tar.xz, $(tar -tJf \
        "$WORK/src/korvalen_${VERSION%-*}.orig.tar.xz" | grep -c .) entries, no debian/: $(
        tar -tJf "$WORK/src/korvalen_${VERSION%-*}.orig.tar.xz" | grep -c '^[^/]*/debian/')"
    if ! (cd "$clone" && DEB_BUILD_OPTIONS="nocheck" dpkg-buildpackage -us -uc \
        -J"${JOBS:-$(nproc)}") >"$OUT_DIR/dpkg-buildpackage.log" 2>&1; then
        fail "dpkg-buildpackage -us -uc could not build the packages in a clone (see \
$OUT_DIR/dpkg-buildpackage.log)"
        tail -n 20 "$OUT_DIR/dpkg-buildpackage.log"
        return 1
    fi
    arch=$(dpkg --print-architecture)
    expected=korvalen_${VERSION}_$arch.deb
    DEB=$WORK/src/$expected
    DBGSYM=$WORK/src/korvalen-dbgsym_${VERSION}_$arch.deb
    CHANGES=$WORK/src/korvalen_${VERSION}_$arch.changes
    DSC=$WORK/src/korvalen_$VERSION.dsc
    if [ -f "$DEB" ] && [ -f "$DBGSYM" ] && [ -f "$CHANGES" ] && [ -f "$DSC" ] &&
        grep -q " korvalen_$VERSION.dsc\$" "$CHANGES"; then
        pass "package: $(basename "$DSC"), $expected, $(basename "$DBGSYM") and $(basename \
            "$CHANGES") (with the source) built"
    else
        fail "package: built $(find "$WORK/src" -maxdepth 1 -type f -printf '%f ')"
        return 1
    fi
    # dh_shlibdeps and dpkg-shlibdeps had nothing to warn about.
    if grep -q 'shlibdeps: warning' "$OUT_DIR/dpkg-buildpackage.log"; then
        fail "dh_shlibdeps warned: $(grep 'shlibdeps: warning' \
            "$OUT_DIR/dpkg-buildpackage.log" | head -n 3 | tr '\n' '|')"
    fi
}

# The named field's packages, one a line, without versions.
packages_in() {
    dpkg-deb -f "$DEB" "$1" | sed 's/[,|]/\n/g' | sed 's/(.*)//; s/[[:space:]]//g' | sed '/^$/d' | sort
}

check_control() {
    local field value dep missing
    value=$(dpkg-deb -f "$DEB" Package)
    if [ "$value" = korvalen ]; then pass "package: name korvalen"; else fail "package: name '$value'"; fi
    value=$(dpkg-deb -f "$DEB" Version)
    if [ "$value" = "$VERSION" ]; then pass "package: version $VERSION"; else fail "package: version '$value'"; fi
    value=$(dpkg-deb -f "$DEB" Homepage)
    if [ "$value" = "$HOMEPAGE" ]; then pass "package: homepage $value"; else fail "package: homepage '$value', the build's is '$HOMEPAGE'"; fi
    value=$(dpkg-deb -f "$DEB" Maintainer)
    if [ "$value" = "$MAINTAINER" ]; then
        pass "package: maintainer $value"
    else
        fail "package: maintainer '$value', the build's is '$MAINTAINER'"
    fi
    for field in Description Section Architecture; do
        [ -n "$(dpkg-deb -f "$DEB" "$field")" ] || fail "package: no $field field"
    done
    # The description is in English (the Polish one is in the AppStream metadata).
    value=$(dpkg-deb -f "$DEB" Description)
    if LC_ALL=C grep -q '[^ -~]' <<<"$value" || ! grep -q 'encyclopedia' <<<"$value"; then
        fail "package: the description is not in English: '$(head -n 1 <<<"$value")'"
    else
        pass "package: description '$(head -n 1 <<<"$value")', $(wc -l <<<"$value") lines"
    fi

    # Depends: what the programs link, found by dpkg-shlibdeps; nothing the program starts
    # without.
    packages_in Depends >"$WORK/depends"
    value=$(tr '\n' ' ' <"$WORK/depends")
    if [ "$value" = "libc6 libgcc-s1 libhunspell-1.7-0 libqt6core6 libqt6gui6 libqt6widgets6 libstdc++6 " ]; then
        pass "package: depends on $value"
    else
        fail "package: depends on '$value', expected the C, C++, Qt and Hunspell libraries alone"
    fi
    # Recommends: what the music module links (FluidSynth, ALSA, PulseAudio's client), the
    # sound font, Qt's translations, the Liberation fonts, xdg-utils and the Polish dictionary
    # of word forms.
    packages_in Recommends >"$WORK/recommends"
    missing=""
    for dep in libfluidsynth3 libasound2 libpulse0 timgm6mb-soundfont qt6-translations-l10n \
        fonts-liberation2 xdg-utils hunspell-pl; do
        grep -qx "$dep" "$WORK/recommends" || missing="$missing $dep"
    done
    if [ -z "$missing" ]; then
        pass "package: recommends $(tr '\n' ' ' <"$WORK/recommends")"
    else
        fail "package: does not recommend$missing"
    fi
    value=$(packages_in Suggests | tr '\n' ' ')
    if [ "$value" = "qt6-wayland " ]; then pass "package: suggests $value"; else fail "package: suggests '$value'"; fi
}

# debian/changelog and debian/copyright, which dpkg reads as they are, name the maintainer and
# the homepage of the build's settings.
check_identity() {
    local trailer contact source
    trailer=$(dpkg-parsechangelog -l "$SOURCE_DIR/debian/changelog" -SMaintainer)
    contact=$(sed -n 's/^Upstream-Contact: //p' "$SOURCE_DIR/debian/copyright")
    source=$(sed -n 's/^Source: //p' "$SOURCE_DIR/debian/copyright")
    if [ "$trailer" = "$MAINTAINER" ] && [ "$contact" = "$MAINTAINER" ] && [ "$source" = "$HOMEPAGE" ]; then
        pass "debian/changelog and debian/copyright name $MAINTAINER and $HOMEPAGE"
    else
        fail "debian/: changelog '$trailer', copyright '$contact' and '$source'; the build's settings are '$MAINTAINER' and '$HOMEPAGE'"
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
        grep -q "<url type=\"homepage\">$HOMEPAGE</url>" "$f" &&
        grep -q '<p xml:lang="pl">' "$f" &&
        grep -q '<project_license>MIT</project_license>' "$f" &&
        grep -q '<content_rating type="oars-1.1"' "$f" &&
        grep -q '<binary>korvalen</binary>' "$f" && grep -q '<binary>korvalen-kvx</binary>' "$f" &&
        [ "$(grep -c '<screenshot[ >]' "$f")" -ge 6 ]; then
        pass "tree: metainfo with id, homepage, Polish description, licence, content rating, screenshots and both binaries"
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
    if [ "$(find "$doc" -mindepth 1 -printf '%P\n' | LC_ALL=C sort | tr '\n' ' ')" = \
        "README.md.gz changelog.Debian.gz copyright " ]; then
        pass "tree: usr/share/doc/korvalen holds the copyright, one changelog and the README"
    else
        fail "tree: usr/share/doc/korvalen holds $(find "$doc" -mindepth 1 -printf '%P ')"
    fi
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

# The binaries are stripped, and korvalen-dbgsym holds the debug information of each, under
# its build id.
check_debug_symbols() {
    local bin id f missing=""
    if ! dpkg-deb -x "$DBGSYM" "$WORK/dbgsym"; then
        fail "dbgsym: dpkg-deb cannot unpack $(basename "$DBGSYM")"
        return
    fi
    for bin in usr/bin/korvalen usr/bin/korvalen-kvx usr/lib/korvalen/modules/korvalen_fluid.so; do
        if readelf -S "$ROOT/$bin" | grep -Eq '\.(debug_info|symtab)\b'; then
            fail "tree: $bin is not stripped"
        fi
        id=$(readelf -n "$ROOT/$bin" | awk '/Build ID:/ { print $3 }')
        f=$WORK/dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
        if [ -z "$id" ] || ! readelf -S "$f" 2>/dev/null | grep -q '\.debug_info'; then
            missing="$missing $bin"
        fi
    done
    if [ -z "$missing" ]; then
        pass "dbgsym: the debug information of the three stripped binaries, by build id"
    else
        fail "dbgsym: no debug information for$missing"
    fi
}

# ---------------------------------------------------------------------------------------------
# What a packager runs

check_lintian() {
    local log=$OUT_DIR/lintian.log status tags
    # Every tag there is, experimental and pedantic ones included, on both packages and the
    # build's record; the overridden ones (each with its reason in
    # usr/share/lintian/overrides/korvalen) are not shown.
    # The source package (the .dsc) is linted with the binary ones, as the .changes lists it.
    lintian -E -I -L +pedantic --tag-display-limit 0 --fail-on error,warning,info,pedantic \
        "$CHANGES" >"$log" 2>&1
    status=$?
    tags=$(grep -E '^[EWIPX]: ' "$log")
    if [ $status -eq 0 ] && [ -z "$tags" ]; then
        pass "lintian $(lintian --version | awk '{ print $2 }') on the source and binary packages: \
no tags, $(grep -c '^korvalen: ' "$ROOT/usr/share/lintian/overrides/korvalen") binary and \
$(grep -c '^korvalen source: ' "$SOURCE_DIR/debian/source/lintian-overrides") source tags \
overridden with a reason"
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

# The package's own tests, on the unpacked tree, from the source folder as autopkgtest runs
# them.
run_debian_test() {
    local name=$1 log=$OUT_DIR/debian-tests-$1.log
    shift
    if (cd "$SOURCE_DIR" && "$@" env KORVALEN_ROOT="$ROOT" AUTOPKGTEST_TMP="$WORK/$name" \
        KORVALEN_TEST_OUTPUT="$OUT_DIR/$name" "debian/tests/$name") >"$log" 2>&1; then
        pass "debian/tests/$name: $(grep -c '^PASS' "$log") checks passed"
    else
        fail "debian/tests/$name: $(grep '^FAIL' "$log" | head -n 4 | tr '\n' '|') (see $log)"
    fi
}

run_debian_tests() {
    local pkg d dirs
    mkdir -p "$WORK/command-line" "$WORK/kvx-round-trip" "$WORK/add-entry"
    run_debian_test command-line
    run_debian_test kvx-round-trip
    # What the package recommends and does not require, hidden: an empty folder over every
    # folder that holds their files; a file in a folder of others is covered by /dev/null.
    # The libraries the test's own sound server loads stay: PulseAudio's client library is one
    # of the music module's too, and the server is no part of what is tested.
    : >"$WORK/hide.sh"
    for f in $(ldd "$(command -v pulseaudio)" | awk '/=>/ { print $3 }'); do realpath "$f"; done |
        xargs -r dpkg -S 2>/dev/null | cut -d : -f 1 | sort -u >"$WORK/server-needs"
    for pkg in $(comm -23 <(packages_in Recommends) <(packages_in Depends)); do
        grep -qxF "$pkg" "$WORK/server-needs" && continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || continue
        dpkg -L "$pkg" | grep -Ev '^/usr/share/(doc|man|bug|lintian)/|^/etc/' |
            while read -r f; do [ -d "$f" ] || [ ! -e "$f" ] || echo "$f"; done >"$WORK/$pkg.files"
        for d in $(xargs -r -n 1 dirname <"$WORK/$pkg.files" | sort -u); do
            # The folder is the package's when all it holds is the package's files and links.
            if ! find "$d" -mindepth 1 -maxdepth 1 ! -type l | grep -qvxFf "$WORK/$pkg.files"; then
                echo "mount -t tmpfs -o ro,mode=755 hidden '$d'"
            else
                grep "^$d/[^/]*\$" "$WORK/$pkg.files" | sed "s|.*|mount --bind /dev/null '&'|"
            fi
        done >>"$WORK/hide.sh"
    done
    dirs=$(grep -c . "$WORK/hide.sh")
    if [ "$(id -u)" -eq 0 ] && unshare -m --propagation private true 2>/dev/null; then
        run_debian_test add-entry unshare -m --propagation private sh -c \
            ". '$WORK/hide.sh' && exec \"\$@\"" sh
        if grep -q '^PASS: no sound font installed: silent' "$OUT_DIR/debian-tests-add-entry.log"; then
            pass "without what the package recommends ($dirs places hidden): it starts, takes an entry, silent"
        else
            fail "without what the package recommends the program was not silent"
        fi
    elif [ "${KORVALEN_EXPECT_ROOT:-0}" != 0 ]; then
        fail "KORVALEN_EXPECT_ROOT is set, yet add-entry cannot run without the Recommends (not root or no mount namespaces)"
    else
        echo "note: not root or no mount namespaces; add-entry runs with the Recommends in place"
        run_debian_test add-entry
    fi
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
    local what=$1 main owner modes file=${1// /-}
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
    # The folders the first start made are the user's alone, as the XDG rules ask.
    modes=$(stat -c %a "$USER_HOME/.local" "$USER_HOME/.local/share" "$USER_DATA" 2>&1 | tr '\n' ' ')
    if [ "$modes" = "700 700 700 " ]; then
        pass "$what: ~/.local, ~/.local/share and ~/.local/share/korvalen were made 0700"
    else
        fail "$what: the folders made have the modes $modes, expected 700 each"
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
    check_identity
    check_tree
    check_debug_symbols
    check_lintian
    check_validators
    run_debian_tests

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
