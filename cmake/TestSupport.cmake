# The PE and version-resource writer in tests/support, as a library that the
# tests and the demo generator in tools/demo both link. Defined once,
# whichever of them asks first.
include_guard(GLOBAL)

file(GLOB gpvi_test_support_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
add_library(gpvi_test_support STATIC ${gpvi_test_support_sources})
target_include_directories(gpvi_test_support PUBLIC
  ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(gpvi_test_support PRIVATE gpvi_warnings)
