# SPDX-License-Identifier: MIT
# GPVI_DEBUG_FILES (the zips' builds): the DLL and panoinfo.exe are built with
# debug information (DWARF; -g leaves the code GCC makes as it is), which is
# then kept apart: the install writes it with `objcopy --only-keep-debug` to
# bin/GetPanoVersionInfo.dll.debug and bin/panoinfo.exe.debug and gives the
# installed (stripped) files a .gnu_debuglink naming them. gdb, Dr. Mingw and llvm-symbolizer find them
# there, so a crash report's addresses become functions, files and lines,
# while the DLL a host ships holds no debug information at all. (MinGW's GCC
# writes no CodeView, so a PDB from ld would hold public names only.)
if(NOT WIN32)
  return()
endif()
option(GPVI_DEBUG_FILES
  "Build the DLL and panoinfo.exe with debug information, installed beside them as .debug files"
  OFF)
if(NOT GPVI_DEBUG_FILES)
  return()
endif()
if(NOT CMAKE_OBJCOPY)
  message(FATAL_ERROR "GPVI_DEBUG_FILES needs objcopy of the target's binutils (CMAKE_OBJCOPY)")
endif()

# The code of both: the libraries they are linked from as well.
foreach(target IN ITEMS gpvi_platform gpvi_pipeline gpvi_logic GetPanoVersionInfo
               panoinfo_core panoinfo_explain panoinfo)
  if(TARGET ${target})
    target_compile_options(${target} PRIVATE -g)
  endif()
endforeach()

# At install, after the file itself is installed (and stripped, with
# --strip): its debug information from the built file, and the link to it,
# named without a folder, as the tools look for it beside the file. An
# earlier install's link is replaced.
if(NOT GPVI_INSTALL)
  return()
endif()
foreach(target IN ITEMS GetPanoVersionInfo panoinfo)
  if(NOT TARGET ${target})
    continue()
  endif()
  if(target STREQUAL "panoinfo")
    set(component panoinfo)
  else()
    set(component runtime)
  endif()
  set(debug_file ${PROJECT_BINARY_DIR}/debug-files/$<TARGET_FILE_NAME:${target}>.debug)
  install(CODE "
    file(MAKE_DIRECTORY \"${PROJECT_BINARY_DIR}/debug-files\")
    execute_process(
      COMMAND \"${CMAKE_OBJCOPY}\" --only-keep-debug \"$<TARGET_FILE:${target}>\" \"${debug_file}\"
      COMMAND_ERROR_IS_FATAL ANY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\"
      TYPE FILE FILES \"${debug_file}\")
    execute_process(
      COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.gnu_debuglink
        --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug $<TARGET_FILE_NAME:${target}>
      WORKING_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\"
      COMMAND_ERROR_IS_FATAL ANY)"
    COMPONENT ${component})
endforeach()
