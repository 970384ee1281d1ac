# What the screen-reader clients share: the AT-SPI binding, waiting on a condition while the bus's events come in,
# and finding the program and its editor on the bus.
import subprocess
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402,F401


def wait_for(condition, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while GLib.MainContext.default().iteration(False):
            pass
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    return condition()


def find(accessible, match):
    if accessible is None:
        return None
    if match(accessible):
        return accessible
    for index in range(accessible.get_child_count()):
        found = find(accessible.get_child_at_index(index), match)
        if found:
            return found
    return None


def program():
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is not None and application.get_name() == "plomrik":
            return application
    return None


def editor():
    application = program()
    return find(application, lambda a: a.get_role() == Atspi.Role.TEXT) if application else None


def wait_for_window_named(title, seconds=60):
    """Whether a window of that title shows within the time."""
    try:
        return subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", title], capture_output=True,
                              timeout=seconds).returncode == 0
    except subprocess.TimeoutExpired:
        return False
