# What a screen reader walks in the file dialog over a large folder. Orca, when a key comes while its point of focus
# is the dialog's window (as it is right after the dialog has come up), looks for the focused object by visiting the
# window's objects depth first until one is focused; every row and cell of the dialog's file views is one object, so
# the objects visited before the name field grew with the folder, and Orca echoed no key until the walk had ended.
# This client opens "Открыть копию", goes into a folder of many files by typing its name and Enter, and makes the
# same walk with the focus on the name field, then on the side bar reached by Tab.
# FileDialogClient.py hosts-file; exits 1 with the reasons unless each walk reaches the focused control within a
# bound that no folder's size moves.
import os
import shutil
import subprocess
import sys
import tempfile

from ScreenReader import Atspi, editor, find, program, wait_for, wait_for_window_named

FILES = 2000
# The dialog's own controls, its side bar and its headers: well under this, whatever the folder holds.
BOUND = 200
work = tempfile.mkdtemp()
folder = os.path.join(work, "many")
os.mkdir(folder)
for number in range(FILES):
    open(os.path.join(folder, "file%04d.txt" % number), "wb").close()


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "50", *names], timeout=60, check=True)


def children(accessible):
    return [child for child in (accessible.get_child_at_index(index) for index in range(accessible.get_child_count()))
            if child is not None]


def focused(accessible):
    return accessible.get_state_set().contains(Atspi.StateType.FOCUSED)


def focused_walk(root, limit):
    """The objects visited depth first from root until a focused one, as Orca's search does; stops past limit."""
    visited = 0
    stack = [root]
    while stack:
        accessible = stack.pop()
        if accessible is None:
            continue
        visited += 1
        if focused(accessible):
            return visited, accessible
        if visited > limit:
            return visited, None
        stack.extend(accessible.get_child_at_index(index)
                     for index in reversed(range(accessible.get_child_count())))
    return visited, None


def dialog_window():
    application = program()
    if application is None:
        return None
    for index in range(application.get_child_count()):
        window = application.get_child_at_index(index)
        if window is not None and window.get_role() == Atspi.Role.DIALOG:
            return window
    return None


def folder_shown(window):
    """A view of the dialog with an object for each of the folder's files."""
    views = (Atspi.Role.LIST, Atspi.Role.TREE, Atspi.Role.TREE_TABLE, Atspi.Role.TABLE)
    return find(window, lambda a: a.get_role() in views and a.get_child_count() >= FILES)


failures = []
if wait_for(editor) is None:
    print("no editor over AT-SPI")
    sys.exit(1)
window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--class", "plomrik"], capture_output=True,
                        text=True, timeout=60).stdout.split()
subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], timeout=60)
keys("alt+h", "j")
wait_for_window_named("Открытие")
dialog = wait_for(dialog_window)
if dialog is None:
    print("no file dialog over AT-SPI")
    sys.exit(1)
keys("ctrl+a")
subprocess.run(["xdotool", "type", "--delay", "20", folder], timeout=60, check=True)
keys("Return")
if not wait_for(lambda: folder_shown(dialog), 60):
    failures.append("the dialog shows no view of the folder's %d files" % FILES)
# Both are found among the dialog's own children and the split pane's, never inside a file view.
name_field = next((child for child in children(dialog)
                   if child.get_role() == Atspi.Role.TEXT and child.get_name() == "Имя файла:"), None)
# The side bar of places, beside the file views in the dialog's split pane.
side_bar = next((child for pane in children(dialog) if pane.get_role() == Atspi.Role.SPLIT_PANE
                 for child in children(pane) if child.get_role() == Atspi.Role.LIST
                 and child.get_name() == "Боковая панель"), None)
if name_field is None or side_bar is None:
    print("no name field or no side bar in the file dialog")
    sys.exit(1)


def in_side_bar(accessible):
    return accessible == side_bar or accessible in children(side_bar)


def tab_to_side_bar():
    """Tab until the side bar has the focus; False when it never comes."""
    for _ in range(30):
        keys("Tab")
        if wait_for(lambda: focused(side_bar) or any(focused(item) for item in children(side_bar)), 1):
            return True
    return False


cases = [
    # Where the focus is, how the keyboard puts it there, and whether the walk's end is it.
    ("the name field", lambda: wait_for(lambda: focused(name_field), 10), lambda a: a == name_field),
    ("the side bar", tab_to_side_bar, in_side_bar),
]
for where, reach, found in cases:
    if not reach():
        failures.append("%s has not got the focus" % where)
        continue
    visited, end = focused_walk(dialog, BOUND)
    print("%s: %d objects visited up to the focused one%s" % (where, visited, "" if end else " or more"))
    if end is None:
        failures.append("a screen reader visits more than %d objects of the dialog before %s" % (BOUND, where))
    elif not found(end):
        failures.append("the walk for %s found %r focused" % (where, end.get_name()))
keys("Escape")
shutil.rmtree(work, ignore_errors=True)
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
