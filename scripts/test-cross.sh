#!/usr/bin/env bash
# The core's tests built for AArch64 Linux (run under qemu-user) and for
# WebAssembly (Emscripten, run under node): the two targets where long
# double is not the 80-bit format. Each must pass as on x86-64, the worked
# runs with their exact vectors included.
#
#   scripts/test-cross.sh [aarch64] [wasm]    (none: both)
#
# Build trees: build-cross-aarch64/ and build-cross-wasm/. JOBS sets the
# parallel jobs (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(aarch64 wasm)

# The locales the formatting tests need, compiled on the host (as the
# make_locales fixture does under ctest).
locales=$PWD/build-cross-locales
sh tests/support/make_locales.sh "$locales" cs_CZ.UTF-8 de_DE.UTF-8 tr_TR.UTF-8 cs_CZ.ISO-8859-2 >/dev/null

failed=()
for target in "${targets[@]}"; do
  start=$(date +%s)
  case $target in
    aarch64)
      dir=build-cross-aarch64
      cmake -S . -B $dir -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVARLET_GUI=OFF -DKVARLET_TESTS=ON \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" >/dev/null
      cmake --build $dir --target kv_core -j "$jobs"
      run=(env LOCPATH="$locales" qemu-aarch64 -L /usr/aarch64-linux-gnu $dir/tests/core/kv_core)
      ;;
    wasm)
      dir=build-cross-wasm
      # C++ exceptions caught (Emscripten ignores them by default), one .js
      # file with the module inside, the host's files through node, and the
      # exit code of main as node's.
      # Not emcmake: the node option it adds is gone from node 20.
      cmake -S . -B $dir -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVARLET_GUI=OFF -DKVARLET_TESTS=ON \
        -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" -Dgtest_disable_pthreads=ON \
        -DCMAKE_CXX_FLAGS="-fexceptions" \
        -DCMAKE_EXE_LINKER_FLAGS="-fexceptions -sSINGLE_FILE=1 -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1" >/dev/null
      cmake --build $dir --target kv_core -j "$jobs"
      # Its C library has the C locale alone: the locale cases skip.
      run=(node $dir/tests/core/kv_core.js)
      ;;
    *) echo "test-cross.sh: unknown target '$target' (aarch64, wasm)" >&2; exit 2 ;;
  esac
  echo "== $target: ${run[*]}"
  if "${run[@]}" --gtest_brief=1; then
    echo "== $target: passed in $(( $(date +%s) - start )) s"
  else
    echo "== $target: FAILED after $(( $(date +%s) - start )) s"
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "test-cross.sh: FAILED: ${failed[*]}" >&2
  exit 1
fi
