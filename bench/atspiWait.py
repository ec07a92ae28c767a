#!/usr/bin/python3
"""Starts the window on a file and walks its accessible tree every 0.2 s for 8 s, as a screen
reader does: prints how long the longest walk waited and which status lines it heard.
Usage: atspiWait.py TUNEWELL FILE CONFIG-FOLDER (under tests/app/withDisplayAndBus.sh)"""
import os, subprocess, sys, time, pyatspi
binary, file = sys.argv[1], sys.argv[2]
env = dict(os.environ, XDG_CONFIG_HOME=sys.argv[3], QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled", "<true>"],
               check=True, stdout=subprocess.DEVNULL)
window = subprocess.Popen([binary, file], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
def app():
    for a in pyatspi.Registry.getDesktop(0):
        if a is not None and a.name == "tunewell": return a
start = time.monotonic(); a = None
while time.monotonic() - start < 30 and a is None:
    a = app(); time.sleep(0.1)
print("found after %.1f s" % (time.monotonic() - start))
def status(node, depth=0):
    try:
        if any(w in (node.name or "") for w in ("disk", "Following", "following", "clipboard")): return node.name
        for c in node:
            r = status(c, depth + 1)
            if r: return r
    except Exception: return None
longest = 0; seen = set(); t0 = time.monotonic()
while time.monotonic() - t0 < 8:
    q = time.monotonic()
    try:
        s = status(a)
    except Exception as e:
        s = "error " + str(e)
    longest = max(longest, time.monotonic() - q)
    seen.add(s); time.sleep(0.2)
print("longest AT-SPI walk: %.2f s; status lines seen: %s" % (longest, sorted(x for x in seen if x)))
window.kill()
