#!/usr/bin/python3
"""Drives the running program with keys alone while Orca listens, and
checks what Orca spoke, as its debug log lists it ("SPEECH OUTPUT: '...'").

    orca_session.py --pid PID --log ORCA_LOG [--transcript FILE] [--explore KEY...]

Run by test_orca.sh, which starts the display, the buses, speech-dispatcher,
Orca and the program. The last step clicks the close icon through Orca's
flat review; the caller checks that the program ends. Exit code 0 when
every check passed. --explore presses the given keys and prints what Orca
said after each, without checks.
"""
import argparse
import re
import subprocess
import sys
import time

import pyatspi
from orca import orca_platform

# Orca 48 (Debian 13) reads a slider's value from the "valuetext" the
# program gives on Qt 6.8, adds a percentage of its own, and says a focused
# button's new caption itself; Orca 43 (Debian 12, Qt 6.4) says the bare
# value, then the words as the description, and hears a caption in the
# program's message.
ORCA_48 = int(orca_platform.version.split(".")[0]) >= 48

WAIT_S = 20      # generous, for a loaded machine; every wait ends early
QUIET_S = 0.6    # Orca has said all it will about a key once silent this long

# "SPEECH OUTPUT: 'text'" and then the voice: "{...}", "[{...}]" or " voice=... {...}".
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\w+)? ?[\[{]")
# Orca is done with a key once it has handled its release.
KEY_DONE = "^^^^^ PROCESS ATSPI_KEY_RELEASED_EVENT"
# A window Orca is told was activated. Orca 43 writes the event, then the
# source's details on the lines after it: its role and its path in the tree.
ACTIVATED = "OBJECT EVENT: window:activate"
ROLE = re.compile(r"\brole='([^']*)'")
PATH = re.compile(r"\bpath=(\[[\d, ]*\])")
# Orca 48 names the event on a line of its own (once or more), the source as
# [role: 'name'] (the name left out where there is none; later versions add
# the object's address), and no path. Orca 43 writes that line too, with
# "[role | name]", which this passes over.
ACTIVATED_NAMED = re.compile(r"EVENT MANAGER: window:activate for \[([a-z ]+?)(?:: '(.*?)')?(?: \(0x[0-9a-f]+\))?\]")


class Orca:
    """What Orca has said so far, read from its debug log as it grows."""

    def __init__(self, path):
        self.log = open(path, encoding="utf-8", errors="replace")
        self.heard = []
        self.keys_done = 0
        self.activated = []  # (role, path) of each window Orca was told of (Orca 43)
        self.activated_named = []  # (role, name) of each (Orca 48)
        self._activating = None
        self.last_growth = time.monotonic()

    def read(self):
        grew = False
        for line in self.log.readlines():
            match = SPEECH.search(line)
            if match:
                self.heard.append(match.group(1))
                grew = True
            elif line.startswith(KEY_DONE):
                self.keys_done += 1
            elif ACTIVATED_NAMED.search(line):
                role, name = ACTIVATED_NAMED.search(line).groups()
                self.activated_named.append((role, name or ""))
            elif ACTIVATED in line:
                self._activating = [None, None]
            elif self._activating is not None:
                role, path = ROLE.search(line), PATH.search(line)
                if role and self._activating[0] is None:
                    self._activating[0] = role.group(1)
                if path:
                    self._activating[1] = path.group(1)
                    self.activated.append(tuple(self._activating))
                    self._activating = None
        if grew:
            self.last_growth = time.monotonic()

    def wait_quiet(self, quiet=QUIET_S, limit=WAIT_S):
        end = time.monotonic() + limit
        while time.monotonic() < end:
            time.sleep(0.1)
            self.read()
            if time.monotonic() - self.last_growth >= quiet:
                return


def key(orca, name):
    """Presses a key or a chord, then waits until Orca has handled the
    release of each of its keys. The keys reach Orca through the program
    (Qt hands each to the accessibility registry, which asks Orca whether
    it takes it; Qt waits only 100 ms for the answer); a key pressed while
    Orca is still busy with the one before reaches Orca late, after what
    the program did with it."""
    orca.read()
    done = orca.keys_done + len(name.split("+"))
    subprocess.run(["xdotool", "key", "--delay", "80", name], check=True, timeout=20)
    wait_until(lambda: orca.read() or orca.keys_done >= done)


def find_frame(pid):
    """The program's window: the black backdrop, the frame named by the title."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            for window in app:
                if window is not None and window.getRoleName() == "frame":
                    return window
    return None


def find_window(pid):
    """The main window: the part of the program's window holding the controls."""
    frame = find_frame(pid)
    for part in frame if frame is not None else ():
        if part is not None and part.childCount > 0:
            return part
    return None


def frames_named(pid, name):
    """How many of the program's windows are frames of this name."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return sum(1 for w in app if w is not None and w.getRoleName() == "frame" and w.name == name)
    return 0


def enabled(pid, name):
    """Whether the program's control of this name is enabled, as the
    accessibility tree says."""
    window = find_window(pid)
    for child in window:
        if child is not None and child.name == name:
            return child.getState().contains(pyatspi.STATE_SENSITIVE)
    return False


def wait_until(condition, seconds=WAIT_S):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            if condition():
                return True
        except Exception:  # the tree may be changing under us
            pass
        time.sleep(0.1)
    return False


def velocity_shown(pid):
    """Whether the instantaneous velocity (the label after its heading) is
    on show, as the accessibility tree says."""
    children = list(find_window(pid))
    names = [c.name if c is not None else None for c in children]
    label = children[names.index("Okamžitá rychlost v") + 1]
    return label.getState().contains(pyatspi.STATE_VISIBLE)


def streams_of(pid):
    """The program's sound streams: speech-dispatcher's dummy voice plays
    on the same sound server now and then."""
    out = subprocess.run(["pactl", "list", "sink-inputs"], capture_output=True, text=True, timeout=10)
    return out.stdout.count('application.process.id = "%d"' % pid)


failures = []


def check(name, ok, detail=""):
    print(("ok: " if ok else "FAILED: ") + name + ("" if ok or not detail else "  (" + detail + ")"))
    if not ok:
        failures.append(name)
    return ok


class Session:
    """Keys pressed, what Orca said after each, and the checks on it."""

    def __init__(self, orca):
        self.orca = orca
        self.record = []  # (keys, utterances)

    def heard_since(self, mark):
        return self.orca.heard[mark:]

    def press(self, keys, *expected, absent=None, name=None, quiet=QUIET_S):
        """Presses the keys; passes when Orca said each expected pattern,
        in this order, and nothing that matches absent."""
        mark = len(self.orca.heard)
        for k in keys.split():
            key(self.orca, k)

        def unsaid():
            """The first expected pattern Orca has not said in its turn."""
            self.orca.read()
            heard = self.heard_since(mark)
            i = 0
            for pattern in expected:
                while i < len(heard) and not re.search(pattern, heard[i]):
                    i += 1
                if i == len(heard):
                    return pattern
                i += 1
            return None

        wait_until(lambda: unsaid() is None)
        self.orca.wait_quiet(quiet)
        heard = self.heard_since(mark)
        self.record.append((keys, heard))
        missing = unsaid()
        extra = [h for h in heard if absent and re.search(absent, h)]
        if expected or absent:
            check(name or "%s: Orca says %s" % (keys, " / ".join(expected)), missing is None and not extra,
                  ("not said: %s; " % missing if missing else "") + ("said: %r; " % extra if extra else "")
                  + "heard %r" % heard)
        return heard

    def review_until(self, keys, pattern, limit, name):
        """Steps flat review with the keys until Orca says the pattern."""
        for _ in range(limit):
            heard = self.press(keys, quiet=1.0)
            if any(re.search(pattern, h) for h in heard):
                return check(name, True)
        return check(name, False, "not heard within %d steps" % limit)


def slider(name, number, words):
    """What Orca says as the focus comes to a slider: its name, its role and
    its value, in the program's words where it reads them as the value;
    and what it must not say then (the words again, on their own)."""
    if ORCA_48:
        return [r"^%s posunovač %s" % (name, re.escape(words))], r"^%s\.?$" % re.escape(words)
    return [r"^%s posunovač %s\b" % (name, number), r"^%s\.?$" % re.escape(words)], None


def arrive(session, keys, name, number, words, **kwargs):
    expected, absent = slider(name, number, words)
    return session.press(keys, *expected, absent=absent, **kwargs)


VELOCITY_SAID = re.compile(r"Okamžitá rychlost (-?\d+ km/h)")


def toggle_pause(session, caption):
    """Presses Pauza/Pokračovat: Orca says the new caption once and the
    velocity; returns the velocity said."""
    if ORCA_48:
        expected = (r"^%s tlačítko" % caption, r"^Okamžitá rychlost -?\d+ km/h")
    else:
        expected = (r"^%s, Okamžitá rychlost -?\d+ km/h" % caption,)
    heard = session.press("space", *expected, name="%s: Orca says the new caption and the velocity" % caption)
    check("%s: the caption is said once" % caption, sum(caption in h for h in heard) == 1, repr(heard))
    said = [VELOCITY_SAID.search(h).group(1) for h in heard if VELOCITY_SAID.search(h)]
    return said[-1] if said else None


def reset(session, name):
    session.press("space", r"^Loď je zpět na startu", name=name)


def run(session, pid):
    press = session.press
    # Tab round the window: every stop says its name, role and value.
    arrive(session, "Tab", "Zrychlení a", 0, "0 km/h²")
    press("Tab", r"^Start tlačítko")
    press("Tab", r"^Znovu tlačítko", name="Tab passes over the disabled Pauza to Znovu")
    arrive(session, "Tab", "Rychlost animace", 1, "střední")
    # The slowest animation, so that a run is paused well before its end.
    press("Left", r"^pomalá\.?$", name="the animation speed changes with its word")
    arrive(session, "Tab", "Rychlost v0", 0, "0 km/h")
    press("End", r"^20 km/h\.?$", name="v0 changes with its unit")
    press("Left", r"^19 km/h\.?$", name="v0 changes step by step with its unit")
    arrive(session, "Tab", "Zrychlení a", 0, "0 km/h²")
    press("Home", r"^-20 km/h²\.?$", name="a changes with its unit")
    press("Page_Up", r"^-18 km/h²\.?$")
    press("Tab", r"^Start tlačítko")
    press("space", r"^Pauza tlačítko", name="after Start the focus is on Pauza, and Orca says so")
    paused = toggle_pause(session, "Pokračovat")
    continued = toggle_pause(session, "Pauza")
    check("continuing says the velocity the run was paused at", paused and paused == continued,
          "%r, %r" % (paused, continued))
    # The run goes on silently: no flood of velocities.
    mark = len(session.orca.heard)
    time.sleep(2)
    session.orca.read()
    check("nothing is said while the run goes on", not session.heard_since(mark), repr(session.heard_since(mark)))
    press("Tab", r"^Znovu tlačítko")
    reset(session, "Znovu during a run says the boat is back")
    check("Znovu during a run enables Start", wait_until(lambda: enabled(pid, "Start")))
    press("shift+Tab", r"^Start tlačítko", absent="Okamžitá rychlost",
          name="after Znovu during a run, Start is enabled and reads no velocity")

    # A fast run to its end.
    press("Tab", r"^Znovu tlačítko")
    arrive(session, "Tab", "Rychlost animace", 0, "pomalá")
    # The designed speed: a run short enough, yet long enough for Orca to
    # present Pauza before the end takes the focus back to Start.
    press("Right", r"^střední\.?$")
    arrive(session, "Tab", "Rychlost v0", 19, "19 km/h")
    press("End", r"^20 km/h")
    arrive(session, "Tab", "Zrychlení a", -18, "-18 km/h²")
    press("End", r"^20 km/h²")
    press("Tab", r"^Start tlačítko")
    session.press("space", r"^Pauza tlačítko", r"^Start tlačítko", r"^Okamžitá rychlost -?\d+ km/h",
                  name="at the end of the run the focus goes to Start and Orca says the final velocity")
    press("Tab", r"^Znovu tlačítko")
    reset(session, "Znovu after the end says the boat is back")
    check("Znovu after the end hides the velocity", wait_until(lambda: not velocity_shown(pid)))
    press("shift+Tab", r"^Start tlačítko", absent="Okamžitá rychlost",
          name="after Znovu the final velocity is no longer read with Start")

    # The fastest run ends before Orca has caught up with the focus moves
    # to Pauza and back (it skips a focus event when a newer one waits), so
    # it may say neither; the end must still be said, once.
    press("Tab", r"^Znovu tlačítko")
    arrive(session, "Tab", "Rychlost animace", 1, "střední")
    press("Right", r"^rychlá\.?$")
    press("shift+Tab", r"^Znovu tlačítko")
    press("shift+Tab", r"^Start tlačítko")
    heard = press("space", r"^Okamžitá rychlost -?\d+ km/h", quiet=1.5,
                  name="a run that ends at once still ends with the final velocity said")
    check("the end of a run is said once", sum("Okamžitá rychlost" in h for h in heard) == 1, repr(heard))
    press("Tab", r"^Znovu tlačítko")
    reset(session, "Znovu after the fast run says the boat is back")
    check("Znovu after the fast run hides the velocity", wait_until(lambda: not velocity_shown(pid)))

    # Flat review, from the top of the window: each slider with its name,
    # then the speaker and the close icon, clicked where they are.
    press("Insert+KP_Home", quiet=1.0)
    session.review_until("KP_Page_Up", r"Rychlost v0 20 km/h", 25, "flat review reads the slider v0 with its name")
    press("Insert+KP_Home", quiet=1.0)
    if session.review_until("KP_Page_Up", r"Přehrát komentář", 25, "flat review reaches the speaker"):
        session.review_until("KP_Right", r"^Přehrát", 15, "flat review stops on the speaker")
        before = streams_of(pid)
        press("KP_Divide", quiet=1.0)
        check("a click on the speaker through flat review plays the commentary",
              wait_until(lambda: streams_of(pid) > before), "streams of the program: %d" % streams_of(pid))
    press("Insert+KP_Home", quiet=1.0)
    if session.review_until("KP_Page_Up", r"Zavřít", 25, "flat review reaches the close icon"):
        session.review_until("KP_Right", r"^Zavřít", 15, "flat review stops on the close icon")
        press("KP_Divide", quiet=1.0)


def write_transcript(path, session):
    with open(path, "w", encoding="utf-8") as out:
        out.write("| Keys | Orca says |\n|---|---|\n")
        for keys, heard in session.record:
            said = " / ".join("“%s”" % h.strip() for h in heard if h.strip())
            out.write("| %s | %s |\n" % (keys.replace("|", "\\|"), said.replace("|", "\\|")))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--transcript")
    parser.add_argument("--explore", nargs="*")
    args = parser.parse_args()

    orca = Orca(args.log)
    if not check("the program's window is on the accessibility bus",
                 wait_until(lambda: find_window(args.pid) is not None, 40)):
        return 1
    session = Session(orca)
    # At start Orca presents the window and the focused slider.
    ok = wait_until(lambda: orca.read() or any(re.search(r"^Rychlost v0 posunovač 0", h) for h in orca.heard))
    orca.wait_quiet(1.0)
    session.record.append(("(start)", list(orca.heard)))
    expected, absent = slider("Rychlost v0", 0, "0 km/h")
    check("at start Orca says the window and the focused slider v0 with its unit", ok and
          any(h.startswith("Kvarlet rám") for h in orca.heard)
          and all(any(re.search(e, h) for h in orca.heard) for e in expected)
          and not (absent and any(re.search(absent, h) for h in orca.heard)), repr(orca.heard))
    # Orca may present the window twice when the activation reaches it
    # while it is still starting; what must not happen is a second frame
    # among the windows Orca is told were activated, or anything but that
    # frame (the backdrop) and the filler that is the main window in it.
    window = find_frame(args.pid)
    told = orca.activated or orca.activated_named
    others = [role for role, _ in told if role not in ("frame", "filler")]
    if orca.activated:
        # Orca 43: the window by its path in the tree.
        own = "[%d]" % window.getIndexInParent()
        frames = [path for role, path in orca.activated if role == "frame"]
        where = "at"
    else:
        # Orca 48: by its name, which must then be the window's alone.
        own = window.name
        frames = [name for role, name in orca.activated_named if role == "frame"]
        where = "named"
        if frames_named(args.pid, own) != 1:
            frames.append("(%d frames named %r)" % (frames_named(args.pid, own), own))
    check("one window: Orca is told of no frame but the program's window", frames and set(frames) == {own}
          and not others, "frames activated %s %r, the window %s %r; other roles activated %r"
          % (where, frames, where, own, others))
    if args.explore is not None:
        for name in args.explore:
            heard = session.press(name, quiet=1.0)
            print("%-12s %s" % (name, heard))
        return 0
    try:
        run(session, args.pid)
    finally:
        if args.transcript:
            write_transcript(args.transcript, session)
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
