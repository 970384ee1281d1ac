# A screen reader's view of the running program over AT-SPI: the editor's role, name and text, and what typing a
# letter into it tells. ScreenReaderClient.py hosts-file; exits 1 with the reasons on any difference.
import subprocess
import sys

from ScreenReader import Atspi, editor, program, wait_for

HOSTS = open(sys.argv[1], "rb").read().decode("cp1251")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


memo = wait_for(editor)
if memo is None:
    application = program()
    print("no editor over AT-SPI" + ("" if application else ": the program is not on the bus"))
    sys.exit(1)
check(memo.get_name() == "hosts", "the editor's name is %r" % memo.get_name())
interfaces = memo.get_interfaces()
for interface in ("Text", "EditableText"):
    check(interface in interfaces, "the editor offers %s" % interfaces)
if "Text" in interfaces:
    count = Atspi.Text.get_character_count(memo)
    text = Atspi.Text.get_text(memo, 0, count)
    check(text == HOSTS, "the editor reads %r, the file holds %r" % (text, HOSTS))

inserted = []
listener = Atspi.EventListener.new(lambda event: inserted.append((event.detail1, event.any_data)))
listener.register("object:text-changed:insert")
caret = []
caret_listener = Atspi.EventListener.new(lambda event: caret.append(event.detail1))
caret_listener.register("object:text-caret-moved")
# The letter goes to the focused editor, as the user's keyboard sends it.
window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--class", "plomrik"],
                        capture_output=True, text=True, timeout=60).stdout.split()
if window:
    subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], timeout=60)
    wait_for(lambda: memo.get_state_set().contains(Atspi.StateType.FOCUSED), 10)
subprocess.run(["xdotool", "type", "--delay", "50", "x"], timeout=60)
check(wait_for(lambda: (0, "x") in inserted), "typing x told %r" % inserted)
check(wait_for(lambda: 1 in caret), "typing x moved the caret to %r" % caret)
if "Text" in interfaces:
    check(wait_for(lambda: Atspi.Text.get_text(memo, 0, -1) == "x" + HOSTS),
          "after typing x the editor reads %r" % Atspi.Text.get_text(memo, 0, -1))
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
