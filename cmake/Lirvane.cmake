# Helpers shared by the build files of the platform modules, the application and the tests.

# lirvane_module(NAME [DEPS targets...] [LIBS libraries...])
# Builds every .cpp below the calling folder into the static library lirvane_NAME and
# adds it to the `platform` interface library.
function(lirvane_module name)
  cmake_parse_arguments(M "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(lirvane_${name} STATIC ${srcs})
  target_include_directories(lirvane_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(lirvane_${name} PUBLIC ${M_DEPS} ${M_LIBS})
  target_link_libraries(platform INTERFACE lirvane_${name})
  set_property(GLOBAL APPEND PROPERTY LIRVANE_MODULES ${name})
endfunction()

# lirvane_test_dir(TARGET DIR LINKS...) builds the tests below DIR into one executable
# and registers each test case with CTest.
function(lirvane_test_dir target dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${ARGN} lirvane_test_support GTest::gmock GTest::gtest_main)
  # Parameterised cases are named by their index: printed values can hold addresses.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
endfunction()
