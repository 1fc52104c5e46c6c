#!/usr/bin/env bash
# Installs the Debian 12 or 13 packages of the named sets, and only those that are
# not installed yet. Run as root or through sudo.
#
#   scripts/install-deps.sh SET...    (no SET: all of them)
#
#   run        build and run the program                       (make run)
#   test       on top of run: the tests, the sanitizer build
#              and the package test                            (make test)
#   package    on top of run: build the Debian package         (make package)
#   resources  on top of run: remake the generated resources   (make resources)
#   bench      on top of run: the benchmarks                   (make bench)
#   fuzz       the libFuzzer targets (clang)
#   arm64      on top of package: the program cross-built for
#              Debian arm64 (multiarch)                     (make package-arm64)
#   cross      the core's tests for AArch64 (under qemu) and
#              WebAssembly (under node), and the program's
#              pixels built for AArch64                     (make test-cross)
#   web        build the browser edition                        (make web)
#   web-test   on top of web: its tests in real browsers
#              (make test-web, make bench-web; part of test)
#   windows    the Windows program (32-bit, MinGW-w64) run under
#              Wine, and its installer    (make windows; part of test)
set -euo pipefail

# The libraries the program is built against (for arm64 too, below).
set_run_libs=(
  qt6-base-dev
  libpulse-dev       # the sound output, a client of the sound server
  libxcb1-dev        # the start-up probe for an X display
  libxcb-randr0-dev  # the monitor the program goes full screen on
  libx11-dev         # the handler of a broken X connection
  libfontconfig-dev  # the program's font configuration
  libxkbcommon-dev   # Qt's CMake package looks for it (XKB) and says so at every configure
)
set_run=(build-essential cmake ninja-build "${set_run_libs[@]}")
# The whole program cross-built for Debian arm64 (Raspberry Pi OS) on
# Debian's multiarch libraries, and run under qemu-user.
set_arm64=(cmake ninja-build g++-aarch64-linux-gnu qemu-user "${set_run_libs[@]/%/:arm64}")
set_package=(
  dpkg-dev file      # CPack reads the dependencies with dpkg-shlibdeps and file
)
set_test=(
  libgtest-dev
  locales   # localedef and the sources: the tests compile the users' locales
  # real-window and sound tests
  xvfb openbox xdotool x11-utils x11-xserver-utils imagemagick
  pulseaudio pulseaudio-utils sox python3
  # the sound test's faults on PipeWire's PulseAudio server too
  pipewire pipewire-pulse wireplumber
  # screen-reader test on a real AT-SPI bus (tests/e2e/test_accessibility.sh)
  dbus at-spi2-core python3-pyatspi
  # the same with the screen reader Orca, its voice the dummy output module
  # (tests/e2e/test_orca.sh)
  orca speech-dispatcher
  # a GNOME Wayland session with Xwayland (tests/e2e/test_wayland_session.sh)
  mutter xwayland qt6-wayland
  # the one window in real sessions (tests/e2e/test_sessions.sh): window
  # managers with their panels, a Wayland compositor, two monitors on Xorg
  xfwm4 xfce4-panel metacity fluxbox marco mate-panel icewm i3-wm kwin-x11
  mate-settings-daemon-common sway grim xserver-xorg-core xserver-xorg-video-dummy
  # the package test builds, checks and installs the package
  "${set_package[@]}" lintian appstream desktop-file-utils man-db
)
set_resources=(
  espeak-ng sox python3    # tools/commentary
  # the embedded fonts come from these packages' files
  fonts-liberation2 fonts-wine python3-fonttools
)
set_bench=(
  libbenchmark-dev
  xvfb openbox xdotool x11-utils imagemagick    # bench/cpu_under_xvfb.sh
  # the stress scripts: a second window manager, the sound server, stacks of hangs
  fluxbox pulseaudio pulseaudio-utils gdb
  # bench/sound_fault_stress.sh: PipeWire's PulseAudio server, with a bus
  pipewire pipewire-pulse wireplumber dbus
)
set_fuzz=(
  clang libclang-rt-dev    # the default clang's libFuzzer and sanitizer run-times
  libgtest-dev python3 locales    # the core's tests, built beside the fuzzers
)
set_cross=(
  cmake ninja-build libgtest-dev    # googletest's sources, built for each target
  "${set_arm64[@]}"                  # AArch64 Linux, where long double is quad
  emscripten nodejs                  # WebAssembly, run under node
)

# The Windows program: Debian's MinGW-w64 for i686, Wine to run it (its
# 32-bit part is i386's: the architecture is added below) and wixl for
# the installer (msitools' other programs read it back); python3 packs
# the icon; the window test and bench/startup_windows.sh run Wine in Xvfb
# with openbox and look with xwininfo, xdpyinfo, xprop and import.
# libxi6:i386 is only recommended by Wine's 32-bit part, but without it
# Wine 10's X11 driver has no XInput2, refuses to clip the pointer to a
# full-screen window and asks for the clip again at once, forever: the
# program's thread never paints (seen with 10.0; Wine 8 did not clip
# full-screen windows by default).
set_windows=(g++-mingw-w64-i686 wine wine32:i386 libxi6:i386 wine64 msitools wixl python3
  xvfb openbox x11-utils imagemagick
  xdotool pulseaudio pulseaudio-utils sox)   # the program's test: keys, pointer, its sound

set_web=(
  emscripten nodejs          # the build (emscripten runs its tools under node)
)
set_web_test=(
  chromium firefox-esr       # the browsers the tests drive, headless
  webkit2gtk-driver xvfb     # Safari's engine: WebKitGTK's MiniBrowser through WebKitWebDriver, under Xvfb
  fonts-liberation2          # a fallback font for the browsers' own UI text
)

# npm, for puppeteer-core in the tests: a node from elsewhere (NodeSource)
# brings its own npm and conflicts with Debian's package.
command -v npm >/dev/null || set_web_test+=(npm)

sets=("$@")
[ ${#sets[@]} -gt 0 ] || sets=(run test package resources bench fuzz cross web web-test windows)

packages=()
for set in "${sets[@]}"; do
  case $set in
    run) packages+=("${set_run[@]}") ;;
    test) packages+=("${set_run[@]}" "${set_test[@]}" "${set_web[@]}" "${set_web_test[@]}" "${set_windows[@]}") ;;
    package) packages+=("${set_run[@]}" "${set_package[@]}") ;;
    resources) packages+=("${set_run[@]}" "${set_resources[@]}") ;;
    bench) packages+=("${set_run[@]}" "${set_bench[@]}") ;;
    fuzz) packages+=("${set_run[@]}" "${set_fuzz[@]}") ;;
    cross) packages+=("${set_run[@]}" "${set_cross[@]}") ;;
    arm64) packages+=("${set_run[@]}" "${set_package[@]}" "${set_arm64[@]}") ;;
    web) packages+=("${set_web[@]}") ;;
    web-test) packages+=("${set_web[@]}" "${set_web_test[@]}") ;;
    windows) packages+=(cmake ninja-build libgtest-dev "${set_windows[@]}") ;;
    *) echo "install-deps.sh: unknown set '$set' (run, test, package, arm64, resources, bench, fuzz, cross, web, web-test, windows)" >&2; exit 2 ;;
  esac
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || {
    echo "install-deps.sh: missing ${missing[*]}: run this as root (this system has no sudo)" >&2; exit 1; }
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
# Another architecture's packages need it known to dpkg first.
for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/.*:\([a-z0-9]*\)$/\1/p' | sort -u); do
  [ "$arch" = "$(dpkg --print-architecture)" ] || dpkg --print-foreign-architectures | grep -qx "$arch" ||
    $sudo dpkg --add-architecture "$arch"
done
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
