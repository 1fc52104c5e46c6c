#!/usr/bin/env bash
# Builds the Debian package kvarlet_<version>_<arch>.deb with CPack in a
# build directory of its own (prefix /usr, optimised, no tests) and prints
# the package's path as its last line.
#
#   scripts/build-package.sh [build directory] [arm64]   (default: build-package)
#
# arm64: cross-built for Debian arm64 (Raspberry Pi OS) against Debian's
# multiarch arm64 libraries (the arm64 set of scripts/install-deps.sh).
#
# Needs the run set of scripts/install-deps.sh, and dpkg-dev for the
# dependencies that CPack reads from the binary (dpkg-shlibdeps).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-package}
jobs=${JOBS:-2}
arch=${2:-}
cross=()
case $arch in
    "") ;;
    arm64)
        # The pictures are decoded at build time, on this machine: a host
        # build of the decoder.
        cmake -S "$root" -B "$dir/host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVARLET_TESTS=OFF >/dev/null
        cmake --build "$dir/host" --target kv_predecode -j "$jobs"
        cross=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake"
               -DKVARLET_PREDECODE="$dir/host/resources/kv_predecode")
        # dpkg-buildflags gives arm64's flags, and dpkg-shlibdeps reads the
        # dependencies from the arm64 libraries.
        export DEB_HOST_ARCH=arm64 CC=aarch64-linux-gnu-gcc
        ;;
    *) echo "build-package.sh: unknown architecture '$arch' (arm64)" >&2; exit 2 ;;
esac

# Debian's hardening flags (fortified functions, full RELRO and immediate
# binding), as a package built by dpkg-buildpackage would have them; without
# -g, since the packaged program is stripped anyway; run in the source
# directory, whose path the compiler then maps to ".".
flags() { cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1" | sed -e 's/^-g / /' -e 's/ -g / /g'; }
# A reproducible package: every time stamp in it (rcc's in the embedded
# resources, CPack's in the archives) is the last commit's, unless the
# caller sets one.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git -C "$root" rev-parse --verify -q HEAD >/dev/null 2>&1; then
    export SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
fi
# The linker's (full RELRO, immediate binding) for the sound module too.
ldflags=$(flags LDFLAGS)
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr "${cross[@]}" \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
    -DKVARLET_TESTS=OFF -DKVARLET_BENCH=OFF -DKVARLET_FUZZ=OFF -DKVARLET_SANITIZE=OFF -DKVARLET_TOOLS=OFF
cmake --build "$dir" -j "$jobs"
rm -f "$dir"/kvarlet_*.deb
(cd "$dir" && cpack -G DEB)
deb=$(ls "$dir"/kvarlet_*.deb)
echo "$deb"
