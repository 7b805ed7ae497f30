# SPDX-License-Identifier: MIT
# What both MinGW-w64 cross-builds share. The including toolchain file sets
# gpvi_mingw_triple, CMAKE_SYSTEM_PROCESSOR and the Wine loader first.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${gpvi_mingw_triple}-gcc)
# The POSIX-thread variant would pull in libwinpthread; the win32 one needs
# nothing beyond the system DLLs once the runtimes are linked statically.
if(EXISTS /usr/bin/${gpvi_mingw_triple}-g++-win32)
  set(CMAKE_CXX_COMPILER ${gpvi_mingw_triple}-g++-win32)
  set(CMAKE_C_COMPILER ${gpvi_mingw_triple}-gcc-win32)
else()
  set(CMAKE_CXX_COMPILER ${gpvi_mingw_triple}-g++)
endif()
set(CMAKE_RC_COMPILER ${gpvi_mingw_triple}-windres)
set(CMAKE_OBJDUMP ${gpvi_mingw_triple}-objdump CACHE FILEPATH "objdump of the target binutils")

set(CMAKE_FIND_ROOT_PATH /usr/${gpvi_mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built here run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${gpvi_wine_loader})
