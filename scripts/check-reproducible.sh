#!/usr/bin/env bash
# Builds the Debian package twice, each time from a fresh clone of the same
# commit in a directory of its own, and checks that the two .deb files are
# the same bytes; where they differ, it names the archive members and the
# files in them that differ. Then checks the package's ELF files for full
# RELRO and immediate binding (scripts/check-hardening.sh).
#
#   scripts/check-reproducible.sh [COMMIT]     (default: HEAD)
#
# Needs the run and package sets of scripts/install-deps.sh; KEEP=1 keeps
# the work directory (clones, packages, unpacked members).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$root" rev-parse --verify "${1:-HEAD}^{commit}")
work=$(mktemp -d "${TMPDIR:-/tmp}/kvarlet-repro.XXXXXX")
[ "${KEEP:-}" = 1 ] && echo "work directory: $work" || trap 'rm -rf "$work"' EXIT

for n in 1 2; do
    # Two paths, so that a path the build leaks into the package shows.
    clone=$work/clone-$n
    git clone --quiet --no-local --no-checkout "$root" "$clone"
    git -C "$clone" checkout --quiet --detach "$commit"
    echo "build $n: $clone"
    JOBS=${JOBS:-2} bash "$clone/scripts/build-package.sh" "$clone/build-package" >"$work/build-$n.log" 2>&1 \
        || { tail -n 40 "$work/build-$n.log"; echo "the package build $n failed"; exit 1; }
    cp "$(tail -n 1 "$work/build-$n.log")" "$work/$n.deb"
done
echo "$(basename "$(tail -n 1 "$work/build-1.log")"):"
(cd "$work" && sha256sum 1.deb 2.deb)

status=0
if cmp -s "$work/1.deb" "$work/2.deb"; then
    echo "reproducible: the two packages are identical"
else
    status=1
    echo "NOT reproducible: the two packages differ"
    for n in 1 2; do
        mkdir -p "$work/ar-$n" && (cd "$work/ar-$n" && ar x "../$n.deb")
    done
    for member in $(ar t "$work/1.deb"); do
        cmp -s "$work/ar-1/$member" "$work/ar-2/$member" && continue
        echo "  member $member differs"
        case $member in
        *.tar.*)
            for n in 1 2; do
                mkdir -p "$work/tar-$n/$member"
                tar -xf "$work/ar-$n/$member" -C "$work/tar-$n/$member"
                tar -tvf "$work/ar-$n/$member" >"$work/list-$n-$member"
            done
            diff "$work/list-1-$member" "$work/list-2-$member" | sed 's/^/    listing: /' || true
            (cd "$work/tar-1/$member" && find . -type f | sort) | while read -r f; do
                cmp -s "$work/tar-1/$member/$f" "$work/tar-2/$member/$f" || echo "    file ${f#.} differs"
            done
            ;;
        esac
    done
fi
echo "hardening of the ELF files:"
bash "$root/scripts/check-hardening.sh" "$work/1.deb" || status=1
exit $status
