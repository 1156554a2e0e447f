# Cross build for 64-bit ARM Linux with Debian's aarch64-linux-gnu GCC
# (package g++-aarch64-linux-gnu). The floating-point flags come from the
# top-level CMakeLists as in every build (-ffp-contract=off, no fast-math, no
# -march): ARMv8 has fused multiply-add in its base set, so the compiler would
# otherwise be free to fuse and round differently from x86-64.
# Programs built with it run on an x86-64 machine under
#   qemu-aarch64 -L /usr/aarch64-linux-gnu PROGRAM
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
