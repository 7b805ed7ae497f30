# cmake -P: the Debian symbols file of the runtime package from the export
# names catalogue_tool --names lists ("ORDINAL NAME" a line). Each export is
# given the upstream version that first had it.
#   -DNAMES=... -DLIBRARY=libGetPanoVersionInfo.so.1 -DPACKAGE=... -DDEV_PACKAGE=...
#   -DSINCE=1.0.0 -DOUTPUT=...
foreach(variable NAMES LIBRARY PACKAGE DEV_PACKAGE SINCE OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "DebianSymbols: ${variable} is not set")
  endif()
endforeach()

file(STRINGS ${NAMES} lines)
set(text "${LIBRARY} ${PACKAGE} #MINVER#\n* Build-Depends-Package: ${DEV_PACKAGE}\n")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^[0-9]+ ([A-Za-z_][A-Za-z0-9_]*)$")
    message(FATAL_ERROR "DebianSymbols: not an export line: ${line}")
  endif()
  list(APPEND names ${CMAKE_MATCH_1})
endforeach()
if(NOT names)
  message(FATAL_ERROR "DebianSymbols: no exports in ${NAMES}")
endif()
# dpkg-gensymbols keeps its lists in byte order.
list(SORT names)
foreach(name IN LISTS names)
  string(APPEND text " ${name}@Base ${SINCE}\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
