# SPDX-License-Identifier: MIT
# Cross-builds for 32-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-i686).
set(CMAKE_SYSTEM_PROCESSOR x86)
set(gpvi_mingw_triple i686-w64-mingw32)
set(gpvi_wine_loader /usr/lib/wine/wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
