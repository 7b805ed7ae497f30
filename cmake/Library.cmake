# SPDX-License-Identifier: MIT
# The shared library itself: libGetPanoVersionInfo.so on Linux, exporting the
# catalogue's 25 names and nothing else; GetPanoVersionInfo.dll on Windows,
# whose exports the module definition fixes.
add_library(GetPanoVersionInfo SHARED)
# The name a host links to, the same whether the library came from
# find_package or from add_subdirectory/FetchContent.
add_library(GetPanoVersionInfo::GetPanoVersionInfo ALIAS GetPanoVersionInfo)
target_link_libraries(GetPanoVersionInfo PRIVATE gpvi_logic gpvi_warnings)
target_include_directories(GetPanoVersionInfo PUBLIC
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

if(WIN32)
  set_target_properties(GetPanoVersionInfo PROPERTIES PREFIX "" OUTPUT_NAME GetPanoVersionInfo)
  target_sources(GetPanoVersionInfo PRIVATE ${PROJECT_SOURCE_DIR}/GetPanoVersionInfo.def)
  # The DLL's own version resource, from the project version.
  set(gpvi_copyright_years 2026)
  configure_file(${PROJECT_SOURCE_DIR}/GetPanoVersionInfo.rc.in
    ${PROJECT_BINARY_DIR}/GetPanoVersionInfo.rc @ONLY)
  target_sources(GetPanoVersionInfo PRIVATE ${PROJECT_BINARY_DIR}/GetPanoVersionInfo.rc)
  # No import library of version.dll: the version functions are taken from
  # the system folder at run time (src/platform/windows/version_functions.cpp),
  # so no version.dll in a host's folder is ever loaded in its place.
  target_link_options(GetPanoVersionInfo PRIVATE
    # The runtimes go inside the DLL, so a host needs nothing but system DLLs.
    -static -static-libgcc -static-libstdc++
    # On x86 the module definition's undecorated names bind to the __stdcall
    # symbols (Name@N); both switches keep the @N out of the export table.
    -Wl,--enable-stdcall-fixup -Wl,--kill-at
    -Wl,--no-undefined)
else()
  # The catalogue's names and nothing else, from the list kept beside the
  # module definition (a test holds both to the catalogue).
  set(gpvi_version_script ${PROJECT_SOURCE_DIR}/GetPanoVersionInfo.map)
  target_link_options(GetPanoVersionInfo PRIVATE
    -Wl,--version-script=${gpvi_version_script} -Wl,--no-undefined)
  set_target_properties(GetPanoVersionInfo PROPERTIES
    LINK_DEPENDS ${gpvi_version_script}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})
endif()
include(${PROJECT_SOURCE_DIR}/cmake/WindowsImportLibraries.cmake)
