# What a screen reader hears of each outcome: Orca presents a notification as it comes to show, so this client
# listens for object:state-changed:showing as Orca does and takes the notification's name, then saves, saves a
# copy and opens a copy through the menus and the file dialog by keyboard, each once with success and once with
# failure. After each, the editor has the focus again, and Open copy tells the text's whole replacement.
# AnnouncementClient.py hosts-file; exits 1 with the reasons unless each outcome was heard once, in order, the focus
# came back each time, and the replacement was told.
import os
import shutil
import subprocess
import sys
import tempfile

from ScreenReader import Atspi, editor, wait_for, wait_for_window_named

HOSTS = sys.argv[1]
TEXT = open(HOSTS, "rb").read().decode("cp1251")
COPY_TEXT = "10.0.0.1 copy\r\n"
work = tempfile.mkdtemp()
heard = []
changes = []


def ancestors(accessible):
    while accessible is not None:
        accessible = accessible.get_parent()
        if accessible is not None:
            yield accessible


def on_showing(event):
    source = event.source
    if not event.detail1 or source is None or source.get_role() != Atspi.Role.NOTIFICATION:
        return
    in_status_bar = any(a.get_role() == Atspi.Role.STATUS_BAR for a in ancestors(source))
    heard.append((source.get_name(), in_status_bar))


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "50", *names], timeout=60, check=True)


def dialog(menu_keys, title, path):
    """Opens the dialog from "Резервирование" by the keys given, types the path over the offered name, Enter."""
    keys(*menu_keys)
    if not wait_for_window_named(title):
        return "no window %r" % title
    keys("ctrl+a")
    subprocess.run(["xdotool", "type", "--delay", "20", path], timeout=60, check=True)
    keys("Return")
    return None


def focus_main_window():
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--class", "plomrik"],
                            capture_output=True, text=True, timeout=60).stdout.split()
    if window:
        subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], timeout=60)


def open_copy(path):
    """Opens a copy whose text differs from the editor's, following the text's changes from then on."""
    with open(path, "wb") as file:
        file.write(COPY_TEXT.encode("cp1251"))
    changes.clear()
    return dialog(["alt+h", "j"], "Открытие", path)


memo = wait_for(editor)
if memo is None:
    print("no editor over AT-SPI")
    sys.exit(1)
listener = Atspi.EventListener.new(on_showing)
listener.register("object:state-changed:showing")
# What a reader that keeps a copy of the text (braille, review) follows.
changed = Atspi.EventListener.new(lambda event: changes.append((event.type, event.detail1, event.detail2,
                                                               event.any_data)) if event.source == memo else None)
changed.register("object:text-changed")
copy = os.path.join(work, "copy.txt")
steps = [
    # What is done, and the message that a reader is to hear for it; one dialog is reached through F10, as on
    # Windows.
    ("Save", lambda: keys("alt+c"), "Изменения успешно сохранены"),
    ("Save copy into a missing folder",
     lambda: dialog(["alt+h", "c"], "Сохранение", os.path.join(work, "missing", "x")),
     "Ошибка сохранения, проверьте атрибуты файла"),
    ("Save copy", lambda: dialog(["alt+h", "c"], "Сохранение", copy), "Резервная копия успешно создана"),
    ("Open copy of a missing file",
     lambda: dialog(["F10", "Right", "Down", "Return"], "Открытие", os.path.join(work, "missing.txt")),
     "Ошибка отрытия файла!"),
    ("Open copy", lambda: open_copy(copy), "Файл резервной копии hosts успешно открыт"),
    ("Save over a folder", None, "Ошибка сохранения, проверьте атрибуты файла"),
]
failures = []
focus_main_window()
for number, (what, act, message) in enumerate(steps):
    if act is None:
        # The hosts file made a folder: no write reaches it, whoever runs the test.
        os.replace(HOSTS, os.path.join(work, "hosts.moved"))
        os.mkdir(HOSTS)
        act = lambda: keys("alt+c")  # noqa: E731
    problem = act()
    if problem:
        failures.append("%s: %s" % (what, problem))
        break
    if not wait_for(lambda: len(heard) > number, 20):
        failures.append("%s: nothing heard" % what)
        break
    name, in_status_bar = heard[number]
    print("%s: heard %r" % (what, name))
    if not (name.startswith("[") and name.endswith("] " + message)):
        failures.append("%s: heard %r, not %r" % (what, name, message))
    if not in_status_bar:
        failures.append("%s: the notification is outside the status bar" % what)
    # The keyboard's keys go back to the editor, also after a file dialog, with no help from outside.
    if not wait_for(lambda: memo.get_state_set().contains(Atspi.StateType.FOCUSED), 10):
        failures.append("%s: the editor has not got the focus back" % what)
        focus_main_window()
# Open copy replaced the whole text: its removal and the new text's insertion, in that order, both from the start.
replaced = [("object:text-changed:delete", 0, len(TEXT), TEXT), ("object:text-changed:insert", 0, len(COPY_TEXT),
                                                                   COPY_TEXT)]
if not wait_for(lambda: changes[:2] == replaced, 10):
    failures.append("Open copy told the text's changes as %r" % [c[:3] for c in changes])
# Late repeats: each line is heard once.
wait_for(lambda: len(heard) > len(steps), 1)
if len(heard) > len(steps):
    failures.append("heard more than each outcome once: %r" % heard)
shutil.rmtree(work, ignore_errors=True)
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
