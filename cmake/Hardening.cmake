# Built as distributions build. On Linux: Debian's hardening flags (what
# dpkg-buildflags gives): the stack protector, _FORTIFY_SOURCE, format-string
# checks, and full RELRO with immediate binding, for the library and panoinfo.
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
  set(gpvi_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  set(gpvi_harden_compile
    -fstack-protector-strong
    $<${gpvi_optimised}:-U_FORTIFY_SOURCE> $<${gpvi_optimised}:-D_FORTIFY_SOURCE=2>
    -Wformat -Werror=format-security)
  set(gpvi_harden_link -Wl,-z,relro -Wl,-z,now)
endif()
foreach(target IN LISTS gpvi_hardened_targets)
  if(TARGET ${target})
    target_compile_options(${target} PRIVATE ${gpvi_harden_compile})
    target_link_options(${target} PRIVATE ${gpvi_harden_link})
  endif()
endforeach()
