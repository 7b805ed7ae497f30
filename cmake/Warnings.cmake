# Warnings are errors everywhere in our own code.
add_library(gpvi_warnings INTERFACE)
target_compile_options(gpvi_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wcast-align -Werror
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Wold-style-cast>)
