# Cross build for 32-bit Windows (PE32, i386) with Debian's MinGW-w64:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake
#
# The posix thread model, named explicitly (Debian's alternatives default to
# win32): GCC 12's win32 model has no std::thread, std::mutex or
# std::condition_variable, which GoogleTest and the C++ library's threads
# need; the posix model's winpthreads is linked statically, so it costs no DLL.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Doubles computed as doubles, as on x86-64: the x87 unit keeps them at its
# own precision between operations, and where that precision is rounded
# off depends on the compiler's version (GCC 13 made C++'s excess precision
# "standard"), so a pixel of the shared rasteriser could move. Every
# processor Windows 8 and later run on has SSE2.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
# One file that needs only the DLLs every Windows has: the GCC run-time,
# the C++ library and winpthreads inside the program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# The programs run under Wine in the build folder's own prefix (made on
# first use; scripts/wine.sh says why it is kept apart).
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix
    sh ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine.sh)
