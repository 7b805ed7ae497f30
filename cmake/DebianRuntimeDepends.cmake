# Included by cpack (CPACK_PROJECT_CONFIG_FILE): the Depends field of the
# runtime package, which is what dpkg-shlibdeps says the built library needs
# (the C and C++ runtimes). CPack's own run of dpkg-shlibdeps is off for that
# package, because with it CPack also writes maintainer scripts that call
# ldconfig, where the package has the ldconfig trigger instead.
# GPVI_RUNTIME_LIBRARY and GPVI_SHLIBDEPS_DIR are set by the including file.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(GPVI_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT GPVI_DPKG_SHLIBDEPS)
  message(FATAL_ERROR "the Debian packages need dpkg-shlibdeps (Debian: apt install dpkg-dev)")
endif()
# dpkg-shlibdeps wants to run where a debian/control is.
file(MAKE_DIRECTORY ${GPVI_SHLIBDEPS_DIR}/debian)
file(WRITE ${GPVI_SHLIBDEPS_DIR}/debian/control "")
execute_process(
  COMMAND ${GPVI_DPKG_SHLIBDEPS} -O ${GPVI_RUNTIME_LIBRARY}
  WORKING_DIRECTORY ${GPVI_SHLIBDEPS_DIR}
  OUTPUT_VARIABLE gpvi_substvars OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_VARIABLE gpvi_shlibdeps_error
  RESULT_VARIABLE gpvi_shlibdeps_result)
if(NOT gpvi_shlibdeps_result EQUAL 0 OR NOT gpvi_substvars MATCHES "^shlibs:Depends=(.+)$")
  message(FATAL_ERROR "dpkg-shlibdeps failed on ${GPVI_RUNTIME_LIBRARY}: ${gpvi_shlibdeps_error}")
endif()
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
