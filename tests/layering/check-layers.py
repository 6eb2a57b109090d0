#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

"""Checks every #include and every link of src/ against the layer order.

    check-layers.py SRC_DIR ARCHITECTURE_MD QTCORE_INCLUDE_DIR

The order is read from the section "## Layers" of docs/architecture.md (ARCHITECTURE_MD):

    store ← wording ← model ← toolkit, music ← windows (main_window, editing, info, search) ← app

A library includes the headers of its own folder and of the layers to the left of its own,
never of another library of its own layer (a window never includes another window's header)
and never of a layer to its right. The windows reach the store only through the model. The
libraries that section says link QtCore only include no header of another Qt module; a tool that
links named libraries only (src/tools/kvx) includes those alone. Each library's CMakeLists.txt
links by the same rules. An #include "../x" is refused everywhere in src/, as it steps around
the include folders the build gives each library.

Before looking at src/ the script runs its checks on a small tree of its own with one fault
planted at a time, and fails unless each is reported and the clean tree passes.

Prints one FAIL line per fault and a PASS line when there is none; the exit status is 1 on a
fault, 2 when the arguments or the order cannot be read.
"""

import pathlib
import re
import sys
import tempfile

# The group of the order that holds the windows, and what they reach only through the model.
WINDOWS = "windows"
STORE = "store"
MODEL = "model"

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


class OrderError(Exception):
    pass


class Rules:
    """What each library may include, as the order says."""

    def __init__(self, layout):
        self.layers = []  # [[library, ...], ...], lowest first
        self.groups = {}  # group name -> its libraries
        self.tools = {}  # tool folder -> the libraries it alone links
        self.core_only = set()
        self._read(layout)
        self.allowed = {}
        for index, layer in enumerate(self.layers):
            below = {lib for lower in self.layers[:index] for lib in lower}
            for lib in layer:
                self.allowed[lib] = set(below)
        for lib in self.groups[WINDOWS]:
            self.allowed[lib].discard(STORE)
        for tool, libs in self.tools.items():
            self.allowed[tool] = set(libs)
            if set(libs) <= self.core_only:
                self.core_only.add(tool)
        self.libraries = sorted(self.allowed, key=len, reverse=True)
        # The CMake target of each library: korvalen_store, ..., korvalen_kvx.
        self.targets = {"korvalen_" + lib.split("/")[-1]: lib for lib in self.allowed}

    def _read(self, layout):
        order = [line for line in layout.splitlines() if "←" in line]
        if len(order) != 1:
            raise OrderError(f"expected one line with the order (a ← b), found {len(order)}")
        chain = order[0].split(":")[-1].strip().rstrip(";.,").strip()
        for part in chain.split("←"):
            part = part.strip()
            group = re.fullmatch(r"(\w+)\s*\(([\w\s,]+)\)", part)
            if group:
                libs = [lib.strip() for lib in group.group(2).split(",")]
                self.groups[group.group(1)] = libs
            else:
                libs = [lib.strip() for lib in part.split(",")]
            if not all(re.fullmatch(r"\w+", lib) for lib in libs):
                raise OrderError(f"cannot read the layer {part!r} of {chain!r}")
            self.layers.append(libs)
        names = [lib for layer in self.layers for lib in layer]
        if len(set(names)) != len(names):
            raise OrderError(f"a library stands twice in {chain!r}")
        if WINDOWS not in self.groups or STORE not in names or MODEL not in names:
            raise OrderError(f"{chain!r} names no {WINDOWS} (...), {STORE} or {MODEL}")
        if names.index(STORE) > names.index(MODEL):
            raise OrderError(f"{chain!r} puts the {MODEL} below the {STORE}")
        for line in layout.splitlines():
            tool = re.match(r"\s*src/([\w/]+?)/\s.*\(links ((?:src/\w+(?:, | and )?)+) only\)",
                            line)
            if tool:
                self.tools[tool.group(1)] = re.findall(r"src/(\w+)", tool.group(2))
            core = re.search(r"(\w+(?:(?:, | and )\w+)*) links? QtCore only", line)
            if core:
                self.core_only |= set(re.split(r", | and ", core.group(1)))
        if not self.core_only:
            raise OrderError("no line says which libraries link QtCore only")
        for lib in list(self.core_only) + [l for libs in self.tools.values() for l in libs]:
            if lib not in names:
                raise OrderError(f"{lib!r} is not in the order {chain!r}")

    def library_of(self, relative):
        """The library whose folder holds the file (src-relative path), or None."""
        for lib in self.libraries:
            if relative.startswith(lib + "/"):
                return lib
        return None

    def refusal(self, own, used):
        """Why the library own may not use the library used, or None when it may."""
        if used == own or used in self.allowed[own]:
            return None
        if own in self.groups[WINDOWS] and used == STORE:
            return f"the windows reach the {STORE} only through the {MODEL}"
        if own in self.tools:
            return f"src/{own} links {', '.join(self.tools[own])} only"
        layer = {lib: i for i, libs in enumerate(self.layers) for lib in libs}
        if used in layer and own in layer and layer[used] == layer[own]:
            return f"{used} is another library of the layer of {own}"
        return f"{used} stands above {own} in the order"


def layers_section(architecture):
    """The section "## Layers" of the architecture document."""
    text = architecture.read_text(encoding="utf-8")
    section = re.search(r"^## Layers\b.*?(?=^## |\Z)", text, re.M | re.S)
    if not section:
        raise OrderError(f"{architecture} has no section \"## Layers\"")
    return section.group(0)


def qt_refusal(target, qtcore):
    """Why a QtCore-only library may not include target, or None when it may."""
    module = re.match(r"(Qt\w+)(/|$)", target)
    if module:
        return None if module.group(1) == "QtCore" else f"{module.group(1)} is not QtCore"
    if re.fullmatch(r"Q[A-Z]\w*|q\w+\.h", target) and not (qtcore / target).is_file():
        return "not a header of QtCore"
    return None


def check(rules, src, qtcore):
    """The faults of the tree under src, and how many files and includes were read."""
    faults = []
    files = includes = 0
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        relative = path.relative_to(src).as_posix()
        own = rules.library_of(relative)
        files += 1
        if own is None:
            faults.append(f"src/{relative}: in no library of the order")
            continue
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            includes += 1
            quote, target = match.groups()
            where = f"src/{relative}:{number}: #include {line.split('include', 1)[1].strip()}"
            why = None
            if quote == '"' and ".." in target.split("/"):
                why = "steps out of its folder past the include folders"
            used = rules.library_of(target)
            if why is None and used is not None:
                why = rules.refusal(own, used)
            if why is None and own in rules.core_only:
                why = qt_refusal(target, qtcore)
                if why:
                    why += f"; {own} links QtCore only"
            if why:
                faults.append(f"{where}: {why}")
    for lib in rules.allowed:
        cmake = src / lib / "CMakeLists.txt"
        if not cmake.is_file():
            continue
        text = re.sub(r"#.*", "", cmake.read_text(encoding="utf-8"))
        for target in sorted(set(re.findall(r"\bkorvalen_\w+", text))):
            used = rules.targets.get(target)
            why = used and rules.refusal(lib, used)
            if why:
                faults.append(f"src/{lib}/CMakeLists.txt: links {target}: {why}")
        if lib in rules.core_only:
            for module in sorted(set(re.findall(r"\bQt6?::(\w+)", text)) - {"Core"}):
                faults.append(f"src/{lib}/CMakeLists.txt: links Qt6::{module}: "
                              f"{lib} links QtCore only")
    return faults, files, includes


def self_test(rules):
    """Plants one fault at a time in a small tree; the faults of the checks themselves."""
    clean = {
        "store/Table.h": '#include <QString>\n#include <QtCore/QFile>\n#include <vector>\n',
        "store/Table.cpp": '#include "store/Table.h"\n#include <QByteArray>\n',
        "store/CMakeLists.txt": "target_link_libraries(korvalen_store PUBLIC Qt6::Core)\n",
        "model/Owner.h": '#include "store/Table.h"\n#include <QObject>\n',
        "model/CMakeLists.txt": "target_link_libraries(korvalen_model PUBLIC korvalen_store)\n",
        "toolkit/Box.h": "#include <QWidget>\n#include <QtGui/QColor>\n",
        "music/Player.h": "#include <QString>\n",
        "main_window/Window.cpp": '#include "model/Owner.h"\n#include "toolkit/Box.h"\n'
                                  '#include "music/Player.h"\n',
        "editing/Dialog.cpp": '#include "model/Owner.h"\n#include <QtWidgets>\n',
        "app/Root.cpp": '#include "main_window/Window.h"\n#include "store/Table.h"\n',
        "tools/kvx/Tool.cpp": '#include "Tool.h"\n#include "store/Table.h"\n',
    }
    planted = {
        "store/Up.cpp": '#include "model/EntryDatabase.h"\n',
        "store/Widget.cpp": "#include <QWidget>\n",
        "store/Player.h": '#include "music/MidiPlayer.h"\n',
        "model/Gui.cpp": "#include <QtGui/QColor>\n",
        "model/All.h": "#include <QtWidgets>\n",
        "model/Lower.h": "#include <qwidget.h>\n",
        "editing/Reach.cpp": '#include "store/EntryStore.h"\n',
        "main_window/Sibling.cpp": '  #  include "editing/NewEntryDialog.h"\n',
        "search/Sibling.cpp": '#include "main_window/MainWindow.h"\n',
        "toolkit/Up.cpp": "#include <app/Program.h>\n",
        "toolkit/Sibling.cpp": '#include "music/MidiPlayer.h"\n',
        "music/Up.cpp": '#include "main_window/MainWindow.h"\n',
        "music/CMakeLists.txt": "target_link_libraries(korvalen_music PUBLIC korvalen_app)\n",
        "tools/kvx/Up.cpp": '#include "model/EntryDatabase.h"\n',
        "info/Around.cpp": '#include "../store/EntryStore.h"\n',
        "stray/File.cpp": "int stray;\n",
        "store/CMakeLists.txt": "target_link_libraries(korvalen_store PUBLIC Qt6::Widgets)\n",
        "model/CMakeLists.txt": "target_link_libraries(korvalen_model PUBLIC korvalen_toolkit)\n",
    }
    failures = []
    with tempfile.TemporaryDirectory() as temporary:
        root = pathlib.Path(temporary)
        qtcore = root / "QtCore"
        qtcore.mkdir()
        for header in ("QString", "QFile", "QByteArray", "QObject"):
            (qtcore / header).write_text("")

        def tree(name, files):
            src = root / name / "src"
            for relative, text in files.items():
                (src / relative).parent.mkdir(parents=True, exist_ok=True)
                (src / relative).write_text(text)
            return src

        faults, _, _ = check(rules, tree("clean", clean), qtcore)
        failures += [f"self-test: the clean tree: {fault}" for fault in faults]
        for number, (relative, text) in enumerate(planted.items()):
            faults, _, _ = check(rules, tree(f"case{number}", {**clean, relative: text}), qtcore)
            if not any(fault.startswith(f"src/{relative}") for fault in faults):
                failures.append(f"self-test: not reported: src/{relative}: {text.strip()}")
    return failures


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    src, architecture, qtcore = (pathlib.Path(arg) for arg in argv[1:])
    if not (qtcore / "QString").is_file():
        print(f"FAIL: {qtcore} is not QtCore's include folder", file=sys.stderr)
        return 2
    try:
        rules = Rules(layers_section(architecture))
    except (OSError, OrderError) as error:
        print(f"FAIL: the layer order cannot be read: {error}", file=sys.stderr)
        return 2
    faults = []
    names = {tuple(libs): group for group, libs in rules.groups.items()}
    order = " ← ".join(f"{names[tuple(layer)]} ({', '.join(layer)})" if tuple(layer) in names
                       else ", ".join(layer) for layer in rules.layers)
    print(f"order from {architecture}: {order}")

    faults += self_test(rules)
    checked, files, includes = check(rules, src, qtcore)
    faults += checked
    if files == 0:
        faults.append(f"{src}: no C++ file")
    for fault in faults:
        print(f"FAIL: {fault}")
    if faults:
        return 1
    print(f"PASS: {files} files, {includes} includes and the libraries' links follow the order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
