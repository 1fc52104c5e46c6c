#!/usr/bin/env bash
# The core's tests built for AArch64 Linux (run under qemu-user) and for
# WebAssembly (Emscripten, run under node), the two targets where long
# double is not the 80-bit format, and for 32-bit Windows (MinGW-w64, run
# under Wine), where it is but 128-bit integers are missing. Each must pass
# as on x86-64, the worked runs with their exact vectors included.
#
#   scripts/test-cross.sh [aarch64] [wasm] [windows]    (none: all three)
#
# On AArch64 the whole program is built too (on Debian's multiarch arm64
# libraries, as Raspberry Pi OS runs it), and its pixel trace (hashes of the
# window through whole runs at every speed, offscreen) must be the x86-64
# build's byte for byte.
#
# On Windows the build's own tests run too (ctest -L windows in its tree):
# the compiled resources read back.
#
# Build trees: build-cross-aarch64/, build-cross-wasm/ and build-windows/
# (with its Wine prefix, scripts/wine.sh); HOST_BUILD (default
# build/) is the x86-64 build whose kv_predecode and kv_pixel_trace are used.
# JOBS sets the parallel jobs (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
host=$(realpath -m "${HOST_BUILD:-build}")
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(aarch64 wasm windows)

# The locales the formatting tests need, compiled on the host (as the
# make_locales fixture does under ctest).
locales=$PWD/build-cross-locales
sh tests/support/make_locales.sh "$locales" cs_CZ.UTF-8 de_DE.UTF-8 tr_TR.UTF-8 cs_CZ.ISO-8859-2 >/dev/null

# same_pixels DIR: the AArch64 build's pixel trace is the host's.
same_pixels() {
  local traces
  traces=$(mktemp -d)
  QT_QPA_PLATFORM=offscreen "$host/bench/kv_pixel_trace" >"$traces/x86_64" 2>/dev/null
  QT_QPA_PLATFORM=offscreen qemu-aarch64 "$1/bench/kv_pixel_trace" >"$traces/aarch64" 2>/dev/null
  local ok=0
  if [ -s "$traces/x86_64" ] && cmp -s "$traces/x86_64" "$traces/aarch64"; then
    echo "== aarch64: the pixel trace is the x86-64 build's ($(wc -l <"$traces/x86_64") lines)"
  else
    echo "FAILED: aarch64: the pixel trace differs from the x86-64 build's:"
    diff "$traces/x86_64" "$traces/aarch64" | head -n 10
    ok=1
  fi
  rm -rf "$traces"
  return $ok
}

failed=()
for target in "${targets[@]}"; do
  start=$(date +%s)
  case $target in
    aarch64)
      dir=build-cross-aarch64
      cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVARLET_TESTS=ON >/dev/null
      cmake --build "$host" --target kv_predecode kv_pixel_trace -j "$jobs"
      cmake -S . -B $dir -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVARLET_TESTS=ON \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" \
        -DKVARLET_PREDECODE="$host/resources/kv_predecode" >/dev/null
      cmake --build $dir --target kv_core kv_pixel_trace -j "$jobs"
      run=(env LOCPATH="$locales" qemu-aarch64 $dir/tests/core/kv_core)
      ;;
    wasm)
      dir=build-cross-wasm
      # C++ exceptions caught (Emscripten ignores them by default), one .js
      # file with the module inside, the host's files through node, and the
      # exit code of main as node's.
      # Not emcmake: the node option it adds is gone from node 20.
      # Release: with debug information, newer emscripten limits its
      # optimisations and says so at every link.
      cmake -S . -B $dir -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVARLET_GUI=OFF -DKVARLET_TESTS=ON \
        -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" -Dgtest_disable_pthreads=ON \
        -DCMAKE_CXX_FLAGS="-fexceptions" \
        -DCMAKE_EXE_LINKER_FLAGS="-fexceptions -sSINGLE_FILE=1 -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1" >/dev/null
      # NODE_PATH: Debian's emscripten finds its JavaScript tools (acorn,
      # which a Release link runs) there under any node, as make web does.
      NODE_PATH=/usr/share/nodejs cmake --build $dir --target kv_core -j "$jobs"
      # Its C library has the C locale alone: the locale cases skip.
      run=(node $dir/tests/core/kv_core.js)
      ;;
    windows)
      dir=build-windows
      cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVARLET_TESTS=ON >/dev/null
      # The desktop's trace, which the Windows program's runs are compared with.
      cmake --build "$host" --target kv_predecode kv_canvas_trace -j "$jobs"
      cmake -S . -B $dir -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVARLET_TESTS=ON \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/i686-w64-mingw32.cmake" \
        -DKVARLET_PREDECODE="$host/resources/kv_predecode" >/dev/null
      cmake --build $dir -j "$jobs"
      # The locales are Windows' own (tests/support/Locales.h).
      run=(env WINEPREFIX="$PWD/$dir/wineprefix" sh scripts/wine.sh $dir/tests/core/kv_core.exe)
      ;;
    *) echo "test-cross.sh: unknown target '$target' (aarch64, wasm, windows)" >&2; exit 2 ;;
  esac
  echo "== $target: ${run[*]}"
  if "${run[@]}" --gtest_brief=1 && { [ "$target" != aarch64 ] || same_pixels "$dir"; } &&
    { [ "$target" != windows ] || (cd "$dir" && ctest --output-on-failure -j "$jobs" -L windows); }; then
    echo "== $target: passed in $(( $(date +%s) - start )) s"
  else
    echo "== $target: FAILED after $(( $(date +%s) - start )) s"
    failed+=("$target")
  fi
  # Wine's session ended, whether the tests ran to their own end or not.
  [ "$target" != windows ] || env WINEPREFIX="$PWD/$dir/wineprefix" sh scripts/wine.sh --end || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "test-cross.sh: FAILED: ${failed[*]}" >&2
  exit 1
fi
