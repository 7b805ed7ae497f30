# SPDX-License-Identifier: MIT
# cmake -P: writes the module definition the import libraries are made from.
# Its names are the symbols a host that includes GetPanoVersionInfo.h asks
# for: on x86 the __stdcall names (TQGetPanoCompanyName@0, PasteFunc@8),
# which dlltool's kill-at then maps to the DLL's undecorated exports; on x64
# the plain names. The decoration is read from what the compiler makes of
# the header itself, so it can't drift from the declarations.
#
# -DDEF=GetPanoVersionInfo.def -DINCLUDE_DIR=include -DC_COMPILER=... -DNM=...
# -DWORK_DIR=... -DOUTPUT=...
foreach(variable DEF INCLUDE_DIR C_COMPILER NM WORK_DIR OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "DecorateModuleDefinition: ${variable} is not set")
  endif()
endforeach()

file(STRINGS ${DEF} def_lines)
set(names "")
set(ordinals "")
set(library_line "")
foreach(line IN LISTS def_lines)
  if(line MATCHES "^LIBRARY")
    set(library_line "${line}")
  elseif(line MATCHES "^[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]+@([0-9]+)")
    list(APPEND names ${CMAKE_MATCH_1})
    list(APPEND ordinals ${CMAKE_MATCH_2})
  endif()
endforeach()
if(NOT names)
  message(FATAL_ERROR "DecorateModuleDefinition: no exports in ${DEF}")
endif()

# A host's reference to each export, as the header declares it.
file(MAKE_DIRECTORY ${WORK_DIR})
set(probe "#include <GetPanoVersionInfo.h>\nvoid gpvi_probe(void (*use)(const void*));\n")
string(APPEND probe "void gpvi_probe(void (*use)(const void*)) {\n")
foreach(name IN LISTS names)
  string(APPEND probe "  use((const void*)&${name});\n")
endforeach()
string(APPEND probe "}\n")
file(WRITE ${WORK_DIR}/probe.c "${probe}")
execute_process(
  COMMAND ${C_COMPILER} -c -I${INCLUDE_DIR} ${WORK_DIR}/probe.c -o ${WORK_DIR}/probe.o
  RESULT_VARIABLE compiled ERROR_VARIABLE compile_error)
if(NOT compiled EQUAL 0)
  message(FATAL_ERROR "DecorateModuleDefinition: the probe does not compile: ${compile_error}")
endif()
execute_process(COMMAND ${NM} -u ${WORK_DIR}/probe.o
  OUTPUT_VARIABLE undefined RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "DecorateModuleDefinition: ${NM} failed")
endif()

set(text "; Made from GetPanoVersionInfo.def: each export under the symbol a host\n")
string(APPEND text "; that includes GetPanoVersionInfo.h links to. Import libraries are made\n")
string(APPEND text "; from it with the decoration removed from the imported names, e.g.\n")
string(APPEND text ";   dlltool -k -d GetPanoVersionInfo.def -l libGetPanoVersionInfo.dll.a\n")
string(APPEND text "${library_line}\nEXPORTS\n")
list(LENGTH names count)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  list(GET names ${index} name)
  list(GET ordinals ${index} ordinal)
  # __imp__Name@8 (x86: the C prefix "_" and the argument bytes) or __imp_Name.
  if(undefined MATCHES "__imp__?(${name}(@[0-9]+)?)[\r\n]")
    set(symbol ${CMAKE_MATCH_1})
  else()
    message(FATAL_ERROR "DecorateModuleDefinition: the header does not declare ${name} for import")
  endif()
  string(APPEND text "    ${symbol} @${ordinal}\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
