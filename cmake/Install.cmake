# cmake --install: the library with its SONAME links, the public header,
# panoinfo, a pkg-config file and a CMake package, in the GNU directories
# under the prefix. Linux only: the Windows DLL ships by other means.
if(WIN32 OR CMAKE_CROSSCOMPILING)
  return()
endif()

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
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT GetPanoVersionInfoTargets
  NAMESPACE GetPanoVersionInfo::
  DESTINATION ${gpvi_cmake_dir})

configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/GetPanoVersionInfoConfig.cmake.in
  ${PROJECT_BINARY_DIR}/GetPanoVersionInfoConfig.cmake
  INSTALL_DESTINATION ${gpvi_cmake_dir})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/GetPanoVersionInfoConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/GetPanoVersionInfoConfig.cmake
  ${PROJECT_BINARY_DIR}/GetPanoVersionInfoConfigVersion.cmake
  DESTINATION ${gpvi_cmake_dir})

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
install(FILES ${PROJECT_BINARY_DIR}/GetPanoVersionInfo.pc DESTINATION ${gpvi_pkgconfig_dir})

install(FILES ${PROJECT_SOURCE_DIR}/include/GetPanoVersionInfo.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(TARGETS panoinfo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
