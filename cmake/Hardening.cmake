# Built as distributions build. On Linux: Debian's hardening flags (what
# dpkg-buildflags gives): the stack protector, _FORTIFY_SOURCE, format-string
# checks, and full RELRO with immediate binding, for the library and panoinfo.
# _FORTIFY_SOURCE works only in an optimised build and is at odds with the
# sanitizers, so the Debug test build goes without by default. On Windows:
# no time stamps in the DLL and panoinfo.exe, and no build folders in what
# they hold, so two builds of one commit give the same bytes.
if(WIN32)
  set(gpvi_harden_default ON)
elseif(CMAKE_BUILD_TYPE STREQUAL "Debug" OR GPVI_SANITIZE)
  set(gpvi_harden_default OFF)
else()
  set(gpvi_harden_default ON)
endif()
option(GPVI_HARDEN "Build with the distributions' hardening (Linux) or reproducibly (Windows)"
  ${gpvi_harden_default})

set(gpvi_hardened_targets gpvi_platform gpvi_pipeline gpvi_logic GetPanoVersionInfo panoinfo_core panoinfo)
if(NOT GPVI_HARDEN)
  return()
endif()

if(WIN32)
  set(gpvi_harden_compile
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
    -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
  set(gpvi_harden_link -Wl,--no-insert-timestamp)
else()
  set(gpvi_harden_compile
    -fstack-protector-strong
    -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2
    -Wformat -Werror=format-security)
  set(gpvi_harden_link -Wl,-z,relro -Wl,-z,now)
endif()
foreach(target IN LISTS gpvi_hardened_targets)
  if(TARGET ${target})
    target_compile_options(${target} PRIVATE ${gpvi_harden_compile})
    target_link_options(${target} PRIVATE ${gpvi_harden_link})
  endif()
endforeach()
