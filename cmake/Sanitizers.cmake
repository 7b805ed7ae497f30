# SPDX-License-Identifier: MIT
# GPVI_SANITIZE ("address;undefined", "thread", or empty): every target this
# project builds is compiled and linked with those sanitizers, and nothing
# else is: the flags are set on each of our targets, never on a directory, so
# a parent project that takes the library in is not instrumented by it.
if(NOT GPVI_SANITIZE)
  return()
endif()
if(WIN32)
  message(FATAL_ERROR "GPVI_SANITIZE is for the Linux builds")
endif()

list(JOIN GPVI_SANITIZE "," gpvi_sanitize_list)
set(gpvi_sanitize_compile
  -fsanitize=${gpvi_sanitize_list} -fno-omit-frame-pointer -fno-sanitize-recover=all)
set(gpvi_sanitize_link -fsanitize=${gpvi_sanitize_list})

# The targets that compile or link code, in this directory and all below it.
function(gpvi_targets_below directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    gpvi_targets_below(${subdirectory} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

gpvi_targets_below(${PROJECT_SOURCE_DIR} gpvi_all_targets)
foreach(target IN LISTS gpvi_all_targets)
  get_target_property(type ${target} TYPE)
  if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY)$")
    target_compile_options(${target} PRIVATE ${gpvi_sanitize_compile})
    if(NOT type MATCHES "^(STATIC|OBJECT)_LIBRARY$")
      target_link_options(${target} PRIVATE ${gpvi_sanitize_link})
    endif()
  endif()
endforeach()
