#!/usr/bin/env python3
"""Lists the files that a traced program created, opened for writing, renamed, linked or
removed, from the output of `strace -ff -y -e trace=%file,fchdir -o PREFIX`, leaving out the places
where a program may write without touching the disk (/tmp, /dev/shm, /dev/null, /proc, /sys,
/dev/pts, /dev/ptmx). A place under a folder named with --report (the temporary HOME) is listed
even when it lies in one of those places. Calls that the system refused are listed apart:
they wrote nothing.

--settings FILE names the one file the program may write, its settings: the writes that save it
as Qt does (the file itself, the lock FILE.lock and the temporary FILE.* renamed onto it, the
unnamed temporary files opened in its folder, and the making of that folder and the folders
above it) are listed apart and allowed; any other write still counts.

    file_writes.py [--report DIR]... [--settings FILE] [--cwd DIR] PREFIX

Exits 1 when anything was written, 0 otherwise.
"""
import argparse
import glob
import os
import re
import sys

ALLOWED = ("/tmp", "/dev/shm", "/dev/null", "/proc", "/sys", "/dev/pts", "/dev/ptmx")
WRITE_FLAGS = ("O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC")

# For each call that changes the file system: the positions of its (directory, path) pairs that
# it changes, and the position of the flags that decide for an open (None: always a change).
CALLS = {
    "open": ([(None, 0)], 1),
    "openat": ([(0, 1)], 2),
    "openat2": ([(0, 1)], 2),
    "creat": ([(None, 0)], None),
    "mkdir": ([(None, 0)], None),
    "mkdirat": ([(0, 1)], None),
    "rmdir": ([(None, 0)], None),
    "unlink": ([(None, 0)], None),
    "unlinkat": ([(0, 1)], None),
    "rename": ([(None, 0), (None, 1)], None),
    "renameat": ([(0, 1), (2, 3)], None),
    "renameat2": ([(0, 1), (2, 3)], None),
    "link": ([(None, 1)], None),
    "linkat": ([(2, 3)], None),
    "symlink": ([(None, 1)], None),
    "symlinkat": ([(1, 2)], None),
    "truncate": ([(None, 0)], None),
    "mknod": ([(None, 0)], None),
    "mknodat": ([(0, 1)], None),
}

LINE = re.compile(r"^(?P<call>\w+)\((?P<args>.*)\)\s+= (?P<result>-?\d+|\?)(?P<rest>.*)$")


def split_args(text):
    """Splits strace's argument text at the commas outside strings, brackets and <paths>."""
    args, depth, start, i, quoted, angle = [], 0, 0, 0, False, False
    while i < len(text):
        c = text[i]
        if quoted:
            if c == "\\":
                i += 1
            elif c == '"':
                quoted = False
        elif angle:
            if c == ">":
                angle = False
        elif c == '"':
            quoted = True
        elif c == "<":
            angle = True
        elif c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 0:
            args.append(text[start:i].strip())
            start = i + 1
        i += 1
    args.append(text[start:].strip())
    return args


def unquote(text):
    if not (text.startswith('"') and text.endswith('"')):
        return None
    return text[1:-1].encode("latin-1", "backslashreplace").decode("unicode_escape")


def annotated(text):
    """The path strace shows after a descriptor with -y: 3</a/b> or AT_FDCWD</a>."""
    m = re.search(r"<(.*)>$", text or "")
    return m.group(1) if m else None


def resolve(dir_arg, path_arg, cwd):
    path = unquote(path_arg)
    if path is None:
        return None
    if not path:
        return '""'  # refused by the system: names nothing
    if not path.startswith("/"):
        base = annotated(dir_arg) if dir_arg is not None else cwd
        path = os.path.join(base or "<unknown folder>", path)
    return os.path.normpath(path)


CWD = re.compile(r"AT_FDCWD<([^>]*)>")
MOVE = re.compile(r"^f?chdir\((?P<to>.*)\)\s+= 0")


def changes(line, cwd):
    """The (call, path, refused) triples of one trace line, if it changes the file system.
    cwd is the process's working folder as last seen in its trace."""
    m = LINE.match(line)
    if not m or m["call"] not in CALLS:
        return []
    pairs, flags_at = CALLS[m["call"]]
    args = split_args(m["args"])
    if flags_at is not None:
        if flags_at >= len(args) or not any(f in args[flags_at] for f in WRITE_FLAGS):
            return []
    refused = m["result"].startswith("-")
    out = []
    for dir_at, path_at in pairs:
        if path_at >= len(args):
            continue
        path = resolve(args[dir_at] if dir_at is not None else None, args[path_at], cwd)
        # A successful open names what it opened, after any symbolic link.
        opened = annotated(m["rest"].split()[0]) if m["rest"].strip() and not refused else None
        if m["call"].startswith("open") and opened and opened.startswith("/"):
            path = opened
        if path:
            out.append((m["call"], path, refused))
    return out


def saves_settings(call, path, settings):
    """Whether this change is part of saving the settings file."""
    if settings is None:
        return False
    folder = os.path.dirname(settings)
    if path == settings or path.startswith(settings + "."):
        return True
    if path == folder and call.startswith("open"):
        return True  # O_TMPFILE: an unnamed file in the folder, linked onto the file or dropped
    if call.startswith("mkdir"):
        return path == folder or folder.startswith(path + "/")
    return False


def allowed(path, reported):
    if any(path == r or path.startswith(r + "/") for r in reported):
        return False
    return any(path == a or path.startswith(a + "/") for a in ALLOWED)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--report", action="append", default=[], help="a folder always listed")
    parser.add_argument("--settings", help="the settings file the program may write")
    parser.add_argument("--cwd", help="the folder the program started in")
    parser.add_argument("prefix", help="the -o PREFIX given to strace -ff")
    options = parser.parse_args()
    reported = [os.path.normpath(r) for r in options.report]

    settings = os.path.normpath(options.settings) if options.settings else None
    written, refused, saved = {}, {}, {}
    files = glob.glob(glob.escape(options.prefix) + ".*")
    if not files:
        sys.exit(f"no trace files at {options.prefix}.*")
    for name in files:
        cwd = options.cwd
        with open(name, encoding="utf-8", errors="replace") as f:
            for line in f:
                # Calls relative to the working folder show it (-y); a plain mkdir("x") does not.
                seen = CWD.search(line)
                if seen:
                    cwd = seen.group(1)
                moved = MOVE.match(line)
                if moved:
                    cwd = annotated(moved["to"]) or resolve(None, moved["to"], cwd) or cwd
                for call, path, failed in changes(line, cwd):
                    if saves_settings(call, path, settings):
                        if not failed:
                            saved.setdefault(path, set()).add(call)
                    elif not allowed(path, reported):
                        (refused if failed else written).setdefault(path, set()).add(call)

    for title, found in (("written", written), ("attempted but refused", refused)):
        print(f"{len(found)} place(s) {title} outside /tmp, /dev/shm and the kernel's files:")
        for path in sorted(found):
            print(f"  {path}  ({', '.join(sorted(found[path]))})")
    if settings is not None:
        print(f"{len(saved)} place(s) written to save the settings file {settings}:")
        for path in sorted(saved):
            print(f"  {path}  ({', '.join(sorted(saved[path]))})")
    return 1 if written else 0


if __name__ == "__main__":
    sys.exit(main())
