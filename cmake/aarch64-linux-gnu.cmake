# Cross build of the whole program for AArch64 Linux (Raspberry Pi OS, Debian
# arm64) with Debian's g++-aarch64-linux-gnu against Debian's multiarch arm64
# libraries (qt6-base-dev:arm64 and the rest, in /usr/lib/aarch64-linux-gnu),
# Qt's build tools (moc, rcc) taken from the host's Qt:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
#       -DKVARLET_PREDECODE=<host build>/resources/kv_predecode
# The programs run under qemu-user, which finds the arm64 loader and
# libraries where multiarch puts them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(QT_HOST_PATH /usr CACHE PATH "the host's Qt, for its build tools")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
# GNUInstallDirs picks Debian's multiarch library directory only for a
# native build; the sound module belongs in arm64's.
set(CMAKE_INSTALL_LIBDIR lib/aarch64-linux-gnu CACHE PATH "object code libraries")
