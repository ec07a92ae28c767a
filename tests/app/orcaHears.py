#!/usr/bin/python3
"""What Orca says of the real window, read from Orca's own debug log: a value is heard once,
with its caption, and a change of the status line is spoken wherever the focus is. Runs inside
withDisplayAndBus.sh, with Orca's speech server left off (it logs what it would say).
Usage: orcaHears.py TUNEWELL FILE"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi


def wait_for(what, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = what()
        if found:
            return found
        time.sleep(0.2)
    return None


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def find(node, test, depth=0):
    if node is None or depth > 40:
        return None
    if test(node):
        return node
    for child in node:
        found = find(child, test, depth + 1)
        if found is not None:
            return found
    return None


def spoken(log):
    with open(log, encoding="utf-8", errors="replace") as lines:
        said = []
        for line in lines:
            mark = line.find("SPEECH OUTPUT: '")
            if mark >= 0:
                said.append(line[mark + len("SPEECH OUTPUT: '"):].split("'{")[0].rstrip("' \n"))
        return said


def other_orcas():
    found = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], stdout=subprocess.PIPE, text=True)
    return found.stdout.split()


def main():
    tunewell, file = sys.argv[1], sys.argv[2]
    if shutil.which("orca") is None:
        print("orcaHears: missing orca", file=sys.stderr)
        return 1 if os.environ.get("CI") else 77
    # Orca runs once per user and refuses to start beside another, whatever its display.
    if wait_for(lambda: not other_orcas(), 90) is None:
        print("orcaHears: another Orca runs for this user", file=sys.stderr)
        return 1 if os.environ.get("CI") else 77
    work = tempfile.mkdtemp()
    log = os.path.join(work, "orca.log")
    environment = dict(os.environ, XDG_CONFIG_HOME=work, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                    "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled", "<true>"],
                   check=True, stdout=subprocess.DEVNULL)
    orca = subprocess.Popen(["orca", "--disable", "speech", "--disable", "braille", "--user-prefs",
                             os.path.join(work, "orca"), "--debug-file", log],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment)
    window = None
    try:
        if not wait_for(lambda: application("orca") or orca.poll() is not None, 30) or orca.poll() is not None:
            print("orcaHears: Orca did not start", file=sys.stderr)
            return 1
        window = subprocess.Popen([tunewell, file], env=environment)
        app = wait_for(lambda: application("tunewell"), 20)
        title = app and wait_for(lambda: find(app, lambda n: n.getRoleName() == "label" and n.name.endswith("Café Noir")), 20)
        if title is None:
            print("orcaHears: no value Café Noir in the window", file=sys.stderr)
            return 1
        # As a click or Tab would: the value takes the focus.
        artist = find(app, lambda n: n.getRoleName() == "label" and n.name.endswith("Zoë Müller"))
        title.queryComponent().grabFocus()
        time.sleep(3)
        # A second instance hands the text over; the status line changes while the focus stays.
        subprocess.run([tunewell, "--text", "/nonexistent/missing.mp3"], env=environment, timeout=20)
        # Orca writes its log in blocks of 8 KB: the focus moving between two values logs enough
        # to push out what it said before.
        for turn in range(30):
            if any(s.startswith("No such file: missing.mp3") for s in spoken(log)):
                break
            (artist if turn % 2 == 0 else title).queryComponent().grabFocus()
            time.sleep(1)
        orca.terminate()
        said = spoken(log)
        for line in said:
            print("said: " + line)
        failures = []
        values = [s for s in said if "Café Noir" in s]
        if not values or [s.count("Title") for s in values] != [1] * len(values):
            failures.append("the title's caption is not heard exactly once: %r" % values)
        if not any(s.startswith("No such file: missing.mp3") for s in said):
            failures.append("the status change was not spoken")
        for failure in failures:
            print("orcaHears: %s (Orca's log: %s)" % (failure, log), file=sys.stderr)
        return 1 if failures else 0
    finally:
        for process in (window, orca):
            if process is not None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()


if __name__ == "__main__":
    sys.exit(main())
