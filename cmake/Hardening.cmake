# SPDX-License-Identifier: MIT
# Built as distributions build. On Linux: Debian's hardening flags (what
# dpkg-buildflags gives): the stack protector, _FORTIFY_SOURCE, format-string
# checks, and full RELRO with immediate binding, for the library and panoinfo.
# Each is added only where the flags the build was given (CXXFLAGS and
# LDFLAGS, or CMAKE_CXX_FLAGS and the linker flags, with those of the build
# type) say nothing of it, so a distribution's own choice stands: a
# _FORTIFY_SOURCE level it gives is kept, and a stack protector or RELRO it
# sets is neither repeated nor weakened. A compiler that fortifies by itself
# keeps its level too.
# _FORTIFY_SOURCE works only in an optimised build (glibc warns without -O)
# and is at odds with the sanitizers, so it is given to the optimised
# configurations only, and a sanitized build goes without hardening. On
# Windows: no time stamps in the DLL and panoinfo.exe, and no build folders
# in what they hold, so two builds of one commit give the same bytes. In a
# parent project the library is built with the parent's flags alone.
if(NOT PROJECT_IS_TOP_LEVEL)
  set(gpvi_harden_default OFF)
elseif(WIN32)
  set(gpvi_harden_default ON)
elseif(GPVI_SANITIZE)
  set(gpvi_harden_default OFF)
else()
  set(gpvi_harden_default ON)
endif()
option(GPVI_HARDEN "Build with the distributions' hardening (Linux) or reproducibly (Windows)"
  ${gpvi_harden_default})

set(gpvi_hardened_targets gpvi_platform gpvi_pipeline gpvi_logic GetPanoVersionInfo
  panoinfo_core panoinfo_explain panoinfo)
if(NOT GPVI_HARDEN)
  return()
endif()

if(WIN32)
  set(gpvi_harden_compile
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
    -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
  foreach(target IN LISTS gpvi_hardened_targets)
    if(TARGET ${target})
      target_compile_options(${target} PRIVATE ${gpvi_harden_compile})
      target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
    endif()
  endforeach()
  return()
endif()

# The flags given for every configuration and for the one being built.
string(TOUPPER "${CMAKE_BUILD_TYPE}" gpvi_build_type)
set(gpvi_given_compile " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${gpvi_build_type}} ")
foreach(kind SHARED EXE)
  set(gpvi_given_link_${kind}
    " ${CMAKE_${kind}_LINKER_FLAGS} ${CMAKE_${kind}_LINKER_FLAGS_${gpvi_build_type}} ")
endforeach()

set(gpvi_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
set(gpvi_harden_compile "")
if(NOT gpvi_given_compile MATCHES "[ ]-f(no-)?stack-protector")
  list(APPEND gpvi_harden_compile -fstack-protector-strong)
endif()
if(NOT gpvi_given_compile MATCHES "[ ,]-[DU] ?_FORTIFY_SOURCE")
  # Some compilers define it themselves when optimising; their level stays.
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS -O2)
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles("#ifndef _FORTIFY_SOURCE\n#error not fortified\n#endif\nint main() {}"
    GPVI_COMPILER_FORTIFIES)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_QUIET)
  if(NOT GPVI_COMPILER_FORTIFIES)
    list(APPEND gpvi_harden_compile $<${gpvi_optimised}:-D_FORTIFY_SOURCE=2>)
  endif()
endif()
# -Werror=format-security needs -Wformat, and a -Wno-format given must win:
# both or neither.
if(NOT gpvi_given_compile MATCHES "[ ]-W(no-)?(error=)?format")
  list(APPEND gpvi_harden_compile -Wformat -Werror=format-security)
endif()

# "-Wl,-z,relro", "-Wl,-z,relro,-z,now", "-Wl,-znow" and "-z now" all count.
foreach(kind SHARED EXE)
  set(gpvi_harden_link_${kind} "")
  if(NOT gpvi_given_link_${kind} MATCHES "-z[ ,]?(no)?relro[ ,]")
    list(APPEND gpvi_harden_link_${kind} -Wl,-z,relro)
  endif()
  if(NOT gpvi_given_link_${kind} MATCHES "-z[ ,]?(now|lazy)[ ,]")
    list(APPEND gpvi_harden_link_${kind} -Wl,-z,now)
  endif()
endforeach()

foreach(target IN LISTS gpvi_hardened_targets)
  if(NOT TARGET ${target})
    continue()
  endif()
  target_compile_options(${target} PRIVATE ${gpvi_harden_compile})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    target_link_options(${target} PRIVATE ${gpvi_harden_link_SHARED})
  elseif(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE ${gpvi_harden_link_EXE})
  endif()
endforeach()
