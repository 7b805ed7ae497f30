# SPDX-License-Identifier: MIT
# Compiles ru_RU.UTF-8 and ja_JP.UTF-8 into LOCPATH_DIR, named as Debian's
# locale-gen names them, for the code-page tests; nothing else is there.
# Without localedef, or the locales' sources, the folder stays empty and the
# tests that need it say so and are skipped.
#   cmake -DLOCPATH_DIR=... -P compile_locales.cmake
file(REMOVE_RECURSE ${LOCPATH_DIR})
file(MAKE_DIRECTORY ${LOCPATH_DIR})
find_program(gpvi_localedef localedef)
if(NOT gpvi_localedef)
  message(STATUS "localedef not found: the tests that need installed locales are skipped")
  return()
endif()
foreach(locale_entry "ru_RU;UTF-8;ru_RU.utf8" "ja_JP;UTF-8;ja_JP.utf8")
  list(GET locale_entry 0 source)
  list(GET locale_entry 1 charset)
  list(GET locale_entry 2 name)
  execute_process(COMMAND ${gpvi_localedef} -i ${source} -f ${charset} ${LOCPATH_DIR}/${name}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT EXISTS ${LOCPATH_DIR}/${name}/LC_CTYPE)
    message(STATUS "localedef could not compile ${name} (${result}): ${errors}")
    file(REMOVE_RECURSE ${LOCPATH_DIR}/${name})
  endif()
endforeach()
