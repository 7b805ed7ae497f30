# Debian packages, made with CPack from the install components (scripts/
# package.sh configures with -DCMAKE_INSTALL_PREFIX=/usr, so the library goes
# to /usr/lib/<multiarch>/, and runs cpack -G DEB):
#   libgetpanoversioninfo1     the shared library (component runtime)
#   libgetpanoversioninfo-dev  header, .so link, pkg-config, CMake package
#   panoinfo                   the command-line host and its manual page
# Dependencies on system libraries come from dpkg-shlibdeps. panoinfo loads
# the library at run time, where shlibdeps can't see it, so it names it.
if(WIN32 OR CMAKE_CROSSCOMPILING)
  return()
endif()

set(gpvi_runtime_package libgetpanoversioninfo${PROJECT_VERSION_MAJOR})
set(gpvi_debian_release 1)
set(gpvi_debian_version ${PROJECT_VERSION}-${gpvi_debian_release})

# Each package carries the licence as its copyright file.
foreach(component_package runtime:${gpvi_runtime_package}
        development:libgetpanoversioninfo-dev panoinfo:panoinfo)
  string(REPLACE ":" ";" component_package ${component_package})
  list(GET component_package 0 component)
  list(GET component_package 1 package)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
    RENAME copyright COMPONENT ${component})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libgetpanoversioninfo-dev COMPONENT development)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME GetPanoVersionInfo)
set(CPACK_PACKAGE_VENDOR "The GetPanoVersionInfo developers")
set(CPACK_PACKAGE_CONTACT "The GetPanoVersionInfo developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL runtime development panoinfo)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${gpvi_debian_release})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${gpvi_runtime_package})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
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
