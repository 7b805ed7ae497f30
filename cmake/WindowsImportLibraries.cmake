# SPDX-License-Identifier: MIT
# The DLL's two import libraries, made after each link from the module
# definition with the names the header makes a host ask for:
# libGetPanoVersionInfo.dll.a for MinGW (it replaces the one the linker
# writes, which on x86 holds only the undecorated names, so a host that uses
# the header's __stdcall declarations could not link), and
# GetPanoVersionInfo.lib for Microsoft's linker. Both import by the
# undecorated export names.
if(NOT WIN32)
  return()
endif()

string(REGEX REPLACE "gcc(-win32)?$" "dlltool" gpvi_dlltool_guess "${CMAKE_C_COMPILER}")
find_program(GPVI_DLLTOOL NAMES ${gpvi_dlltool_guess} dlltool REQUIRED)
find_program(GPVI_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
string(REGEX REPLACE "gcc(-win32)?$" "nm" gpvi_nm_guess "${CMAKE_C_COMPILER}")
find_program(GPVI_NM NAMES ${gpvi_nm_guess} REQUIRED)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(gpvi_llvm_machine i386)
else()
  set(gpvi_llvm_machine i386:x86-64)
endif()

set(gpvi_import_dir ${CMAKE_CURRENT_BINARY_DIR})
set(GPVI_IMPORT_DEF ${gpvi_import_dir}/GetPanoVersionInfo-import.def CACHE INTERNAL "")
set(GPVI_MSVC_IMPORT_LIBRARY ${gpvi_import_dir}/GetPanoVersionInfo.lib CACHE INTERNAL "")
add_custom_command(TARGET GetPanoVersionInfo POST_BUILD
  COMMAND ${CMAKE_COMMAND}
    -DDEF=${PROJECT_SOURCE_DIR}/GetPanoVersionInfo.def
    -DINCLUDE_DIR=${PROJECT_SOURCE_DIR}/include
    -DC_COMPILER=${CMAKE_C_COMPILER} -DNM=${GPVI_NM}
    -DWORK_DIR=${gpvi_import_dir}/import-probe -DOUTPUT=${GPVI_IMPORT_DEF}
    -P ${PROJECT_SOURCE_DIR}/cmake/DecorateModuleDefinition.cmake
  # dlltool writes the paths it is given into the library, and makes its
  # member names from the output path: relative names and a fixed prefix
  # keep the build folder out of it.
  COMMAND ${GPVI_DLLTOOL} --kill-at -d GetPanoVersionInfo-import.def -D GetPanoVersionInfo.dll
    --deterministic-libraries --temp-prefix GetPanoVersionInfo
    -l $<TARGET_LINKER_FILE_NAME:GetPanoVersionInfo>
  COMMAND ${GPVI_LLVM_DLLTOOL} -m ${gpvi_llvm_machine} -k -d ${GPVI_IMPORT_DEF}
    -D GetPanoVersionInfo.dll -l ${GPVI_MSVC_IMPORT_LIBRARY}
  WORKING_DIRECTORY ${gpvi_import_dir}
  BYPRODUCTS ${GPVI_IMPORT_DEF} ${GPVI_MSVC_IMPORT_LIBRARY}
  COMMENT "Writing the import libraries from the module definition"
  VERBATIM)
