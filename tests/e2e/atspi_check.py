#!/usr/bin/python3
"""Drives the running program through the AT-SPI bus only, as a screen
reader does, and checks what it hears.

    atspi_check.py --pid PID [--dump]

Needs the accessibility bus of the session (DBUS_SESSION_BUS_ADDRESS) and,
for the commentary, PULSE_SERVER of the server the program plays to. The
last step presses the close icon; the caller checks that the program ends.
Exit code 0 when every check passed.
"""
import argparse
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

WAIT_S = 20  # generous, for a slow machine; every wait polls and ends early

failures = []


def check(name, ok, detail=""):
    print(("ok: " if ok else "FAILED: ") + name + ("" if ok else "  (" + detail + ")"))
    if not ok:
        failures.append(name)
    return ok


def pump(seconds):
    """Lets the bus deliver events for a while."""
    loop = GLib.MainLoop()
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()


def wait_until(condition, seconds=WAIT_S):
    end = time.monotonic() + seconds
    while True:
        try:
            if condition():
                return True
        except Exception:  # the tree may be changing under us
            pass
        if time.monotonic() > end:
            return False
        pump(0.1)


def states(acc):
    return set(acc.getState().getStates())


def showing(acc):
    return pyatspi.STATE_SHOWING in states(acc)


def enabled(acc):
    return pyatspi.STATE_ENABLED in states(acc)


def text_of(acc):
    return acc.queryText().getText(0, -1)


def value_words(acc):
    """A slider's value in the program's words: its "valuetext" attribute
    where the toolkit passes one (Qt 6.8 on), else its description."""
    attributes = dict(a.split(":", 1) for a in acc.getAttributes() if ":" in a)
    return attributes.get("valuetext", acc.description)


def describe(acc):
    parts = [acc.getRoleName(), repr(acc.name)]
    if acc.description:
        parts.append("description=%r" % acc.description)
    if "valuetext" in "".join(acc.getAttributes()):
        parts.append("valuetext=%r" % value_words(acc))
    try:
        parts.append("value=%g" % acc.queryValue().currentValue)
    except NotImplementedError:
        pass
    try:
        parts.append("text=%r" % text_of(acc))
    except NotImplementedError:
        pass
    try:
        action = acc.queryAction()
        parts.append("actions=%s" % [action.getName(i) for i in range(action.nActions)])
    except NotImplementedError:
        pass
    shown = sorted(pyatspi.stateToString(s) for s in states(acc)
                   if s in (pyatspi.STATE_SHOWING, pyatspi.STATE_ENABLED, pyatspi.STATE_FOCUSABLE))
    parts.append("[" + " ".join(shown) + "]")
    return " ".join(parts)


def dump(acc, depth=0):
    print("  " * depth + describe(acc))
    for child in acc:
        if child is not None:
            dump(child, depth + 1)


def find_application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def main_window(app):
    """The part of the program's window that holds the controls: the main
    window, drawn inside the black backdrop."""
    for window in app:
        for part in window if window is not None else ():
            if part is not None and part.childCount > 0:
                return part
    return None


def check_window(app, main):
    """One window, the frame a screen reader names by the title (the
    backdrop); the main window a plain, unnamed part of it."""
    windows = [describe(w) for w in app if w is not None]
    frame = main.parent
    check("the program has one window, the frame Kvarlet", len(windows) == 1 and frame.getRole() == pyatspi.ROLE_FRAME
          and frame.name == "Kvarlet", "; ".join(windows))
    check("the main window is an unnamed filler in it", main.getRole() == pyatspi.ROLE_FILLER and not main.name
          and frame.childCount == 1, "%s in %s" % (describe(main), describe(frame)))


def child(window, role, name):
    for acc in window:
        if acc is not None and acc.getRole() == role and acc.name == name:
            return acc
    raise LookupError("no %s named %r" % (pyatspi.roleToString(role)
                                           if hasattr(pyatspi, "roleToString") else role, name))


def press(acc):
    action = acc.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    return action.doAction(names.index("Press"))


def sink_inputs():
    out = subprocess.run(["pactl", "list", "short", "sink-inputs"], capture_output=True, text=True, timeout=10)
    return [line for line in out.stdout.splitlines() if line.strip()]


LABEL, IMAGE, SLIDER, BUTTON = (pyatspi.ROLE_LABEL, pyatspi.ROLE_IMAGE, pyatspi.ROLE_SLIDER,
                                pyatspi.ROLE_PUSH_BUTTON)

# What the window shows at start, in the words a pupil reads on it:
# (role, name, a slider's value in words, its value).
EXPECTED_AT_START = [
    (IMAGE, "Kvarlet", None, None),
    (IMAGE, "Loď", None, None),
    (IMAGE, "Graf rychlosti v čase", None, None),
    (IMAGE, "Graf dráhy v čase", None, None),
    (IMAGE, "Šipky rychlosti a zrychlení", None, None),
    (LABEL, "Rychlost v0", None, None),
    (LABEL, "Zrychlení a", None, None),
    (LABEL, "0 km/h", None, None),
    (LABEL, "0 km/h²", None, None),
    (LABEL, "Okamžitá rychlost v", None, None),
    (LABEL, "v [km/h]", None, None),
    (LABEL, "s [km]", None, None),
    (LABEL, "t [h]", None, None),
    (LABEL, "Rychlost animace", None, None),
    (SLIDER, "Rychlost v0", "0 km/h", 0),
    (SLIDER, "Zrychlení a", "0 km/h²", 0),
    (SLIDER, "Rychlost animace", "střední", 1),
    (BUTTON, "Start", None, None),
    (BUTTON, "Pauza", None, None),
    (BUTTON, "Znovu", None, None),
    (BUTTON, "Přehrát komentář", None, None),
    (BUTTON, "Zavřít", None, None),
]


def check_tree(window):
    for role, name, words, value in EXPECTED_AT_START:
        try:
            acc = child(window, role, name)
        except LookupError as e:
            check("the window shows %s" % name, False, str(e))
            continue
        problems = []
        if words is not None and value_words(acc) != words:
            problems.append("value words %r" % value_words(acc))
        # Said once: as the value, or after the bare number, not both.
        if words is not None and value_words(acc) != acc.description and acc.description:
            problems.append("described as well: %r" % acc.description)
        if value is not None and acc.queryValue().currentValue != value:
            problems.append("value %g" % acc.queryValue().currentValue)
        if role == LABEL and text_of(acc) != name:
            problems.append("text %r" % text_of(acc))
        if not showing(acc):
            problems.append("not showing")
        check("%s %r is on the tree" % (acc.getRoleName(), name), not problems, ", ".join(problems))
    # The program runs in the Czech locale: whole km/h still read "0 km/h"
    # (above), and no caption, the axis numbers included, has a decimal comma.
    comma = [describe(acc) for acc in window if acc is not None and acc.getRole() == LABEL
             and re.search(r"\d,\d", text_of(acc))]
    check("no caption writes a decimal comma", not comma, "; ".join(comma))
    unnamed = [describe(acc) for acc in window if acc is not None and not acc.name]
    check("every control has a name", not unnamed, "; ".join(unnamed))
    hidden = child(window, LABEL, "?? km/h")
    check("the velocity label is hidden before a run", not showing(hidden), describe(hidden))
    # The keyboard's way is unchanged: Tab never stops on the two pictures.
    for name in ("Přehrát komentář", "Zavřít"):
        acc = child(window, BUTTON, name)
        check("%s is pressable but no tab stop" % name,
              pyatspi.STATE_FOCUSABLE not in states(acc) and "Press" in
              [acc.queryAction().getName(i) for i in range(acc.queryAction().nActions)], describe(acc))


def check_sliders(window):
    # (slider, value set through the bus, value it takes, its words, the label that shows it)
    cases = [
        ("Rychlost v0", 20, 20, "20 km/h", "20 km/h"),
        ("Zrychlení a", -10, -10, "-10 km/h²", "-10 km/h²"),
        ("Rychlost animace", 2, 2, "rychlá", None),
        ("Rychlost animace", 1000, 2, "rychlá", None),  # out of range: to the end
        ("Rychlost animace", 0.4, 0, "pomalá", None),   # to the nearest position
        ("Rychlost animace", 1, 1, "střední", None),
    ]
    for name, wanted, taken, words, label in cases:
        slider = child(window, SLIDER, name)
        slider.queryValue().currentValue = wanted
        moved = wait_until(lambda: slider.queryValue().currentValue == taken and value_words(slider) == words)
        shown = True
        if label is not None:
            shown = wait_until(lambda: any(acc.getRole() == LABEL and acc.name == label and text_of(acc) == label
                                           for acc in window if acc is not None))
        check("%s set to %s reads %r%s" % (name, wanted, words, " and the window shows " + label if label else ""),
              moved and shown, describe(slider))


VELOCITY = re.compile(r"^-?\d+ km/h$")


def check_run(window):
    inserted = []  # (text, source is the velocity label)

    def on_insert(event):
        inserted.append((event.any_data, event.source))

    pyatspi.Registry.registerEventListener(on_insert, "object:text-changed:insert")
    try:
        start = child(window, BUTTON, "Start")
        pauza = child(window, BUTTON, "Pauza")
        velocity = child(window, LABEL, "?? km/h")
        press(start)
        check("Start's press starts a run: Pauza enabled, the velocity shown",
              wait_until(lambda: enabled(pauza) and not enabled(start) and showing(velocity)
                         and VELOCITY.match(text_of(velocity)) is not None), describe(velocity))
        slider = child(window, SLIDER, "Rychlost v0")
        slider.queryValue().currentValue = -5
        pump(0.3)
        check("a disabled slider cannot be moved through the bus either",
              slider.queryValue().currentValue == 20, describe(slider))

        # v0 = 20 km/h, a = -10 km/h²: the velocity falls while the run goes.
        readings = set()

        def read():
            readings.add(text_of(velocity))
            return len(readings) >= 4

        wait_until(read)
        seen = sorted(int(t.split()[0]) for t in readings if VELOCITY.match(t))
        check("the velocity is read during the run and falls", len(seen) >= 3 and seen[-1] <= 20, str(seen))

        before_pause = len([1 for _, source in inserted if source == velocity])
        press(pauza)
        check("Pauza's press pauses", wait_until(lambda: pauza.name == "Pokračovat"), describe(pauza))
        pump(0.5)
        told = [text for text, source in inserted if source == velocity]
        # At most one a second: the run's first at least, then the pause's.
        check("the velocity's changes reach the bus, each once (whole km/h only)",
              len(told) >= 2 and all(VELOCITY.match(t) for t in told)
              and all(a != b for a, b in zip(told[:-2], told[1:-1])), str(told))
        # A running velocity is told at most once a second, so the shown one
        # may not have been told yet: the pause tells it at once.
        check("at the pause the velocity shown is told", len(told) > before_pause and told[-1]
              == text_of(velocity), "%s, shown %r" % (told[-3:], text_of(velocity)))
    finally:
        pyatspi.Registry.deregisterEventListener(on_insert, "object:text-changed:insert")
    return velocity


def check_run_end(window, velocity):
    """A quick run to its end: the velocity is told again there."""
    told = []

    def on_insert(event):
        if event.source == velocity:
            told.append(event.any_data)

    start = child(window, BUTTON, "Start")
    press(child(window, BUTTON, "Znovu"))
    check("Znovu's press ends the run", wait_until(lambda: enabled(start) and not showing(velocity)),
          describe(start))
    for name, value in (("Rychlost v0", 20), ("Zrychlení a", 20), ("Rychlost animace", 2)):
        child(window, SLIDER, name).queryValue().currentValue = value
    pyatspi.Registry.registerEventListener(on_insert, "object:text-changed:insert")
    try:
        press(start)
        ended = wait_until(lambda: len(told) > 0 and enabled(start))
        pump(0.3)
        check("at the end of a run the velocity is shown and told",
              ended and showing(velocity) and told[-1] == text_of(velocity),
              "%s, shown %r" % (told[-3:], text_of(velocity)))
    finally:
        pyatspi.Registry.deregisterEventListener(on_insert, "object:text-changed:insert")


def check_speaker(window):
    speaker = child(window, BUTTON, "Přehrát komentář")
    before = len(sink_inputs())
    press(speaker)
    check("the speaker's press plays the commentary", wait_until(lambda: len(sink_inputs()) > before),
          "sink inputs: %s" % sink_inputs())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--dump", action="store_true")
    args = parser.parse_args()

    app = None

    def found():
        nonlocal app
        app = find_application(args.pid)
        window = main_window(app) if app else None
        return window is not None and window.childCount >= len(EXPECTED_AT_START)

    if not check("the program is on the accessibility bus", wait_until(found, 30)):
        return 1
    window = main_window(app)
    if args.dump:
        dump(app)
    check_window(app, window)
    check_tree(window)
    check_sliders(window)
    velocity = check_run(window)
    check_run_end(window, velocity)
    check_speaker(window)
    press(child(window, BUTTON, "Zavřít"))
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
