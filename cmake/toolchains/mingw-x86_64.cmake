# SPDX-License-Identifier: MIT
# Cross-builds for 64-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-x86-64).
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(gpvi_mingw_triple x86_64-w64-mingw32)
set(gpvi_wine_loader /usr/lib/wine/wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
