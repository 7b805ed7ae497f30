# SPDX-License-Identifier: MIT
# The warnings our own code is built with, linked into each of our targets.
# They are errors only when asked (GPVI_WERROR, which every developer preset
# and test stage sets; CMAKE_COMPILE_WARNING_AS_ERROR does the same through
# CMake), so a compiler newer than the ones the code is checked with cannot
# fail a user's build over a new warning.
add_library(gpvi_warnings INTERFACE)
target_compile_options(gpvi_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wcast-align
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Wold-style-cast>
  $<$<BOOL:${GPVI_WERROR}>:-Werror>)
