# Sourced by fresh_debian.sh and package_debian.sh: a minimal Debian 12 root to run commands in,
# as a new user's machine has it. Needs root on the host.
#   make_minimal_root ROOT     debootstrap --variant=minbase bookworm into ROOT, from the Debian
#                              archive the host's apt uses, with the host's apt sources; the
#                              first root made is kept as a tarball, later ones are unpacked from it
#   enter_root ROOT DISPLAY    mounts /proc, /sys and /dev in ROOT and binds the X socket of
#                              DISPLAY (":N") into it
#   in_root ROOT DISPLAY CMD   runs the shell command CMD in ROOT as root, in a login-like
#                              environment (HOME=/root, nothing else of the caller's)
#   leave_root ROOT            unmounts everything below ROOT
#   start_outer_display        a private Xvfb outside the root; sets OUTER_DISPLAY and
#                              OUTER_XVFB_PID

MinimalRootCache=${PLEKTARO_ROOT_CACHE:-/var/cache/plektaro/bookworm-minbase.tar}

# The URI of the archive that serves bookworm's main component to the host's apt, from its
# one-line (*.list) or deb822 (*.sources) sources.
debian_archive() {
    python3 - /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources <<'EOF'
import os
import sys

for path in sys.argv[1:]:
    if not os.path.isfile(path):
        continue
    text = open(path).read()
    if path.endswith(".sources"):
        for stanza in text.split("\n\n"):
            fields = {}
            for line in stanza.splitlines():
                if ":" in line and not line.startswith(("#", " ")):
                    key, value = line.split(":", 1)
                    fields[key.strip().lower()] = value.split()
            if ("deb" in fields.get("types", []) and "bookworm" in fields.get("suites", [])
                    and "main" in fields.get("components", []) and fields.get("uris")):
                print(fields["uris"][0])
                sys.exit(0)
    else:
        for line in text.splitlines():
            line = line.split("#", 1)[0]
            if "[" in line and "]" in line:  # deb [options] uri suite components
                line = line[:line.index("[")] + line[line.index("]") + 1:]
            words = line.split()
            if words[:1] == ["deb"] and len(words) >= 4 and words[2] == "bookworm" and \
                    "main" in words[3:]:
                print(words[1])
                sys.exit(0)
sys.exit("no Debian archive for bookworm main in the host's apt sources")
EOF
}

make_minimal_root() {
    local root=$1 archive
    archive=$(debian_archive)
    mkdir -p "$root"
    if [ -s "$MinimalRootCache" ]; then
        echo "minimal root: unpacking $MinimalRootCache"
        tar -xpf "$MinimalRootCache" -C "$root"
        return
    fi
    echo "minimal root: debootstrap --variant=minbase bookworm from $archive"
    debootstrap --variant=minbase bookworm "$root" "$archive" >"$root.debootstrap.log" 2>&1 || {
        tail -n 20 "$root.debootstrap.log" >&2
        echo "error: debootstrap failed; its log: $root.debootstrap.log" >&2
        return 1
    }
    # The host's apt sources, and its settings for reaching the archive (Acquire::…), so that
    # apt inside reads the same archive the host does.
    rm -f "$root/etc/apt/sources.list"
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
        /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && cp "$file" "$root$file"
    done
    for file in /etc/apt/apt.conf.d/*; do
        grep -q '^[[:space:]]*Acquire' "$file" 2>/dev/null && cp "$file" "$root$file"
    done
    rm -rf "$root"/var/cache/apt/archives/*.deb "$root"/var/lib/apt/lists/*_*
    mkdir -p "$(dirname "$MinimalRootCache")"
    tar -cpf "$MinimalRootCache.part" -C "$root" . && mv "$MinimalRootCache.part" "$MinimalRootCache"
}

enter_root() {
    local root=$1 display=$2
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys" && mount --make-rslave "$root/sys"
    mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev"
    # Only the one X socket: the root's own displays (the test command's Xvfb) stay its own.
    local socket=/tmp/.X11-unix/X${display#:}
    mkdir -p "$root/tmp/.X11-unix" && chmod 1777 "$root/tmp" "$root/tmp/.X11-unix"
    touch "$root$socket"
    mount --bind "$socket" "$root$socket"
}

in_root() {
    local root=$1 display=$2
    shift 2
    chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb DISPLAY="$display" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        /bin/bash -c "$*"
}

leave_root() {
    local root mount
    root=$(realpath "$1")
    # Deepest first; the list comes from the kernel, so nothing mounted inside is missed.
    awk -v r="$root" '$5 == r || index($5, r "/") == 1 { print $5 }' /proc/self/mountinfo |
        sort -r | while read -r mount; do
        umount "$mount" 2>/dev/null || umount -l "$mount"
    done
}

start_outer_display() {
    local ready _
    ready=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$ready" >/dev/null 2>&1 &
    OUTER_XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$ready" ] && break
        sleep 0.1
    done
    if ! [ -s "$ready" ]; then
        echo "error: the outer display (Xvfb) did not come up" >&2
        return 1
    fi
    OUTER_DISPLAY=":$(tr -d '\n' <"$ready")"
    rm -f "$ready"
}
