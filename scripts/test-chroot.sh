#!/usr/bin/env bash
# Runs `make test` on a minimal Debian (trixie: 13, bookworm: 12) in a
# chroot, on the committed HEAD: a clean clone of the repository, built and
# tested as root, the way CI does it. Needs root, debootstrap and a Debian
# mirror: the first one of this machine's apt sources, or DEBIAN_MIRROR;
# the chroot's apt sources are the installer's, the security archive
# taken from the machine's sources too (or DEBIAN_SECURITY_MIRROR).
#
#   scripts/test-chroot.sh RELEASE [COMMAND...]     (default: make test)
#
# The chroot is made once with debootstrap and kept in build-debian<N>/root
# (CHROOT_DIR to move it); the packages `make test` installs stay in it, so
# later runs start at the build (remove the folder to time a fresh system).
# The clone is made afresh on every run, in /root/kvarlet inside the chroot:
# root's home, where the README's `git clone` as root puts it (mode 0700,
# out of reach of the users the tests make).
# A COMMAND runs there instead of `make test`, e.g. to repeat a few tests:
#   scripts/test-chroot.sh trixie sh -c 'make deps-test && cmake -S . -B build -G Ninja \
#       -DKVARLET_TESTS=ON && cmake --build build -j2 && cd build && ctest -R metadata'
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
release=${1:-}
case $release in
    bookworm) number=12 ;;
    trixie) number=13 ;;
    *) echo "usage: $0 bookworm|trixie [COMMAND...]" >&2; exit 2 ;;
esac
shift
dir=${CHROOT_DIR:-$root/build-debian$number}
chroot_dir=$dir/root
jobs=${JOBS:-$(nproc)}

if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=CHROOT_DIR,DEBIAN_MIRROR,DEBIAN_SECURITY_MIRROR,JOBS "$0" "$release" "$@"
fi
[ $# -gt 0 ] || set -- make test

# A run that was killed may have left its binds: never delete through them.
if grep -q " $chroot_dir/" /proc/mounts; then
    echo "test-chroot: still mounted under $chroot_dir (a run going on, or a killed one; unmount it then):" >&2
    grep " $chroot_dir/" /proc/mounts | cut -d' ' -f2 >&2
    exit 1
fi

# The machine's way out, kept inside: its proxies and the certificate
# bundle Node is told to trust (npm ci reaches the registry through them).
passed_env=()
for name in http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY NODE_EXTRA_CA_CERTS; do
    [ -n "${!name:-}" ] && passed_env+=("$name=${!name}")
done
in_chroot() {
    chroot "$chroot_dir" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        DEBIAN_FRONTEND=noninteractive "${passed_env[@]}" "$@"
}

# The first Debian mirror of this machine's apt sources.
. "$root/scripts/debian-mirror.sh"

# The processes running in the chroot.
chroot_pids() {
    local proc
    for proc in /proc/[0-9]*; do
        [ "$(readlink "$proc/root" 2>/dev/null)" = "$chroot_dir" ] && echo "${proc#/proc/}"
    done
    return 0
}

mounted=()
cleanup() {
    # Whatever the tests left running in the chroot (a display or sound
    # server, a bus) holds its mounts.
    local pid
    for pid in $(chroot_pids); do
        kill -KILL "$pid" 2>/dev/null || true
    done
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
    done
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bind() {
    mkdir -p "$chroot_dir$1"
    mount --bind "$1" "$chroot_dir$1"
    mounted+=("$chroot_dir$1")
}

if [ ! -e "$dir/root.done" ]; then
    command -v debootstrap >/dev/null ||
        { apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends debootstrap; }
    rm -rf "$chroot_dir"
    mirror=${DEBIAN_MIRROR:-$(debian_mirror)}
    [ -n "$mirror" ] || { echo "test-chroot: no Debian mirror in /etc/apt/sources.list*; set DEBIAN_MIRROR" >&2; exit 1; }
    mkdir -p "$dir"
    debootstrap --variant=minbase "$release" "$chroot_dir" "$mirror"
    # A newcomer's Debian has the installer's sources, security updates
    # among them (its browsers come from there); debootstrap's has the
    # release alone.
    debian_sources_list "$release" "$mirror" >"$chroot_dir/etc/apt/sources.list"
    # Packages are installed, never started: the tests start their own servers.
    printf '#!/bin/sh\nexit 101\n' >"$chroot_dir/usr/sbin/policy-rc.d"
    chmod 755 "$chroot_dir/usr/sbin/policy-rc.d"
fi
cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf" 2>/dev/null || true
# Nothing runs in the chroot now: a display's lock is an earlier run's.
rm -f "$chroot_dir"/tmp/.X*-lock "$chroot_dir"/tmp/.X11-unix/X*

bind /proc
bind /sys
bind /dev
bind /dev/pts
bind /dev/shm

if [ ! -e "$dir/root.done" ]; then
    in_chroot apt-get update
    in_chroot apt-get install -y --no-install-recommends make git ca-certificates
    touch "$dir/root.done"
fi

# Certificate authorities the machine trusts on top of Debian's (a proxy's,
# a school's), trusted inside too.
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
    mkdir -p "$chroot_dir/usr/local/share/ca-certificates"
    cp /usr/local/share/ca-certificates/*.crt "$chroot_dir/usr/local/share/ca-certificates/"
    in_chroot update-ca-certificates >/dev/null 2>&1 || echo "test-chroot: update-ca-certificates failed; npm may not reach its registry" >&2
fi

# The committed HEAD, not the working tree.
clone=$chroot_dir/root/kvarlet
rm -rf "$clone" "$chroot_dir/src/kvarlet"
mkdir -p "$chroot_dir/root" && chmod 700 "$chroot_dir/root"
git -c safe.directory="$root" clone --quiet --no-local "$root" "$clone"
echo "test-chroot: $(git -C "$clone" log -1 --format='%h %s') on $(. "$chroot_dir/etc/os-release" && echo "$PRETTY_NAME")"
users_before=$(cut -d: -f1 "$chroot_dir/etc/passwd" | sort)
tmp_before=$(ls -A "$chroot_dir/tmp" | sort)
# The time and load a run took, for the figures a newcomer will check.
started=$(date +%s)
status=0
in_chroot sh -c 'cd /root/kvarlet && exec "$@"' sh env JOBS="$jobs" "$@" || status=$?
# A test must end what it started and remove the displays' locks: what is
# still running in the chroot, or locks a display, fails the run.
left=()
for pid in $(chroot_pids); do
    left+=("process $pid: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | cut -c1-100)")
done
for lock in "$chroot_dir"/tmp/.X*-lock; do
    [ -e "$lock" ] && left+=("${lock#"$chroot_dir"}")
done
# Nor may it leave a user of the tests' own (their names begin with kv;
# the packages it installs add system users of theirs), or files in /tmp.
for user in $(comm -13 <(echo "$users_before") <(cut -d: -f1 "$chroot_dir/etc/passwd" | sort)); do
    case $user in kv*) left+=("the user $user") ;; esac
done
for file in $(comm -13 <(echo "$tmp_before") <(ls -A "$chroot_dir/tmp" | sort)); do
    case $file in .X11-unix|.ICE-unix|.XIM-unix|.font-unix|.X*-lock) continue ;; esac
    left+=("/tmp/$file")
done
if [ ${#left[@]} -gt 0 ]; then
    echo "test-chroot: the run left behind:"
    printf '  %s\n' "${left[@]}"
    [ "$status" -ne 0 ] || status=1
fi
took=$(($(date +%s) - started))
echo "test-chroot: $* exited $status after $((took / 60)) min $((took % 60)) s; load average now $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
