#!/usr/bin/python3
"""Works the running program as a screen reader does, through AT-SPI, and checks what it
finds. Usage: ScreenReaderView.py tree | work | size | press NAME | dialog open|closed | rows
  tree  prints the program's accessible tree, one object a line (role, name, description)
  work  presses the new-gift button (the call must return while the dialog is open), checks
        that each of the dialog's labels labels a field, adds a gift whose recipient is first
        left out, answers the validation message, checks that the focus comes back to the
        list, that each cell of the new row is read with its column, that the info button is
        named, that the long total shows whole and that the list describes it; then removes
        all gifts through the question box.
  size    prints the main window's width and height
  press   presses the main window's button of that name
  dialog  waits until the gift dialog is open (with the focus in its first edit) or closed
  rows    prints the number of gifts the list shows
Keys are typed with xdotool where a user types them."""
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
import pyatspi  # noqa: E402

# Generous: only a blocked call takes this long.
CALL_TIMEOUT_MS = 10000


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, condition, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            result = condition()
        except Exception:  # objects come and go while windows open and close
            result = None
        if result:
            return result
        time.sleep(0.1)
    fail("timed out waiting for " + what)


def program():
    def find():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "wichtelkiste":
                return app
        return None
    return wait_for("the program on the accessibility bus", find)


def states(obj):
    return {pyatspi.stateToString(s) for s in obj.getState().getStates()}


def walk(obj, depth=0):
    yield obj, depth
    for child in obj:
        if child is not None:
            yield from walk(child, depth + 1)


def find(root, role, name=None):
    for obj, _ in walk(root):
        if obj.getRoleName() == role and (name is None or obj.name == name):
            return obj
    return None


def top_window(app, role, name=None):
    """The showing top-level window of a role (and name)."""
    for window in app:
        if window is not None and window.getRoleName() == role \
                and (name is None or window.name == name) and "showing" in states(window):
            return window
    return None


def press(obj):
    """Presses through the action interface; the call must return, not wait for a dialog."""
    action = obj.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        fail(f"{obj.name!r} has no Press action: {names}")
    try:
        action.doAction(names.index("Press"))
    except Exception as error:
        fail(f"pressing {obj.name!r} did not return: {error}")


def keys(*args):
    subprocess.run(["xdotool", *args], check=True)


def print_tree():
    for obj, depth in walk(program()):
        line = "  " * depth + f"{obj.getRoleName()} {obj.name!r}"
        if obj.description:
            line += f" ({obj.description})"
        print(line)


def focused_in(window):
    for obj, _ in walk(window):
        if "focused" in states(obj):
            return obj
    return None


def extents(obj):
    e = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def work():
    app = program()
    frame = wait_for("the main window as a frame", lambda: top_window(app, "frame", "Wichtelkiste 2001"))
    table = find(frame, "table", "Geschenke")
    if table is None:
        fail("no table 'Geschenke' in the main window")

    # The new-gift button: the call returns, then the dialog is found open.
    press(find(frame, "push button", "Neues Geschenk"))
    dialog = wait_for("the dialog", lambda: top_window(app, "dialog", "Geschenkeigenschaften"))
    wait_for("the gift name edit to have the focus",
             lambda: "focused" in states(find(dialog, "text", "Geschenk:")))
    check = find(dialog, "check box", "Schon besorgt?")
    if check is None:
        fail("the check box is not named 'Schon besorgt?'")
    if "checked" in states(check):
        fail("the check box starts checked")

    # Everything but the recipient, then Einfügen: the validation message, an alert.
    # Each label labels its field, so none is read as loose text when the dialog opens.
    for obj, _ in walk(dialog):
        if obj.getRoleName() == "label" and obj.name and not any(
                r.getRelationType() == pyatspi.RELATION_LABEL_FOR for r in obj.getRelationSet()):
            fail(f"the dialog's label {obj.name!r} labels no field")

    # Everything but the recipient (where to get it left empty), then Einfügen: the
    # validation message, an alert.
    keys("type", "--delay", "20", "Buch")
    keys("key", "Tab", "Tab")
    for field in ["", "rot", "4234567.88"]:
        if field:
            keys("type", "--delay", "20", field)
        keys("key", "Tab")
    press(find(dialog, "push button", "Einfügen"))
    alert = wait_for("the validation message", lambda: top_window(app, "alert"))
    if find(alert, "label", "Sie müssen eingeben, wem Sie es schenken wollen!") is None:
        fail("the validation message does not say what is missing")
    press(find(alert, "push button", "OK"))

    # The dialog is still open with what was typed, the focus in the recipient's edit.
    wait_for("the recipient's edit to have the focus",
             lambda: "focused" in states(find(dialog, "text", "Für wen:")))
    texts = {}
    for obj, _ in walk(dialog):
        if obj.getRoleName() == "text":
            text = obj.queryText()
            texts[obj.name] = text.getText(0, text.characterCount)
    if texts != {"Geschenk:": "Buch", "Für wen:": "", "Zu besorgen wo:": "",
                 "Info:": "rot", "Preis (nur Zahl):": "4234567.88"}:
        fail(f"the dialog's texts after the message: {texts}")
    keys("type", "--delay", "20", "Anna")
    keys("key", "Return")
    wait_for("the dialog to close", lambda: "showing" not in states(dialog))

    # The focus is back in the list, and the window system's keyboard focus in the main
    # window: a key reaches the list (Space selects the current row).
    wait_for("the focus back in the list", lambda: "focused" in states(table))
    wait_for("the keyboard focus in the main window", lambda: subprocess.run(
        ["xdotool", "getwindowfocus", "getwindowname"], capture_output=True,
        text=True).stdout.strip() == "Wichtelkiste 2001")
    if table.queryTable().nSelectedRows != 0:
        fail("a row is selected before any key")
    keys("key", "space")
    wait_for("a selected row after a key", lambda: table.queryTable().nSelectedRows > 0)

    # Each cell of the new row is read with its column, the empty one as empty.
    cells = table.queryTable()
    names = [cells.getAccessibleAt(0, column).name for column in range(cells.nColumns)]
    if names != ["Geschenk: Buch", "Für wen: Anna", "Schon besorgt: Nein",
                 "Zu besorgen wo: leer", "Info: rot", "Preis: 4234567.88"]:
        fail(f"the first row's cells read {names}")
    info = find(frame, "push button", "Info")
    if info is None:
        fail("no push button named 'Info'")

    # The total: whole on screen, and in the list's description.
    label = find(frame, "label", "Summe = 4234567.88 DM")
    if label is None:
        fail("no label 'Summe = 4234567.88 DM'")
    if table.description != "Summe = 4234567.88 DM":
        fail(f"the list's description is {table.description!r}")
    fx, _, fw, _ = extents(frame)
    lx, _, lw, _ = extents(label)
    if lx + lw != fx + fw - 8:
        fail(f"the label ({lx}+{lw}) does not end 8 pixels before the window's edge ({fx}+{fw})")

    # Remove all gifts: the question box is an alert; No leaves the gift.
    press(find(frame, "push button", "Alle Geschenke löschen"))
    question = wait_for("the question box", lambda: top_window(app, "alert", "Frage"))
    press(find(question, "push button", "Nein"))
    wait_for("the focus back in the list after the question",
             lambda: "focused" in states(table) and "showing" not in states(question))
    print("PASS: pressed commands return; a refused entry stays; labels, cells, focus and total as designed")


def main_frame():
    return wait_for("the main window as a frame",
                    lambda: top_window(program(), "frame", "Wichtelkiste 2001"))


def print_size():
    _, _, width, height = extents(main_frame())
    print(width, height)


def press_button(name):
    button = find(main_frame(), "push button", name)
    if button is None:
        fail(f"no push button {name!r} in the main window")
    press(button)


def wait_dialog(shown):
    app = program()
    if shown == "open":
        wait_for("the dialog", lambda: top_window(app, "dialog", "Geschenkeigenschaften"))
        wait_for("the gift name edit to have the focus", lambda: "focused" in states(
            find(top_window(app, "dialog", "Geschenkeigenschaften"), "text", "Geschenk:")))
    else:
        wait_for("the dialog to close",
                 lambda: top_window(app, "dialog", "Geschenkeigenschaften") is None)


def print_rows():
    print(find(main_frame(), "table", "Geschenke").queryTable().nRows)


def main():
    pyatspi.setTimeout(CALL_TIMEOUT_MS, CALL_TIMEOUT_MS)
    commands = {"tree": print_tree, "work": work, "size": print_size, "press": press_button,
                "dialog": wait_dialog, "rows": print_rows}
    commands[sys.argv[1]](*sys.argv[2:])


if __name__ == "__main__":
    main()
