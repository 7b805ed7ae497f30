# SPDX-License-Identifier: MIT
# Debian packages, made with CPack from the install components (scripts/
# package.sh configures with -DCMAKE_INSTALL_PREFIX=/usr, so the library goes
# to /usr/lib/<multiarch>/, and runs cpack -G DEB), for the architecture the
# build is for, a cross build's too:
#   libgetpanoversioninfo1     the shared library (component runtime)
#   libgetpanoversioninfo-dev  header, .so link, pkg-config, CMake package
#   panoinfo                   the command-line host and its manual page
# The library's two packages are "Multi-Arch: same", so that the arm64 and the
# amd64 library can be installed side by side: every file they hold outside
# /usr/lib/<multiarch>/ is the same on every architecture. panoinfo is
# "Multi-Arch: foreign": it is a program, whose options and answers are the
# same on every architecture.
# Dependencies on system libraries come from dpkg-shlibdeps
# (cmake/DebianDepends.cmake). panoinfo loads the library at run time, where
# shlibdeps can't see it, so it names it.
# The runtime package carries what Debian's policy asks of a shared library:
# a shlibs and a symbols file (cmake/debian/symbols, whose versions come from
# the catalogue), and the ldconfig trigger instead of maintainer scripts that
# run ldconfig (which CPack writes for any package whose dependencies it finds
# itself, so dpkg-shlibdeps is run by cmake/DebianDepends.cmake instead).
# Every package has the machine-readable copyright file and the changelog of
# cmake/debian/; the development package has the README and the upstream
# changelog, compressed as Debian's policy asks.
if(WIN32)
  return()
endif()

set(gpvi_runtime_package libgetpanoversioninfo${PROJECT_VERSION_MAJOR})
set(gpvi_debian_release 1)
set(gpvi_debian_version ${PROJECT_VERSION}-${gpvi_debian_release})
set(GPVI_DEBIAN_MAINTAINER "GetPanoVersionInfo maintainers <maintainers@getpanoversioninfo.example>"
  CACHE STRING "The Maintainer of the Debian packages, as \"Name <address>\"")

# The Debian architecture of the files built: the build machine's own, or for
# a cross build the one of its target (CMAKE_LIBRARY_ARCHITECTURE, the GNU
# triple a cross toolchain file names).
if(CMAKE_CROSSCOMPILING)
  if(NOT CMAKE_LIBRARY_ARCHITECTURE)
    message(FATAL_ERROR "the Debian packages of a cross build need CMAKE_LIBRARY_ARCHITECTURE "
      "(the target's GNU triple, e.g. aarch64-linux-gnu) in the toolchain file")
  endif()
  set(gpvi_architecture_query dpkg-architecture -t${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH)
else()
  set(gpvi_architecture_query dpkg --print-architecture)
endif()
execute_process(COMMAND ${gpvi_architecture_query}
  OUTPUT_VARIABLE gpvi_debian_architecture OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET RESULT_VARIABLE gpvi_architecture_result)
if(NOT gpvi_architecture_result EQUAL 0 OR gpvi_debian_architecture STREQUAL "")
  # Without dpkg there are no Debian packages to make; the rest builds.
  return()
endif()

set(gpvi_debian_dir ${PROJECT_BINARY_DIR}/debian)
set(gpvi_debian_source ${CMAKE_CURRENT_LIST_DIR}/debian)
# Compressed without a name or time stamp, so that the same text gives the
# same bytes on every architecture ("Multi-Arch: same" needs that).
function(gpvi_compressed_doc source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9 -n -c ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${output}")
endfunction()
configure_file(${gpvi_debian_source}/changelog ${gpvi_debian_dir}/changelog.Debian @ONLY)
gpvi_compressed_doc(${gpvi_debian_dir}/changelog.Debian ${gpvi_debian_dir}/changelog.Debian.gz)
gpvi_compressed_doc(${PROJECT_SOURCE_DIR}/README.md ${gpvi_debian_dir}/README.md.gz)
gpvi_compressed_doc(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${gpvi_debian_dir}/changelog.gz)
add_custom_target(gpvi_debian_files ALL DEPENDS
  ${gpvi_debian_dir}/changelog.Debian.gz ${gpvi_debian_dir}/README.md.gz
  ${gpvi_debian_dir}/changelog.gz)

# The runtime package's control files.
file(WRITE ${gpvi_debian_dir}/runtime/shlibs
  "libGetPanoVersionInfo ${PROJECT_VERSION_MAJOR} ${gpvi_runtime_package} (>= ${gpvi_debian_version})\n")

# Each package carries the copyright file, the changelog and the one lintian
# override, with its reason (cmake/debian/lintian-overrides). They are
# Debian's files: installed into a package's component, never by a plain
# `cmake --install`.
foreach(component_package runtime:${gpvi_runtime_package}
        development:libgetpanoversioninfo-dev panoinfo:panoinfo)
  string(REPLACE ":" ";" component_package ${component_package})
  list(GET component_package 0 component)
  list(GET component_package 1 package)
  install(FILES ${gpvi_debian_source}/copyright ${gpvi_debian_dir}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${gpvi_debian_source}/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${package}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${gpvi_debian_dir}/README.md.gz ${gpvi_debian_dir}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libgetpanoversioninfo-dev COMPONENT development
  EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME GetPanoVersionInfo)
set(CPACK_PACKAGE_VENDOR "The GetPanoVersionInfo developers")
set(CPACK_PACKAGE_CONTACT "${GPVI_DEBIAN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GPVI_DEBIAN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SOURCE getpanoversioninfo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL runtime development panoinfo)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${gpvi_debian_release})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${gpvi_debian_architecture})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${gpvi_runtime_package})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
  "${gpvi_debian_dir}/runtime/shlibs;${gpvi_debian_source}/symbols;${gpvi_debian_source}/triggers")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "version information of an installed Pano, QV and Forge\n\
The GetPanoVersionInfo library finds the install directory of the Pano, QV\n\
and Forge programs in Win.ini and reads items of the programs' Windows\n\
version resources, as 25 plain C exports.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libgetpanoversioninfo-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${gpvi_runtime_package} (= ${gpvi_debian_version})")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "version information of an installed Pano, QV and Forge (development files)\n\
The C header, the link to the shared library, a pkg-config file and a CMake\n\
package (find_package(GetPanoVersionInfo)) for hosts that link the library.")

set(CPACK_DEBIAN_PANOINFO_PACKAGE_NAME panoinfo)
set(CPACK_DEBIAN_PANOINFO_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_PANOINFO_DESCRIPTION
  "show what the GetPanoVersionInfo library answers\n\
panoinfo loads the library as a host does and prints the answers of its\n\
queries, as lines, a table or JSON.")

# Read by cpack (CPACK_PROJECT_CONFIG_FILE): the packages' Depends from
# dpkg-shlibdeps; after the packages are made (CPACK_POST_BUILD_SCRIPTS),
# their Multi-Arch fields, which CPack does not write.
set(CPACK_PROJECT_CONFIG_FILE ${gpvi_debian_dir}/project-config.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianMultiArch.cmake)
if(CMAKE_CROSSCOMPILING)
  # The target's own libraries, which a cross toolchain keeps under its root.
  set(gpvi_target_library_dirs "")
  foreach(root IN LISTS CMAKE_SYSROOT CMAKE_FIND_ROOT_PATH)
    list(APPEND gpvi_target_library_dirs ${root}/lib ${root}/lib/${CMAKE_LIBRARY_ARCHITECTURE})
  endforeach()
else()
  set(gpvi_target_library_dirs "")
endif()
string(CONCAT gpvi_project_config
  "set(GPVI_DEBIAN_ARCHITECTURE \"${gpvi_debian_architecture}\")\n"
  "set(GPVI_MULTIARCH_TRIPLE \"${CMAKE_LIBRARY_ARCHITECTURE}\")\n"
  "set(GPVI_TARGET_LIBRARY_DIRS \"${gpvi_target_library_dirs}\")\n"
  "set(GPVI_RUNTIME_LIBRARY \"$<TARGET_FILE:GetPanoVersionInfo>\")\n"
  "set(GPVI_PANOINFO \"$<$<TARGET_EXISTS:panoinfo>:$<TARGET_FILE:panoinfo>>\")\n"
  "set(GPVI_LIBRARY_DEPENDENCY \"${gpvi_runtime_package} (= ${gpvi_debian_version})\")\n"
  "set(GPVI_SHLIBDEPS_DIR \"${gpvi_debian_dir}/shlibdeps\")\n"
  "set(GPVI_MULTI_ARCH \"${gpvi_runtime_package}=same;libgetpanoversioninfo-dev=same;"
  "panoinfo=foreign\")\n"
  "include(\"${CMAKE_CURRENT_LIST_DIR}/DebianDepends.cmake\")\n")
file(GENERATE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT "${gpvi_project_config}")

include(CPack)
