# SPDX-License-Identifier: MIT
# cmake --install: the library, the public header, panoinfo, a pkg-config
# file and a CMake package, in the GNU directories under the prefix. On
# Linux the library comes with its SONAME links; on Windows the prefix is
# what a zip of the DLL holds: bin/ the DLL and panoinfo.exe, lib/ the import
# libraries for MinGW and for Microsoft's linker and the module definition
# they are made from, and the README and licence at the top.
# Components: runtime (the shared library), development, panoinfo. A cross
# build installs the same files: nothing here runs a program it built.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# A sanitized library loads only into a program that starts with the
# sanitizer runtime; ordinary hosts can't use it.
if(GPVI_SANITIZE)
  install(CODE "message(WARNING \"this build is instrumented (GPVI_SANITIZE=${GPVI_SANITIZE}): \
ordinary hosts cannot load the library installed from it; install a Release build\")")
endif()

set(gpvi_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/GetPanoVersionInfo)
set(gpvi_pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS GetPanoVersionInfo EXPORT GetPanoVersionInfoTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
    NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(EXPORT GetPanoVersionInfoTargets
  NAMESPACE GetPanoVersionInfo::
  DESTINATION ${gpvi_cmake_dir} COMPONENT development)
if(WIN32)
  # Made beside the DLL after each link (cmake/WindowsImportLibraries.cmake).
  install(FILES ${GPVI_MSVC_IMPORT_LIBRARY} DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT development)
  install(FILES ${GPVI_IMPORT_DEF} DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RENAME GetPanoVersionInfo.def COMPONENT development)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
    DESTINATION . COMPONENT runtime)
endif()

# Where the package finds the import library for Microsoft's linker: only
# the Windows package has one.
if(WIN32)
  set(gpvi_msvc_import_library ${CMAKE_INSTALL_LIBDIR}/GetPanoVersionInfo.lib)
  set(gpvi_config_paths PATH_VARS gpvi_msvc_import_library)
else()
  set(PACKAGE_gpvi_msvc_import_library "")
  set(gpvi_config_paths "")
endif()
configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/GetPanoVersionInfoConfig.cmake.in
  ${PROJECT_BINARY_DIR}/GetPanoVersionInfoConfig.cmake
  INSTALL_DESTINATION ${gpvi_cmake_dir} ${gpvi_config_paths})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/GetPanoVersionInfoConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/GetPanoVersionInfoConfig.cmake
  ${PROJECT_BINARY_DIR}/GetPanoVersionInfoConfigVersion.cmake
  DESTINATION ${gpvi_cmake_dir} COMPONENT development)

# The .pc file finds the prefix from its own place, so an install moved or
# made with `cmake --install --prefix` elsewhere still points at itself.
# Directories given as absolute paths are where they say, wherever it is.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(gpvi_pc_prefix "${CMAKE_INSTALL_PREFIX}")
  set(gpvi_pc_libdir "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(gpvi_pc_includedir "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH gpvi_pc_to_prefix
    /prefix/${gpvi_pkgconfig_dir} /prefix)
  set(gpvi_pc_prefix "\${pcfiledir}/${gpvi_pc_to_prefix}")
  set(gpvi_pc_libdir "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(gpvi_pc_includedir "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/GetPanoVersionInfo.pc.in
  ${PROJECT_BINARY_DIR}/GetPanoVersionInfo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/GetPanoVersionInfo.pc DESTINATION ${gpvi_pkgconfig_dir}
  COMPONENT development)

install(FILES ${PROJECT_SOURCE_DIR}/include/GetPanoVersionInfo.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
add_subdirectory(${PROJECT_SOURCE_DIR}/doc ${PROJECT_BINARY_DIR}/doc)  # the library's manual page

if(NOT TARGET panoinfo)
  return()
endif()
install(TARGETS panoinfo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT panoinfo)
if(NOT WIN32)
  # Compressed without a name or time stamp, as Debian ships manual pages.
  set(gpvi_man_page ${PROJECT_BINARY_DIR}/panoinfo.1.gz)
  add_custom_command(OUTPUT ${gpvi_man_page}
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/doc/panoinfo.1 > ${gpvi_man_page}
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/panoinfo.1
    COMMENT "Compressing the manual page")
  add_custom_target(gpvi_man_page ALL DEPENDS ${gpvi_man_page})
  install(FILES ${gpvi_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT panoinfo)
endif()
