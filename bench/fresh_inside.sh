#!/usr/bin/env bash
# The fresh system's side of bench/fresh_system.sh, run in the clone: one
# README command timed, and the disk before and after it.
#
#   bench/fresh_inside.sh run|test|install
set -uo pipefail
what=$1

megabytes() { du -sxm "$@" 2>/dev/null | awk '{ sum += $1 } END { print sum + 0 }'; }
seconds_since() { awk -v s="$1" -v n="$(date +%s.%N)" 'BEGIN { printf "%.0f", n - s }'; }
minutes() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }

# The program's process, once make has started it.
program_pid() {
    local p
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/exe" 2>/dev/null)" = "$PWD/build/kvarlet" ] && { echo "${p#/proc/}"; return; }
    done
}

installed() { dpkg-query -W -f '${db:Status-Abbrev}\n' | grep -c '^ii'; }

report_disk() {
    echo "fresh: the system grew from $1 MB to $(megabytes /) MB; apt's downloaded archives $(megabytes /var/cache/apt/archives) MB"
    # Every install the command made, the cross tests' own included.
    echo "fresh: $(( $(installed) - packages_before )) packages installed"
    local tree
    for tree in build build-asan build-core build-package build-web build-cross-aarch64 build-cross-wasm tests/web/node_modules; do
        if [ -d "$tree" ]; then echo "fresh:   $tree $(megabytes "$tree") MB"; fi
    done
}

# apt-get install's own figures for what it would install (apt 2.6 and 3.0
# word them differently): how many packages, and the disk they take.
apt_says() {
    apt-get install --assume-no "$@" 2>&1 |
        grep -E "newly installed|additional disk space|Installing:|Space needed" | sed 's/^ */fresh:   /'
}

# The disk before a build (install builds nothing).
[ "$what" = install ] || before=$(megabytes /)
packages_before=$(installed)
start=$(date +%s.%N)
case $what in
    run)
        mkdir -p build-logs
        QT_QPA_PLATFORM=offscreen make run >build-logs/make-run.log 2>&1 &
        make=$!
        pid=""
        while kill -0 "$make" 2>/dev/null && [ -z "$pid" ]; do
            sleep 0.5
            pid=$(program_pid)
        done
        [ -n "$pid" ] || { echo "fresh: make run ended without starting the program" >&2; tail -n 20 build-logs/make-run.log >&2; exit 1; }
        # Up once it has run a second (the offscreen window shows at once).
        sleep 1
        kill -0 "$pid" 2>/dev/null || { echo "fresh: the program ended at once" >&2; tail -n 20 build-logs/make-run.log >&2; exit 1; }
        took=$(($(seconds_since "$start") - 1))
        kill "$pid"
        wait "$make" 2>/dev/null
        # Qt's runtime folder for a program that root starts outside a
        # session (no XDG_RUNTIME_DIR), as the newcomer's does.
        rm -rf /tmp/runtime-root
        echo "fresh: make run showed the window after $(minutes "$took")"
        report_disk "$before"
        exit 0
        ;;
    test)
        make test
        status=$?
        took=$(seconds_since "$start")
        echo "fresh: make test exited $status after $(minutes "$took")"
        report_disk "$before"
        exit $status
        ;;
    install)
        # The package, and beside it its dependencies with Qt Multimedia in
        # place of libpulse, as the sound was played before: the same count
        # less the package itself.
        depends=$(dpkg-deb -f /tmp/kvarlet.deb Depends | tr ',' '\n' | sed -e 's/|.*//' -e 's/(.*)//' -e 's/ //g' | grep .)
        before_sound=$(echo "$depends" | sed 's/^libpulse0$/libqt6multimedia6/')
        for recommends in "" --no-install-recommends; do
            echo "fresh: apt-get install $recommends /tmp/kvarlet.deb:"
            apt_says $recommends /tmp/kvarlet.deb
            echo "fresh: apt-get install $recommends" $before_sound
            apt_says $recommends $before_sound
        done
        # apt-get answered "no" each time, as asked.
        exit 0
        ;;
esac
