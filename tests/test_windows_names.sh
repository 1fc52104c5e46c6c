#!/bin/sh
# The program's names of the original platform's system calls are the
# system's own where it has them: every file of the program (app/, main/,
# controls/), and a unit with every layer header the program includes,
# compile with MinGW's 32-bit <windows.h> included first (syntax only).
#
#   test_windows_names.sh SOURCE_DIR        (CXX_MINGW may name the compiler)
#
# Skipped (77) without the cross compiler (Debian's g++-mingw-w64-i686).
set -eu
[ $# -eq 1 ] || { echo "usage: $0 SOURCE_DIR" >&2; exit 2; }
src=$1
cxx=${CXX_MINGW:-i686-w64-mingw32-g++}
if ! command -v "$cxx" >/dev/null 2>&1; then
    echo "SKIPPED: $cxx not found (package g++-mingw-w64-i686)"
    exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cat >"$dir/layer_headers.cpp" <<'UNIT'
#include "platform/Accessibility.h"
#include "platform/MMSystem.h"
#include "platform/Resources.h"
#include "platform/Vcl.h"
int main()
{
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, nullptr, HOVER_DEFAULT};
    TMessage message;
    message.Msg = WM_MOUSELEAVE;
    const HRSRC found = FindResourceA(HInstance, "SND_KOMENT", "WAVE");
    return TrackMouseEvent(&track) + PlaySoundA(nullptr, nullptr, SND_ASYNC) + (found != nullptr)
        + static_cast<int>(message.Msg) + GetRValue(RGB(1, 2, 3));
}
UNIT
failed=0
for unit in "$src"/app/*.cpp "$src"/main/*.cpp "$src"/controls/*.cpp "$dir/layer_headers.cpp"; do
    if "$cxx" -std=c++20 -fsyntax-only -I"$src" -include windows.h "$unit" 2>"$dir/errors"; then
        echo "ok   ${unit#"$src"/}"
    else
        echo "FAILED: ${unit#"$src"/} does not compile after <windows.h>:" >&2
        head -20 "$dir/errors" >&2
        failed=1
    fi
done
exit $failed
