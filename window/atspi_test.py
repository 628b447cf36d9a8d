"""The window as a real screen reader meets it, over AT-SPI: a client types a
phrase into the field, presses "Сказать", and must hear the phrase and the
reply as text inserted into the dialogue view, in that order.

Run by atspi_test.sh inside its own X server and D-Bus session:
    atspi_test.py BESEDKA DATA_FOLDER
"""
import os
import subprocess
import sys

import pyatspi
from gi.repository import GLib

LIMIT_S = 60  # the start-up shake locks the field for a few seconds


def find(node, role, name):
    """The first descendant of `node` with `role` and `name`, or None."""
    return pyatspi.findDescendant(
        node, lambda n: n is not None and n.getRole() == role and n.name == name)


def main():
    binary, folder = sys.argv[1:3]
    heard = []  # what the view said, in order
    failures = []

    def on_insert(event):
        if event.source is not None and event.source.name == "Диалог":
            heard.append(event.any_data)

    pyatspi.Registry.registerEventListener(on_insert, "object:text-changed:insert")
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen([binary, "--dir", folder], env=env)
    state = {"sent": False}

    def step():
        if program.poll() is not None:
            failures.append(f"besedka ended with {program.returncode}")
            pyatspi.Registry.stop()
            return False
        if not state["sent"]:
            app = next((a for a in pyatspi.Registry.getDesktop(0)
                        if a is not None and a.name == "besedka"), None)
            field = app and find(app, pyatspi.ROLE_TEXT, "Фраза")
            button = app and find(app, pyatspi.ROLE_PUSH_BUTTON, "Сказать")
            if not field or not button:
                return True
            # Read-only while the window shakes: try again at the next step.
            if not field.getState().contains(pyatspi.STATE_EDITABLE):
                return True
            field.queryEditableText().setTextContents("привет")
            if field.queryText().getText(0, -1) != "привет":
                return True
            button.queryAction().doAction(0)
            state["sent"] = True
            return True
        if len(heard) >= 2:
            pyatspi.Registry.stop()
            return False
        return True

    def give_up():
        failures.append("no reply was heard in time")
        pyatspi.Registry.stop()
        return False

    GLib.timeout_add(200, step)
    GLib.timeout_add_seconds(LIMIT_S, give_up)
    pyatspi.Registry.start()
    program.terminate()
    program.wait()

    if not failures:
        if heard[0] != "Привет.\n":
            failures.append(f"the phrase was heard as {heard[0]!r}")
        if not heard[1].strip() or not heard[1].endswith("\n"):
            failures.append(f"the reply was heard as {heard[1]!r}")
    print("heard:", heard)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
