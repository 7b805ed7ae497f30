# SPDX-License-Identifier: MIT
# Included by cpack (CPACK_PROJECT_CONFIG_FILE): the Depends fields of the
# runtime package and of panoinfo, from what dpkg-shlibdeps says the built
# files need (the C and C++ runtimes), panoinfo's with the library it loads.
# CPack's own run of dpkg-shlibdeps is off, because with it CPack also writes
# maintainer scripts that call ldconfig, where the runtime package has the
# ldconfig trigger instead, and because it can't look at a cross build's files.
# For a cross build dpkg-shlibdeps is told the target architecture and where
# the cross toolchain keeps the target's C and C++ libraries; the shlibs
# and symbols files of Debian's cross packages name the packages either with
# the architecture ("libc6:arm64") or as the cross package itself
# ("libgcc-s1-arm64-cross"): both stand for the package of that architecture
# (libc6, libgcc-s1), which is what a package built for it depends on.
# GPVI_DEBIAN_ARCHITECTURE, GPVI_MULTIARCH_TRIPLE, GPVI_TARGET_LIBRARY_DIRS,
# GPVI_RUNTIME_LIBRARY, GPVI_PANOINFO, GPVI_LIBRARY_DEPENDENCY and
# GPVI_SHLIBDEPS_DIR are set by the including file.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(GPVI_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT GPVI_DPKG_SHLIBDEPS)
  message(FATAL_ERROR "the Debian packages need dpkg-shlibdeps (Debian: apt install dpkg-dev)")
endif()

function(gpvi_shlib_depends file out)
  # dpkg-shlibdeps wants to run where a debian/control is.
  file(MAKE_DIRECTORY ${GPVI_SHLIBDEPS_DIR}/debian)
  file(WRITE ${GPVI_SHLIBDEPS_DIR}/debian/control "")
  set(search "")
  foreach(directory IN LISTS GPVI_TARGET_LIBRARY_DIRS)
    list(APPEND search -l${directory})
  endforeach()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${GPVI_DEBIAN_ARCHITECTURE}
      DEB_HOST_MULTIARCH=${GPVI_MULTIARCH_TRIPLE}
      ${GPVI_DPKG_SHLIBDEPS} ${search} -O ${file}
    WORKING_DIRECTORY ${GPVI_SHLIBDEPS_DIR}
    OUTPUT_VARIABLE substvars OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_VARIABLE error
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT substvars MATCHES "^shlibs:Depends=(.+)$")
    message(FATAL_ERROR "dpkg-shlibdeps failed on ${file}: ${error}")
  endif()
  set(depends "${CMAKE_MATCH_1}")
  foreach(qualifier ":${GPVI_DEBIAN_ARCHITECTURE}" "-${GPVI_DEBIAN_ARCHITECTURE}-cross")
    string(REPLACE "${qualifier}" "" depends "${depends}")
  endforeach()
  set(${out} "${depends}" PARENT_SCOPE)
endfunction()

gpvi_shlib_depends(${GPVI_RUNTIME_LIBRARY} CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS)
if(GPVI_PANOINFO)
  gpvi_shlib_depends(${GPVI_PANOINFO} gpvi_panoinfo_depends)
  set(CPACK_DEBIAN_PANOINFO_PACKAGE_DEPENDS "${GPVI_LIBRARY_DEPENDENCY}, ${gpvi_panoinfo_depends}")
endif()
