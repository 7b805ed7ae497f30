# SPDX-License-Identifier: MIT
# Cross-builds for 64-bit Arm Linux with Debian's g++-aarch64-linux-gnu. The
# target's C library and headers are in /usr/aarch64-linux-gnu, where
# qemu-user finds them too: programs built here run under
#   qemu-aarch64 -L /usr/aarch64-linux-gnu PROGRAM
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(gpvi_cross_triple aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${gpvi_cross_triple}-gcc)
set(CMAKE_CXX_COMPILER ${gpvi_cross_triple}-g++)
# Debian's multiarch directory: with the prefix /usr the library goes to
# /usr/lib/aarch64-linux-gnu, where an arm64 system looks for it.
set(CMAKE_LIBRARY_ARCHITECTURE ${gpvi_cross_triple})

set(CMAKE_FIND_ROOT_PATH /usr/${gpvi_cross_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${gpvi_cross_triple})
