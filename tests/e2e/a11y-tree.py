#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

"""Reads Korvalen's windows over the accessibility bus (AT-SPI), as a screen reader does.

    a11y-tree.py main TREE_FILE
        The main window: its controls and their names, the arrows and the banner with their
        press actions, and every control on the screen named.
    a11y-tree.py new-entry TREE_FILE HEADWORD DESCRIPTION AUTHOR
        The new-entry dialog the same way; then the three fields are filled through their
        text interfaces and OK is pressed through its action, and the dialog must go.
    a11y-tree.py refusal TREE_FILE TEXT
        A message box titled "Korvalen": its text, as a screen reader reads it, must hold TEXT
        (the line breaks the box put into a long word left out).

Each check prints a PASS or FAIL line; the exit status is 1 when any failed, 2 when the
program cannot be found on the bus. The whole tree is written to TREE_FILE.
"""

import sys
import time

import pyatspi

FAILURES = 0

# Roles a screen reader reads aloud: each such object on the screen must have a name.
READ_ROLES = {
    "frame", "dialog", "push button", "link", "text", "list", "combo box", "label", "image",
    "menu item", "list item",
}


def report(ok, text):
    global FAILURES
    print(("PASS: " if ok else "FAIL: ") + text, flush=True)
    if not ok:
        FAILURES += 1


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:  # an object that went away while it was read
        return False


def actions(node):
    """The actions as (name, description) pairs."""
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [(action.getName(i), action.getDescription(i)) for i in range(action.nActions)]


def walk(node, depth=0):
    """Every object under node with its depth, the node first."""
    yield node, depth
    if depth > 30:
        return
    for child in node:
        if child is not None:
            yield from walk(child, depth + 1)


def find_app(seconds=20):
    """Korvalen's application object, once it has registered with the bus."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == "korvalen":
                return app
        time.sleep(0.2)
    return None


def find_window(app, role, name, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for window in app:
            if (window is not None and window.getRoleName() == role and window.name == name
                    and showing(window)):
                return window
        time.sleep(0.2)
    return None


def dump(window, path):
    with open(path, "a", encoding="utf-8") as out:
        for node, depth in walk(window):
            if node.getRoleName() == "list item" and depth > 4:
                continue  # the headwords; the list is named
            marks = " SHOWING" if showing(node) else ""
            out.write("%s%s %r%s %r\n" % ("  " * depth, node.getRoleName(), node.name, marks,
                                         actions(node)))


def check_controls(window, expected, title):
    """expected: (role, name, press description or None); each must be on the screen."""
    nodes = [(n.getRoleName(), n.name, n) for n, _ in walk(window) if showing(n)]
    for role, name, press in expected:
        found = [n for r, m, n in nodes if r == role and m == name]
        if not found:
            report(False, "%s: no %s named '%s' on the screen" % (title, role, name))
            continue
        if press is None:
            report(True, "%s: %s '%s'" % (title, role, name))
            continue
        presses = [d for a, d in actions(found[0]) if a == "Press"]
        report(presses == [press],
               "%s: %s '%s' with the action Press, '%s' (found %s)"
               % (title, role, name, press, presses))


def check_all_named(window, title):
    unnamed = ["%s at depth %d" % (n.getRoleName(), d) for n, d in walk(window)
               if showing(n) and n.getRoleName() in READ_ROLES and not n.name.strip()]
    report(not unnamed, "%s: every control on the screen has a name%s"
           % (title, "" if not unnamed else " (unnamed: %s)" % ", ".join(unnamed)))


BUTTON = "Naciska przycisk"
LINK = "Otwiera odnośnik"


def main_window(app, tree):
    window = find_window(app, "frame", "Korvalen 1.0")
    report(window is not None, "main window: a frame 'Korvalen 1.0' on the screen")
    if window is None:
        return
    dump(window, tree)
    check_controls(window, [
        ("combo box", "Hasła", None),
        ("text", "Szukaj hasła", None),
        ("list", "Hasła", None),
        ("text", "Opis hasła", None),
        ("push button", "Poprzednie hasło", BUTTON),
        ("push button", "Następne hasło", BUTTON),
        ("link", "Strona wydawcy", LINK),
        ("image", "Korvalen 1.0", None),
        ("menu item", "Plik", None),
        ("menu item", "O programie", None),
        ("menu item", "Info", None),
    ], "main window")
    counts = [n.name for n, _ in walk(window) if n.getRoleName() == "label" and showing(n)]
    report(any(c.startswith("haseł:") for c in counts),
           "main window: the count is read as a label (%s)" % counts)
    check_all_named(window, "main window")


def new_entry(app, tree, headword, description, author):
    dialog = find_window(app, "dialog", "Nowe hasło")
    report(dialog is not None, "new entry: a dialog 'Nowe hasło' on the screen")
    if dialog is None:
        return
    dump(dialog, tree)
    check_controls(dialog, [
        ("label", "Nowe hasło:", None),
        ("text", "Nowe hasło", None),
        ("label", "Opis:", None),
        ("text", "Opis", None),
        ("label", "Autor:", None),
        ("combo box", "Autor", None),
        ("text", "Autor", None),
        ("list", "Znani autorzy", None),
        ("push button", "OK", BUTTON),
        ("push button", "Anuluj", BUTTON),
    ], "new entry")
    check_all_named(dialog, "new entry")

    fields = {(n.getRoleName(), n.name): n for n, _ in walk(dialog) if showing(n)}
    for name, typed in (("Nowe hasło", headword), ("Opis", description), ("Autor", author)):
        field = fields.get(("text", name))
        ok = field is not None and field.queryEditableText().setTextContents(typed)
        report(bool(ok), "new entry: '%s' filled in through its text interface" % name)
    ok_button = fields.get(("push button", "OK"))
    if ok_button is None:
        return
    action = ok_button.queryAction()
    press = [i for i in range(action.nActions) if action.getName(i) == "Press"]
    report(bool(press) and action.doAction(press[0]), "new entry: OK pressed through its action")
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and find_window(app, "dialog", "Nowe hasło", 0.1):
        time.sleep(0.2)
    report(find_window(app, "dialog", "Nowe hasło", 0.1) is None,
           "new entry: the dialog is gone from the screen")


def refusal(app, tree, text):
    box = find_window(app, "alert", "Korvalen")
    report(box is not None, "refusal: an alert 'Korvalen' on the screen")
    if box is None:
        return
    dump(box, tree)
    read = [n.name.replace("\n", "") for n, _ in walk(box)
            if showing(n) and n.getRoleName() == "label"]
    report(any(text in r for r in read),
           "refusal: the box reads '%s' (it reads %s)" % (text, read))


def run():
    if len(sys.argv) < 3 or sys.argv[1] not in ("main", "new-entry", "refusal"):
        print(__doc__)
        return 2
    app = find_app()
    if app is None:
        print("FAIL: no application 'korvalen' on the accessibility bus within 20 s")
        return 2
    if sys.argv[1] == "main":
        main_window(app, sys.argv[2])
    elif sys.argv[1] == "refusal":
        refusal(app, sys.argv[2], sys.argv[3])
    else:
        new_entry(app, sys.argv[2], *sys.argv[3:6])
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(run())
