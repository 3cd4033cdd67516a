#!/usr/bin/env python3
"""Drives Plektaro under X: the tests of the program as installed by `cmake --install`, one
check per command, and the README's screenshots:

  program_driver.py install BUILD PREFIX      install BUILD into a fresh PREFIX
  program_driver.py layout PREFIX SOURCE      every file where the program and the desktop look
  program_driver.py prefixes BUILD SCRATCH    relative, staged (DESTDIR) and odd prefixes
  program_driver.py metadata PREFIX           desktop-file-validate and appstreamcli validate
  program_driver.py program PREFIX GRAB [SUPPRESSIONS]
                                              the installed program started as a menu starts it
  program_driver.py as-root-with-sandbox PREFIX GRAB [SUPPRESSIONS]
                                              the same by root, the engine's sandbox left on
                                              (plainly, and with --no-sandbox as an argument)
  program_driver.py screenshots PROGRAM FOLDER GRAB OUTDIR
                                              PROGRAM started in FOLDER, each screen to OUTDIR

Exit status 0 passes, 77 skips (a tool or the display is missing, when run by hand; under the
test command, which exports PLEKTARO_REQUIRE_SERVICES=1, that fails instead), anything else fails.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

APP_ID = "org.plektaro.Plektaro"
SKIP = 77


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def skip(message):
    print(f"skipped: {message}")
    sys.exit(SKIP)


def skip_without_service(message):
    """A tool or the display the test command provides is missing: a skip when run by hand, a
    failure under the test command."""
    if os.environ.get("PLEKTARO_REQUIRE_SERVICES") == "1":
        raise Failure(f"the test command provides this, yet {message}")
    skip(message)


# --- the desktop entry ------------------------------------------------------------------------

def unescape_string(value):
    """A desktop entry string value: \\s \\n \\t \\r \\\\ stand for their characters."""
    out, i = [], 0
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value):
            out.append({"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}.get(
                value[i + 1], "\\" + value[i + 1]))
            i += 2
        else:
            out.append(value[i])
            i += 1
    return "".join(out)


def split_exec(value):
    """The arguments of an Exec= command line (after the string unescaping): double-quoted
    arguments take a backslash before ", `, $ and \\; %% is a literal %."""
    args, current, quoted, started, i = [], [], False, False, 0
    while i < len(value):
        c = value[i]
        if c == "%" and value[i + 1:i + 2] == "%":  # in quotes too, as desktops read it
            current.append("%")
            started = True
            i += 1
        elif quoted:
            if c == "\\" and i + 1 < len(value) and value[i + 1] in '"`$\\':
                current.append(value[i + 1])
                i += 1
            elif c == '"':
                quoted = False
            else:
                current.append(c)
        elif c == '"':
            quoted = started = True
        elif c == " ":
            if started:
                args.append("".join(current))
            current, started = [], False
        else:
            current.append(c)
            started = True
        i += 1
    check(not quoted, f"Exec= has an unclosed quote: {value}")
    if started:
        args.append("".join(current))
    return args


def desktop_entry(prefix):
    path = os.path.join(prefix, "share", "applications", APP_ID + ".desktop")
    check(os.path.isfile(path), f"no desktop entry at {path}")
    entry, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                entry[key] = value
    return path, entry


# --- pictures ---------------------------------------------------------------------------------

def read_ppm(path):
    """Width, height and RGB rows of a binary PPM (what screen_grab writes for .ppm)."""
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    check(fields[0] == b"P6" and fields[3] == b"255", f"{path} is not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:]
    return width, height, [pixels[y * width * 3:(y + 1) * width * 3] for y in range(height)]


def read_bmp24(path):
    """Width, height and top-down RGB rows of an uncompressed 24-bit BMP."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:2] == b"BM", f"{path} is not a BMP")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    check(bits == 24 and compression == 0, f"{path} is not an uncompressed 24-bit BMP")
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(abs(height)):
        start = offset + y * stride
        bgr = data[start:start + width * 3]
        rgb = bytearray(len(bgr))
        rgb[0::3], rgb[1::3], rgb[2::3] = bgr[2::3], bgr[1::3], bgr[0::3]
        rows.append(bytes(rgb))
    if height > 0:
        rows.reverse()
    return width, abs(height), rows


def find_picture(screen_rows, picture_rows):
    """Where the picture appears pixel for pixel in the screen, or None."""
    # Anchor on the picture's busiest row, so that a plain row cannot match everywhere.
    anchor = max(range(len(picture_rows)), key=lambda y: len(set(
        picture_rows[y][x:x + 3] for x in range(0, len(picture_rows[y]), 3))))
    needle = picture_rows[anchor]
    for sy in range(anchor, len(screen_rows) - len(picture_rows) + anchor + 1):
        row, start = screen_rows[sy], 0
        while (sx := row.find(needle, start)) >= 0:
            start = sx + 1
            if sx % 3:
                continue
            top = sy - anchor
            if all(screen_rows[top + y][sx:sx + len(needle)] == picture_rows[y]
                   for y in range(len(picture_rows))):
                return sx // 3, top
    return None


def count_colour(rows, rgb, x_from, x_to):
    colour = bytes(rgb)
    return sum(1 for row in rows for x in range(x_from, min(x_to, len(row) // 3))
               if row[3 * x:3 * x + 3] == colour)


# --- commands ---------------------------------------------------------------------------------

def install(build, prefix, destdir=None):
    shutil.rmtree(destdir or prefix, ignore_errors=True)
    env = dict(os.environ)
    if destdir:
        env["DESTDIR"] = destdir
    result = subprocess.run(["cmake", "--install", build, "--prefix", prefix], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    print(result.stdout)
    check(result.returncode == 0, f"cmake --install failed with status {result.returncode}")


def expect_files(prefix, source):
    """The files every install holds, each where its reader looks for it."""
    def at(*parts):
        return os.path.join(prefix, *parts)

    program = at("bin", "plektaro")
    check(os.path.isfile(program) and os.access(program, os.X_OK), f"no program at {program}")
    # The program finds its engine and pages from its own folder
    # (interfaces/page_address.h).
    beside = os.path.normpath(os.path.join(os.path.dirname(program), ".."))
    engine = os.path.join(beside, "lib", "plektaro", "plektaro-webengine.so")
    check(os.path.isfile(engine), f"no web engine plugin at {engine}")
    for page in ("index.htm", "test002.htm"):
        installed = os.path.join(beside, "share", "plektaro", page)
        check(os.path.isfile(installed), f"no sponsor page at {installed}")
        with open(installed, "rb") as a, open(os.path.join(source, "assets", "pages", page),
                                              "rb") as b:
            check(a.read() == b.read(), f"{installed} differs from its source")

    content = at("share", "plektaro", "content")
    names = sorted(os.listdir(content)) if os.path.isdir(content) else []
    pictures = [n for n in names if n.endswith(".bmp")]
    sounds = [n for n in names if n.endswith(".wav")]
    others = [n for n in names if n not in pictures and n not in sounds]
    check(len(pictures) == 144 and len(sounds) == 9 and others == ["left-handed"],
          f"{content} holds {len(pictures)} pictures, {len(sounds)} sounds and {others} besides; "
          f"expected 144, 9 and the folder left-handed")
    left_handed = os.path.join(content, "left-handed")
    mirrored = sorted(os.listdir(left_handed)) if os.path.isdir(left_handed) else []
    check(mirrored == pictures,
          f"{left_handed} holds {len(mirrored)} files; expected the 144 pictures' names")
    for name in ("DorianE.bmp", "A.wav"):
        check(name in names, f"{content} has no {name}")
    for path in [os.path.join(content, n) for n in pictures] + \
            [os.path.join(left_handed, n) for n in mirrored]:
        with open(path, "rb") as f:
            check(f.read(2) == b"BM", f"{path} is not a BMP")
    for name in sounds:
        with open(os.path.join(content, name), "rb") as f:
            head = f.read(12)
            check(head[:4] == b"RIFF" and head[8:] == b"WAVE", f"{name} is not a WAV")

    icon = at("share", "icons", "hicolor", "32x32", "apps", APP_ID + ".png")
    with open(icon, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", head[16:24]) == (32, 32),
          f"{icon} is not a 32 x 32 PNG")
    check(os.path.isfile(at("share", "metainfo", APP_ID + ".metainfo.xml")), "no metainfo")
    return content


def expect_entry(prefix, installed_prefix):
    """The desktop entry of an install into `prefix` that runs from `installed_prefix`."""
    prefix, installed_prefix = os.path.abspath(prefix), os.path.abspath(installed_prefix)
    path, entry = desktop_entry(prefix)
    argv = split_exec(unescape_string(entry.get("Exec", "")))
    check(argv == [os.path.join(installed_prefix, "bin", "plektaro")],
          f"{path}: Exec= runs {argv}, not the installed program")
    folder = unescape_string(entry.get("Path", ""))
    check(folder == os.path.join(installed_prefix, "share", "plektaro", "content"),
          f"{path}: Path= is {folder!r}, not the installed content folder")
    check(entry.get("Icon") == APP_ID, f"{path}: Icon= is not {APP_ID}")
    return argv, folder


def layout(prefix, source):
    expect_files(prefix, source)
    expect_entry(prefix, prefix)
    # Nothing else: no test or benchmark program, no build-tree file.
    allowed = ("bin/plektaro", "lib/plektaro/plektaro-webengine.so",
               "share/plektaro/index.htm", "share/plektaro/test002.htm",
               "share/plektaro/content/", f"share/applications/{APP_ID}.desktop",
               f"share/icons/hicolor/32x32/apps/{APP_ID}.png",
               f"share/metainfo/{APP_ID}.metainfo.xml", "share/man/man1/plektaro.1.gz",
               "share/doc/plektaro/copyright", "share/doc/plektaro/changelog.Debian.gz")
    for folder, _, files in os.walk(prefix):
        for name in files:
            relative = os.path.relpath(os.path.join(folder, name), prefix)
            check(any(relative == a or (a.endswith("/") and relative.startswith(a))
                      for a in allowed), f"unexpected installed file {relative}")


# Other ways to install: a prefix relative to the folder cmake runs in, a packager's staging
# folder (DESTDIR) for /usr, and a prefix with characters a desktop entry must escape (not a
# backslash: cmake --install itself cannot install there).
OTHER_PREFIXES = [
    # prefix,                        staged
    ("relative root",                False),
    ("/usr",                         True),
    ('/opt/odd "name" `$HOME` 50%',  True),
]


def prefixes(build, scratch):
    for prefix, staged in OTHER_PREFIXES:
        folder = os.path.join(scratch, "case")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        os.chdir(folder)
        print(f"== prefix {prefix!r}" + (" staged" if staged else ""))
        stage = os.path.join(folder, "stage") if staged else None
        install(os.path.abspath(build), prefix, destdir=stage)
        installed = os.path.abspath(prefix)
        root = stage + installed if staged else installed
        expect_entry(root, installed)
        for path in ("bin/plektaro", "lib/plektaro/plektaro-webengine.so",
                     "share/plektaro/index.htm", "share/plektaro/content/DorianE.bmp"):
            check(os.path.isfile(os.path.join(root, path)), f"{prefix!r}: no {path}")
        if shutil.which("desktop-file-validate"):
            entry, _ = desktop_entry(root)
            result = subprocess.run(["desktop-file-validate", entry], stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, text=True)
            check(result.returncode == 0 and not result.stdout.strip(),
                  f"{prefix!r}: desktop-file-validate says:\n{result.stdout}")
        os.chdir(scratch)
        shutil.rmtree(folder)


def metadata(prefix):
    for tool in ("desktop-file-validate", "appstreamcli"):
        if shutil.which(tool) is None:
            skip_without_service(f"{tool} is not installed (scripts/test.sh installs it)")
    entry, _ = desktop_entry(prefix)
    info = os.path.join(prefix, "share", "metainfo", APP_ID + ".metainfo.xml")
    for command in (["desktop-file-validate", entry],
                    ["appstreamcli", "validate", "--no-net", "--pedantic", info]):
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True)
        print(" ".join(command) + "\n" + result.stdout)
        check(result.returncode == 0, f"{command[0]} rejects the file")
        # desktop-file-validate says only what is wrong; anything it says is a fault.
        if command[0] == "desktop-file-validate":
            check(result.stdout.strip() == "", "desktop-file-validate has remarks")


class Program:
    """The installed program under the test display, driven with xdotool."""

    PAGE_BUTTON = (0x00, 0xD0, 0x00)  # both sponsor pages' main button (assets/pages)

    def __init__(self, argv, folder, grab, suppressions, scratch, sandbox_off_as_root=True):
        self.grab_tool, self.scratch = grab, scratch
        env = dict(os.environ, QT_QPA_PLATFORM="xcb")
        env.pop("QTWEBENGINE_DISABLE_SANDBOX", None)
        if os.geteuid() == 0 and sandbox_off_as_root:
            # The web engine refuses to run as root inside its sandbox (as scripts/run.sh).
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        self.tool_env = dict(os.environ)
        if suppressions:
            # A sanitizer build: the engine's own libraries leak at exit and delete through a
            # smaller base, as in tests/ui/sponsor; the helper tools' leaks are not ours to judge.
            env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":new_delete_type_mismatch=0"
            env["LSAN_OPTIONS"] = f"suppressions={suppressions}"
            self.tool_env["ASAN_OPTIONS"] = "detect_leaks=0"
        self.stderr_path = os.path.join(scratch, "stderr.txt")
        self.stderr = open(self.stderr_path, "wb")
        self.process = subprocess.Popen(argv, cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                        stderr=self.stderr)

    def errors(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], stdout=subprocess.PIPE, text=True,
                                timeout=20)
        return result.stdout.split()

    def window(self, what, leaving=None, timeout=30.0):
        """The one visible top-level window of the program (the screen on view), once it is
        another than `leaving`."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            check(self.process.poll() is None,
                  f"the program ended ({self.process.returncode}) while waiting for {what}:\n"
                  + self.errors())
            found = self.xdotool("search", "--onlyvisible", "--pid", str(self.process.pid))
            if len(found) == 1 and found[0] != leaving:
                return found[0]
            time.sleep(0.2)
        raise Failure(f"no window for {what} after {timeout:.0f} s")

    def geometry(self, window):
        values = dict(line.split("=", 1) for line in
                      self.xdotool("getwindowgeometry", "--shell", window) if "=" in line)
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def grab(self, window, keep=None):
        """The window's pixels; with `keep`, also written to that file."""
        path = os.path.join(self.scratch, "screen.ppm")
        for out in (path, keep) if keep else (path,):
            subprocess.run([self.grab_tool, window, out], check=True, env=self.tool_env,
                           timeout=30)
        return read_ppm(path)

    def click(self, window, x, y):
        self.xdotool("mousemove", "--window", window, str(x), str(y))
        time.sleep(0.2)  # the pointer's move reaches the label first, as a user's would
        self.xdotool("click", "1")
        time.sleep(0.3)

    def keys(self, *keys):
        for key in keys:
            self.xdotool("key", "--clearmodifiers", key)
            time.sleep(0.2)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.stderr.close()


def px(twips):
    return twips // 15


def centre(left, top, width, height, menu=0):
    """The centre of a control placed in twips, in pixels of its window (below its menu bar)."""
    return px(left + width // 2), menu + px(top + height // 2)


# The main screen is borderless: its client area is the whole window. Its labels, from
# ui/main_menu/main_menu.cpp.
CHORDS_LABEL = centre(4320, 2400, 2535, 495)
SCALES_LABEL = centre(4320, 3000, 2535, 495)
TUNER_LABEL = centre(4320, 3600, 2535, 495)
QUIT_LABEL = centre(4320, 4200, 2535, 495)
MAIN_PANELS_TOP = 4680  # ui/sponsor/sponsor_panels.h


def wait_for_pages(app, window, what, both):
    """Waits until the sponsor pages show their green button: on the main screen, where the two
    panels lie side by side (the left one ends at x 377, the right one starts at 392), in each
    panel; elsewhere, where the right panel lies partly under the left one, in either."""
    deadline, left, right = time.monotonic() + 60, 0, 0
    while time.monotonic() < deadline:
        width, _, rows = app.grab(window)
        left = count_colour(rows, Program.PAGE_BUTTON, 0, 385)
        right = count_colour(rows, Program.PAGE_BUTTON, 385, width)
        if (left and right) if both else (left or right):
            time.sleep(0.5)  # the rest of the page paints with its button
            return
        time.sleep(0.5)
    raise Failure(f"{what}: sponsor pages not shown after 60 s (button pixels: left {left}, "
                  f"right {right}):\n{app.errors()}")


# The chord chart's fretboard diagram (its frame, from ui/chord_chart/chord_chart.cpp) and the
# colour of its finger markers (core/fretboard.h).
DIAGRAM = (480, 120, 3855, 5895)
MARKER = (0xFF, 0x00, 0x00)


def markers_on_diagram(app, chart, menu):
    """The finger markers on view in the chord chart's diagram: the separate patches of marker
    colour inside its frame."""
    left, top, width, height = DIAGRAM
    x0, y0, x1, y1 = px(left), menu + px(top), px(left + width), menu + px(top + height)
    _, _, rows = app.grab(chart)
    red = {(x, y) for y in range(y0, min(y1, len(rows))) for x in range(x0, x1)
           if rows[y][3 * x:3 * x + 3] == bytes(MARKER)}
    patches = 0
    while red:
        patches += 1
        todo = [red.pop()]
        while todo:
            x, y = todo.pop()
            for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if n in red:
                    red.remove(n)
                    todo.append(n)
    return patches


def back_to_main(app, window, what):
    app.keys("alt+f", "b")  # File, Back to Main
    return app.window(f"the main screen, back from {what}", leaving=window)


def walk(app, folder, shots=None):
    """Every screen in turn, as a user would: the main screen with its pages, a chord, the
    Dorian scale in E (which must be the picture file of that name in `folder`), the tuner
    (whose nine sounds load from `folder`), then Quit. With `shots`, each screen's window is
    also written there as a PNG."""
    def shoot(window, name):
        if shots:
            app.grab(window, os.path.join(shots, name + ".png"))

    main = app.window("the main screen")
    wait_for_pages(app, main, "the main screen", both=True)
    shoot(main, "main-menu")

    app.click(main, *CHORDS_LABEL)
    chart = app.window("the chord chart", leaving=main)
    wait_for_pages(app, chart, "the chord chart", both=False)
    menu = app.geometry(chart)[1] - px(7815)  # the menu bar above the client area
    check(markers_on_diagram(app, chart, menu) == 0, "the chord chart starts with markers")
    app.click(chart, *centre(6240, 600, 2295, 315, menu))  # the first chord list's field
    # Its third chord; each of the list's first three G chords frets three strings.
    app.keys("alt+Down", "Down", "Down", "Return")
    deadline, markers = time.monotonic() + 10, 0
    while markers == 0 and time.monotonic() < deadline:
        time.sleep(0.2)
        markers = markers_on_diagram(app, chart, menu)
    check(markers == 3, f"the diagram shows {markers} finger markers after the choice, not 3")
    shoot(chart, "chord-chart")
    main = back_to_main(app, chart, "the chord chart")

    app.click(main, *SCALES_LABEL)
    viewer = app.window("the scale viewer", leaving=main)
    menu = app.geometry(viewer)[1] - px(5565)
    app.click(viewer, *centre(1800, 3240, 2295, 315, menu))  # the scale's field
    app.keys("ctrl+a")
    app.xdotool("type", "--delay", "50", "Dorian")
    app.click(viewer, *centre(4800, 3240, 1455, 315, menu))  # the tonic's field
    app.keys("ctrl+a")
    app.xdotool("type", "--delay", "50", "E")
    app.click(viewer, *centre(6360, 3240, 1815, 375, menu))  # Click to View
    _, _, picture = read_bmp24(os.path.join(folder, "DorianE.bmp"))
    found = None
    for _ in range(20):
        _, _, rows = app.grab(viewer)
        if (found := find_picture(rows, picture)) is not None:
            break
        time.sleep(0.5)
    check(found is not None, "the scale viewer does not show DorianE.bmp from its folder")
    wait_for_pages(app, viewer, "the scale viewer", both=False)
    shoot(viewer, "scale-viewer")
    main = back_to_main(app, viewer, "the scale viewer")

    app.click(main, *TUNER_LABEL)
    tuner = app.window("the tuner", leaving=main)
    wait_for_pages(app, tuner, "the tuner", both=False)
    time.sleep(2)  # a sound that cannot be decoded is reported once the player has tried
    shoot(tuner, "tuner")
    main = back_to_main(app, tuner, "the tuner")

    app.click(main, *QUIT_LABEL)
    try:
        return app.process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after Quit")


def drive(argv, folder, grab, suppressions, shots=None):
    """Starts the program in `folder`, walks every screen, and checks that it ended well and
    complained of no missing sound or engine."""
    if not os.environ.get("DISPLAY"):
        skip_without_service("no display (the test command runs the suite under Xvfb)")
    if shutil.which("xdotool") is None:
        skip_without_service("xdotool is not installed (scripts/test.sh installs it)")
    scratch = tempfile.mkdtemp(prefix="plektaro-drive-")
    app = Program(argv, folder, grab, suppressions, scratch)
    try:
        status = walk(app, folder, shots)
        errors = app.errors()
        print(errors)
        check(status == 0, f"the program ended with status {status}")
        for complaint in ("cannot play sound", "sponsor panels stay empty"):
            check(complaint not in errors, f"the program says '{complaint}'")
    finally:
        app.stop()
        shutil.rmtree(scratch, ignore_errors=True)


def program(prefix, grab, suppressions):
    """The installed program, started as its desktop entry says."""
    argv, folder = expect_entry(prefix, prefix)
    drive(argv, folder, grab, suppressions)


# How root starts the program with the engine's sandbox left on: plainly, and with --no-sandbox on
# the command line, which the engine never sees (it reads its flags from
# QTWEBENGINE_CHROMIUM_FLAGS, which the program sets).
ROOT_STARTS = [
    # extra arguments    what the program must name
    ([],                 "QTWEBENGINE_DISABLE_SANDBOX"),
    (["--no-sandbox"],   "command line"),
]


def as_root_with_sandbox(prefix, grab, suppressions):
    """Started by root as a menu starts it, without turning the engine's sandbox off: the
    engine would end the process, so the program leaves the panels empty, says why and how to
    run them, and goes on until Quit, which ends it with status 0."""
    if os.geteuid() != 0:
        skip("not running as root")
    if not os.environ.get("DISPLAY") or shutil.which("xdotool") is None:
        skip_without_service("no display or no xdotool (the test command provides both)")
    argv, folder = expect_entry(prefix, prefix)
    for extra, named in ROOT_STARTS:
        print(f"== started as root with {argv + extra}")
        scratch = tempfile.mkdtemp(prefix="plektaro-drive-")
        app = Program(argv + extra, folder, grab, suppressions, scratch,
                      sandbox_off_as_root=False)
        try:
            main = app.window("the main screen")
            deadline = time.monotonic() + 30
            while ("sponsor panels stay empty" not in app.errors()
                   and time.monotonic() < deadline):
                check(app.process.poll() is None,
                      f"the program ended ({app.process.returncode}):\n{app.errors()}")
                time.sleep(0.2)
            errors = app.errors()
            reason = [line for line in errors.splitlines() if "sponsor panels stay empty" in line]
            check(len(reason) == 1 and "QTWEBENGINE_DISABLE_SANDBOX" in reason[0]
                  and named in reason[0],
                  f"the program does not say in one line why its panels stay empty:\n{errors}")
            time.sleep(2)
            check(app.process.poll() is None, f"the program ended:\n{app.errors()}")
            width, _, rows = app.grab(main)
            panels = rows[px(MAIN_PANELS_TOP):]  # the title above them is green too
            check(count_colour(panels, Program.PAGE_BUTTON, 0, width) == 0,
                  "a sponsor page is shown although the engine could not start")
            app.click(main, *QUIT_LABEL)
            status = app.process.wait(timeout=30)
            check(status == 0, f"the program ended with status {status}")
        finally:
            app.stop()
            shutil.rmtree(scratch, ignore_errors=True)


def main(argv):
    command, args = argv[1], argv[2:]
    try:
        if command == "install":
            install(*args)
        elif command == "layout":
            layout(*args)
        elif command == "prefixes":
            prefixes(*args)
        elif command == "metadata":
            metadata(*args)
        elif command == "program":
            program(args[0], args[1], args[2] if len(args) > 2 else None)
        elif command == "as-root-with-sandbox":
            as_root_with_sandbox(args[0], args[1], args[2] if len(args) > 2 else None)
        elif command == "screenshots":
            program_file, folder, grab, shots = args
            drive([os.path.abspath(program_file)], folder, grab, None, shots)
        else:
            raise Failure(f"unknown command {command}")
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
