# Debian packages, made with CPack from the install components (scripts/
# package.sh configures with -DCMAKE_INSTALL_PREFIX=/usr, so the library goes
# to /usr/lib/<multiarch>/, and runs cpack -G DEB):
#   libgetpanoversioninfo1     the shared library (component runtime)
#   libgetpanoversioninfo-dev  header, .so link, pkg-config, CMake package
#   panoinfo                   the command-line host and its manual page
# Dependencies on system libraries come from dpkg-shlibdeps. panoinfo loads
# the library at run time, where shlibdeps can't see it, so it names it.
# The runtime package carries what Debian's policy asks of a shared library:
# a shlibs and a symbols file, and the ldconfig trigger instead of
# maintainer scripts that run ldconfig (which CPack writes for any package
# whose shared objects it inspects itself, so for this one package
# dpkg-shlibdeps is run by cmake/DebianRuntimeDepends.cmake instead).
# Every package has the changelog of cmake/debian/changelog.
if(WIN32 OR CMAKE_CROSSCOMPILING)
  return()
endif()

set(gpvi_runtime_package libgetpanoversioninfo${PROJECT_VERSION_MAJOR})
set(gpvi_debian_release 1)
set(gpvi_debian_version ${PROJECT_VERSION}-${gpvi_debian_release})
set(GPVI_DEBIAN_MAINTAINER "GetPanoVersionInfo maintainers <maintainers@getpanoversioninfo.example>"
  CACHE STRING "The Maintainer of the Debian packages, as \"Name <address>\"")
# The release that first had the exports: all of them date from 1.0.0. An
# export added later is listed with the version that brings it.
set(gpvi_symbols_since 1.0.0)

set(gpvi_debian_dir ${PROJECT_BINARY_DIR}/debian)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog ${gpvi_debian_dir}/changelog.Debian @ONLY)
set(gpvi_changelog ${gpvi_debian_dir}/changelog.Debian.gz)
add_custom_command(OUTPUT ${gpvi_changelog}
  COMMAND gzip -9 -n -c ${gpvi_debian_dir}/changelog.Debian > ${gpvi_changelog}
  DEPENDS ${gpvi_debian_dir}/changelog.Debian
  COMMENT "Compressing the Debian changelog")

# The runtime package's control files.
file(WRITE ${gpvi_debian_dir}/runtime/shlibs
  "libGetPanoVersionInfo ${PROJECT_VERSION_MAJOR} ${gpvi_runtime_package} (>= ${gpvi_debian_version})\n")
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/triggers ${gpvi_debian_dir}/runtime/triggers COPYONLY)
set(gpvi_symbols ${gpvi_debian_dir}/runtime/symbols)
add_custom_command(OUTPUT ${gpvi_symbols}
  COMMAND catalogue_tool --names > ${gpvi_debian_dir}/export-names.txt
  COMMAND ${CMAKE_COMMAND} -DNAMES=${gpvi_debian_dir}/export-names.txt
    -DLIBRARY=libGetPanoVersionInfo.so.${PROJECT_VERSION_MAJOR} -DPACKAGE=${gpvi_runtime_package}
    -DDEV_PACKAGE=libgetpanoversioninfo-dev -DSINCE=${gpvi_symbols_since} -DOUTPUT=${gpvi_symbols}
    -P ${CMAKE_CURRENT_LIST_DIR}/DebianSymbols.cmake
  DEPENDS catalogue_tool ${CMAKE_CURRENT_LIST_DIR}/DebianSymbols.cmake
  COMMENT "Writing the Debian symbols file from the catalogue")
add_custom_target(gpvi_debian_files ALL DEPENDS ${gpvi_changelog} ${gpvi_symbols})

# Each package carries the licence as its copyright file, the changelog, and
# the one lintian override, with its reason (cmake/debian/lintian-overrides).
# They are Debian's files: installed into a package's component, never by a
# plain `cmake --install`.
foreach(component_package runtime:${gpvi_runtime_package}
        development:libgetpanoversioninfo-dev panoinfo:panoinfo)
  string(REPLACE ":" ";" component_package ${component_package})
  list(GET component_package 0 component)
  list(GET component_package 1 package)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
    RENAME copyright COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${gpvi_changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${package}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/README.md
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
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${gpvi_runtime_package})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
  "${gpvi_debian_dir}/runtime/shlibs;${gpvi_symbols};${gpvi_debian_dir}/runtime/triggers")
# Read by cpack: the runtime package's Depends from dpkg-shlibdeps.
set(CPACK_PROJECT_CONFIG_FILE ${gpvi_debian_dir}/project-config.cmake)
string(CONCAT gpvi_project_config
  "set(GPVI_RUNTIME_LIBRARY \"$<TARGET_FILE:GetPanoVersionInfo>\")\n"
  "set(GPVI_SHLIBDEPS_DIR \"${gpvi_debian_dir}/shlibdeps\")\n"
  "include(\"${CMAKE_CURRENT_LIST_DIR}/DebianRuntimeDepends.cmake\")\n")
file(GENERATE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT "${gpvi_project_config}")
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
set(CPACK_DEBIAN_PANOINFO_PACKAGE_DEPENDS "${gpvi_runtime_package} (= ${gpvi_debian_version})")
set(CPACK_COMPONENT_PANOINFO_DESCRIPTION
  "show what the GetPanoVersionInfo library answers\n\
panoinfo loads the library as a host does and prints the answers of its\n\
queries, as lines, a table or JSON.")

include(CPack)
