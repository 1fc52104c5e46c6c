#!/usr/bin/env bash
# What a newcomer waits for and what the disk gives, on a fresh minimal
# Debian, the README followed literally: debootstrap --variant=minbase
# with the installer's apt sources (scripts/debian-mirror.sh), then make,
# git and ca-certificates, a clone, and one command.
#
#   bench/fresh_system.sh bookworm|trixie run|test|install [CPUS]
#
#   run      `make run`, until the program's window shows (on Qt's offscreen
#            platform: the chroot has no display)
#   test     `make test`, to its end
#   install  apt's own figures for installing the package built on that
#            release, with and without recommended packages, onto
#            debootstrap's minimal system alone (a first one builds it)
#
# Each run makes its system anew in build-fresh/RELEASE-WHAT/ (about 3 GB
# after `make test`) and leaves it there to be looked at. CPUS (default
# 0,1) pins everything to those processors, so that the figures are a
# two-core machine's however many the machine has; the load average at the
# end says how busy they were. Needs root, debootstrap and the network, as
# scripts/test-chroot.sh, which does the work.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
release=${1:-} what=${2:-} cpus=${3:-0,1}
case $release in bookworm | trixie) ;; *) echo "usage: $0 bookworm|trixie run|test|install [CPUS]" >&2; exit 2 ;; esac
case $what in run | test | install) ;; *) echo "usage: $0 bookworm|trixie run|test|install [CPUS]" >&2; exit 2 ;; esac
if [ "$(id -u)" -ne 0 ]; then
    exec sudo "$0" "$@"
fi

fresh() {
    local dir=$root/build-fresh/$1
    if grep -q " $dir/" /proc/mounts; then
        echo "fresh_system: still mounted under $dir" >&2
        exit 1
    fi
    rm -rf "$dir"
    echo "$dir"
}

in_fresh() {
    local dir=$1
    shift
    CHROOT_DIR=$dir JOBS=$(taskset -c "$cpus" nproc) taskset -c "$cpus" \
        bash "$root/scripts/test-chroot.sh" "$release" "$@"
}

case $what in
    run | test)
        dir=$(fresh "$release-$what")
        in_fresh "$dir" bash bench/fresh_inside.sh "$what"
        ;;
    install)
        builder=$(fresh "$release-package")
        in_fresh "$builder" make package >/dev/null
        deb=$(ls "$builder"/root/root/kvarlet/build-package/kvarlet_*.deb)
        # Installed onto debootstrap's minimal system alone: not even make
        # and git, which a pupil's machine needs no more than the package.
        . "$root/scripts/debian-mirror.sh"
        clean=$(fresh "$release-install")/root
        mirror=${DEBIAN_MIRROR:-$(debian_mirror)}
        debootstrap --variant=minbase "$release" "$clean" "$mirror" >/dev/null
        debian_sources_list "$release" "$mirror" >"$clean/etc/apt/sources.list"
        cp /etc/resolv.conf "$clean/etc/resolv.conf"
        cp "$deb" "$clean/tmp/kvarlet.deb"
        cp "$root/bench/fresh_inside.sh" "$clean/tmp/"
        chroot "$clean" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin sh -c \
            'apt-get update >/dev/null && cd /tmp && bash fresh_inside.sh install'
        ;;
esac
