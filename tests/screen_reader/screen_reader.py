#!/usr/bin/env python3
"""Plektaro as a screen reader sees it: the real program on the test display, read and driven
through AT-SPI with pyatspi, the library Linux screen readers are built on.

  screen_reader.py PROGRAM CONTROLS [SUPPRESSIONS]

PROGRAM is the program to start; CONTROLS prints every screen's own control list (see
screen_controls.cpp); SUPPRESSIONS, for a sanitizer build, the leak allowances of the engine. Run it under `dbus-run-session`: it starts the accessibility bus on that
private session itself, so it touches no bus of the machine's.

Exit status 0 passes, 77 skips (no display or no AT-SPI when run by hand; under the test
command, which exports PLEKTARO_REQUIRE_SERVICES=1, that fails instead), anything else fails.
"""

import collections
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
PANEL_NAMES = ("Sponsor page, left", "Sponsor page, right")
SCREENS = {"Startup": "Main menu", "Form1": "Chord chart", "Form2": "Tuner",
           "sclaes": "Scale viewer"}
C_MAJOR = ("C Major: low E not played, A fret 3 (C3), D fret 2 (E3), G open (G3), "
           "B fret 1 (C4), high E open (E4)")
TUNER_STRINGS = ["String 1, E2", "String 2, A2", "String 3, D3", "String 4, G3",
                 "String 5, B3", "String 6, E4"]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def skip_without_service(message):
    if os.environ.get("PLEKTARO_REQUIRE_SERVICES") == "1":
        raise Failure(f"the test command provides this, yet {message}")
    print(f"skipped: {message}")
    sys.exit(SKIP)


# The accessibility library hands over the program's events from the default GLib main
# context; pause() runs it while it waits (set up once pyatspi is imported).
main_context = None


def pause(seconds):
    deadline = time.monotonic() + seconds
    while True:
        while main_context is not None and main_context.pending():
            main_context.iteration(False)
        if time.monotonic() >= deadline:
            return
        time.sleep(0.02)


def wait_until(what, probe, timeout=30.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        pause(0.2)
    raise Failure(f"{what}: not after {timeout:.0f} s")


class Reader:
    """The program's accessibility tree, as pyatspi gives it, and the events it sends."""

    EVENTS = ("object:property-change:accessible-name",
              "object:property-change:accessible-description", "focus:")

    def __init__(self, pyatspi, pid):
        self.at = pyatspi
        self.pid = pid
        self.heard = []
        for event in self.EVENTS:
            pyatspi.Registry.registerEventListener(self.hear, event)

    def hear(self, event):
        try:
            if event.source.get_process_id() == self.pid:
                self.heard.append((event.type, event.source.name))
        except Exception:  # a source that has just gone
            pass

    def app(self):
        for app in self.at.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == self.pid:
                    # Read every state and name afresh: this reader runs no event loop, so
                    # what the library caches from the program's events would go stale.
                    app.setCacheMask(self.at.cache.NONE)
                    return app
            except Exception:  # an application that has just gone
                continue
        return None

    def showing(self, node):
        try:
            return node.getState().contains(self.at.STATE_SHOWING)
        except Exception:
            return False

    def focused(self, node):
        try:
            return node.getState().contains(self.at.STATE_FOCUSED)
        except Exception:
            return False

    def window(self, screen):
        """The showing top-level window whose description names `screen`."""
        app = self.app()
        if app is None:
            return None
        for frame in app:
            if frame is not None and frame.description == screen and self.showing(frame):
                return frame
        return None

    def walk(self, node, into_pages=False, path=()):
        """Every node under `node` with the names of its ancestors; web pages' insides only
        with `into_pages` (they are the engine's, and large)."""
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is None:
                continue
            yield child, path
            if into_pages or child.getRoleName() != "document web":
                yield from self.walk(child, into_pages, path + (child.name,))

    def find(self, root, name, role=None):
        for node, _ in self.walk(root):
            if node.name == name and (role is None or node.getRoleName() == role) and \
                    self.showing(node):
                return node
        return None

    def extents(self, node):
        e = node.queryComponent().getExtents(self.at.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height

    def actions(self, node):
        try:
            action = node.queryAction()
        except NotImplementedError:
            return []
        return [action.getName(i) for i in range(action.nActions)]

    def press(self, node):
        names = self.actions(node)
        check("Press" in names, f"{node.name!r} has no press action, only {names}")
        node.queryAction().doAction(names.index("Press"))

    def labelled_by(self, node):
        names = []
        for relation in node.getRelationSet():
            if relation.getRelationType() == self.at.RELATION_LABELLED_BY:
                names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
        return names


def inside(outer, inner):
    ox, oy, ow, oh = outer
    x, y, w, h = inner
    return w > 0 and h > 0 and x >= ox and y >= oy and x + w <= ox + ow and y + h <= oy + oh


def expect_named_and_placed(reader, window, screen, controls):
    """The window's tree against the screen's own control list: every control is found by its
    name, as often as the list names it, and every toolkit control on view has a name and lies
    within its window."""
    frame = reader.extents(window)
    found = collections.Counter()
    for node, path in reader.walk(window):
        role = node.getRoleName()
        if any(p in PANEL_NAMES for p in path) or role in ("filler", "menu bar", "menu",
                                                           "menu item", "text", "list",
                                                           "list item", "window"):
            found[node.name] += 1
            continue
        found[node.name] += 1
        if reader.showing(node):
            check(node.name.strip() != "", f"{screen}: a {role} on view has no name")
            check(inside(frame, reader.extents(node)),
                  f"{screen}: {node.name!r} lies outside its window: {reader.extents(node)}")
    wanted = collections.Counter()
    for control, name in controls:
        check(name.strip() != "", f"{screen}: control {control} has no accessible name")
        wanted[name] += 1
    for name, count in wanted.items():
        check(found[name] >= count,
              f"{screen}: {name!r} is in the tree {found[name]} times, the screen has {count}")


def key(*keys):
    for k in keys:
        subprocess.run(["xdotool", "key", "--clearmodifiers", k], check=True, timeout=20)
        pause(0.25)


def focus_path(reader, window):
    """The focused node's name and the sponsor panel it lies in (None outside them); None when
    nothing in the window has the focus."""
    # Each page keeps its own document focused inside the engine, so only the program's own
    # nodes tell where the focus is.
    focused = [(node.name, [p for p in path + (node.name,) if p in PANEL_NAMES])
               for node, path in reader.walk(window)
               if node.getRoleName() != "document web" and reader.focused(node)]
    for name, panels in focused:
        if panels:
            return name, panels[0]
    return (focused[0][0], None) if focused else None


def expect_tab_leaves_panels(reader, window, screen, others=True):
    """Tab and Shift+Tab, each through the window's controls a few times over: every press that
    finds the focus in a sponsor panel takes it out of that panel, to a control outside the
    panels where the screen has one (`others`), else to the other panel."""
    for direction in ("Tab", "shift+Tab"):
        run, longest, outside, last, seen = 0, 0, set(), None, []
        for _ in range(16):  # the chord chart's eleven stops and more
            key(direction)
            where = focus_path(reader, window)
            seen.append(where)
            panel = where[1] if where else None
            if panel is not None:
                run = run + 1 if panel == last else 1
                longest = max(longest, run)
            else:
                run = 0
                if where is not None:
                    outside.add(where[0])
            last = panel
        check(longest < 2, f"{screen}: {direction} stayed {longest} presses in a sponsor panel")
        check(bool(outside) == others,
              f"{screen}: {direction} reached {sorted(outside)} outside the panels")
        print(f"{screen} {direction}: longest stay in a panel {longest}, outside {sorted(outside)}")


def menu_item(reader, window, name):
    for node, _ in reader.walk(window):
        if node.getRoleName() == "menu item" and node.name == name:
            return node
    raise Failure(f"no menu item {name!r}")


def choose(reader, item):
    names = reader.actions(item)
    check(names, f"menu item {item.name!r} has no action")
    item.queryAction().doAction(0)


def run(program, controls_tool, suppressions=None):
    if not os.environ.get("DISPLAY"):
        skip_without_service("no display (DISPLAY is not set)")
    for tool in (BUS_LAUNCHER, "xdotool"):
        if not shutil.which(tool) and not os.path.exists(tool):
            skip_without_service(f"{tool} is missing (at-spi2-core, xdotool)")
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        skip_without_service("no private session bus: run under dbus-run-session")

    listing = subprocess.run([controls_tool], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             text=True, check=True,
                             timeout=120).stdout
    controls = collections.defaultdict(list)
    for line in listing.splitlines():
        screen, control, name = line.split("\t")
        controls[SCREENS[screen]].append((control, name))
    check(set(controls) == set(SCREENS.values()), f"control lists for {sorted(controls)}")

    launcher = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    folder = tempfile.mkdtemp(prefix="plektaro-reader-")
    program_run = None
    try:
        try:
            import pyatspi
            from gi.repository import GLib
        except ImportError:
            skip_without_service("pyatspi is missing (python3-pyatspi)")
        global main_context
        main_context = GLib.MainContext.default()
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                   QT_QUICK_BACKEND="software",
                   QT_LOGGING_RULES="qt.webenginecontext.info=false",
                   QTWEBENGINE_CHROMIUM_FLAGS="--log-level=3")
        if suppressions:
            # As tests/install: the engine's own libraries leak at exit and delete through a
            # smaller base.
            env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":new_delete_type_mismatch=0"
            env["LSAN_OPTIONS"] = f"suppressions={suppressions}"
        errors = open(os.path.join(folder, "stderr.txt"), "wb")
        program_run = subprocess.Popen([program], cwd=folder, env=env,
                                       stdout=subprocess.DEVNULL, stderr=errors)
        reader = Reader(pyatspi, program_run.pid)

        def screen_window(screen):
            check(program_run.poll() is None, f"the program ended ({program_run.returncode})")
            return reader.window(screen)

        # The main screen: four items by name, each a button with its action and extents.
        main = wait_until("the main screen in the tree", lambda: screen_window("Main menu"))
        check(main.name == "Plektaro v1.0", f"the main window is named {main.name!r}")
        frame = reader.extents(main)
        items = {}
        for name in ("Guitar Chords", "Scales", "Tuner", "Quit"):
            node = wait_until(f"{name!r} on the main screen", lambda n=name: reader.find(main, n))
            check(node.getRoleName() == "push button", f"{name!r} is a {node.getRoleName()}")
            check("Press" in reader.actions(node), f"{name!r} cannot be pressed")
            check(inside(frame, reader.extents(node)), f"{name!r} lies at {reader.extents(node)}")
            items[name] = node
        wait_until("the sponsor pages", lambda: all(reader.find(main, p) for p in PANEL_NAMES))
        expect_named_and_placed(reader, main, "Main menu", controls["Main menu"])

        # Guitar Chords, pressed as a screen reader presses it, opens the chord chart.
        reader.press(items["Guitar Chords"])
        chart = wait_until("the chord chart", lambda: screen_window("Chord chart"))
        check(chart.name == "Plektaro v1.0", f"the chord chart is named {chart.name!r}")
        check(reader.window("Main menu") is None, "the main screen stays on view")
        expect_named_and_placed(reader, chart, "Chord chart", controls["Chord chart"])
        diagram = reader.find(chart, "Chord Chart")
        check(diagram is not None, "no diagram named by its caption")
        check(diagram.description == "No chord on view", f"diagram: {diagram.description!r}")
        pickers = {}
        for node, _ in reader.walk(chart):
            if node.getRoleName() == "combo box":
                pickers[tuple(reader.labelled_by(node))] = node
        check(set(pickers) == {("Chords G - Power Chords",), ("Chords C-F",)},
              f"the pickers are labelled {sorted(pickers)}")
        for string in ("low E", "A", "D", "G", "B", "high E"):
            check(reader.find(chart, f"Play {string} open", "check box"),
                  f"no box named for the {string} string")

        # C Major with the keyboard: Tab to the C-F picker, open its list, take the first.
        picker = pickers[("Chords C-F",)]

        def tab_to_picker():
            key("Tab")
            return reader.focused(picker) or any(reader.focused(n) for n, _ in reader.walk(picker))
        wait_until("Tab reaching the C-F picker", tab_to_picker, timeout=60)
        wait_until("the picker's focus event", lambda: any(
            e == ("focus:", picker.name) for e in reader.heard))
        del reader.heard[:]
        key("alt+Down", "Return")
        wait_until("the diagram's words for C Major",
                   lambda: reader.find(chart, "Chord Chart").description == C_MAJOR)
        # A screen reader hears of the change without asking: the diagram's new words and the
        # finger put on the A string.
        wait_until("the diagram's change events", lambda: {
            ("object:property-change:accessible-description", "Chord Chart"),
            ("object:property-change:accessible-name", "Finger on A, fret 3"),
        } <= set(reader.heard))
        tablature = reader.find(chart, "Tablature")
        check(tablature.description.splitlines() == [
            "high E: open", "B: fret 1", "G: open", "D: fret 2", "A: fret 3",
            "low E: not played"], f"tablature: {tablature.description!r}")
        expect_tab_leaves_panels(reader, chart, "Chord chart")

        choose(reader, menu_item(reader, chart, "Back to Main"))
        main = wait_until("the main screen again", lambda: screen_window("Main menu"))

        # The tuner: its six strings by name, buttons with their action.
        reader.press(reader.find(main, "Tuner"))
        tuner = wait_until("the tuner", lambda: screen_window("Tuner"))
        expect_named_and_placed(reader, tuner, "Tuner", controls["Tuner"])
        frame = reader.extents(tuner)
        for name in TUNER_STRINGS:
            node = reader.find(tuner, name)
            check(node is not None, f"no string {name!r} on view")
            check(node.getRoleName() == "push button", f"{name!r} is a {node.getRoleName()}")
            check("Press" in reader.actions(node), f"{name!r} cannot be pressed")
            check(inside(frame, reader.extents(node)), f"{name!r} lies at {reader.extents(node)}")
        shown = [n.name for n, _ in reader.walk(tuner) if n.name.startswith("String ") and
                 reader.showing(n)]
        check(shown == TUNER_STRINGS, f"the tuner shows the strings {shown}")
        reader.press(reader.find(tuner, TUNER_STRINGS[0]))
        # The tuner's strings answer the keys 1 to 6 wherever the focus is; only the panels
        # take it.
        expect_tab_leaves_panels(reader, tuner, "Tuner", others=False)
        choose(reader, menu_item(reader, tuner, "Scales"))

        viewer = wait_until("the scale viewer", lambda: screen_window("Scale viewer"))
        expect_named_and_placed(reader, viewer, "Scale viewer", controls["Scale viewer"])
        picture = reader.find(viewer, "Scale picture")
        check(picture is not None and picture.description == "No scale on view",
              "the scale picture does not say that no scale is on view")
        expect_tab_leaves_panels(reader, viewer, "Scale viewer")
        choose(reader, menu_item(reader, viewer, "Back To Main"))

        main = wait_until("the main screen at last", lambda: screen_window("Main menu"))
        reader.press(reader.find(main, "Quit"))
        try:
            status = program_run.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("Quit, pressed through its action, did not end the program")
        errors.close()
        with open(os.path.join(folder, "stderr.txt"), encoding="utf-8", errors="replace") as f:
            said = f.read()
        check(status == 0, f"the program ended with status {status}; it said:\n{said[-4000:]}")
        print("a screen reader found, read and pressed what it should on every screen")
    finally:
        if program_run is not None and program_run.poll() is None:
            program_run.kill()
            program_run.wait()
        launcher.terminate()
        launcher.wait()
        shutil.rmtree(folder, ignore_errors=True)


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__)
        return 2
    try:
        run(*argv[1:])
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
