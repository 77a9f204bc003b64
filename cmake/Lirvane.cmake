# Helpers shared by the build files of the platform modules, the application and the tests.

# lirvane_module(NAME [NO_PCH] [BATCH N] [DEPS targets...] [LIBS libraries...])
# Builds every .cpp below the calling folder into the static library lirvane_NAME and
# adds it to the `platform` interface library. NO_PCH for a module whose options differ from the
# other libraries' (see lirvane_precompiled); BATCH for the most files of a unity batch when not
# LIRVANE_UNITY_BATCH (see lirvane_unity).
function(lirvane_module name)
  cmake_parse_arguments(M "NO_PCH" "BATCH" "DEPS;LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(lirvane_${name} STATIC ${srcs})
  if(M_BATCH)
    lirvane_unity(lirvane_${name} BATCH ${M_BATCH})
  else()
    lirvane_unity(lirvane_${name})
  endif()
  if(NOT M_NO_PCH)
    lirvane_precompiled(lirvane_${name})
  endif()
  target_include_directories(lirvane_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(lirvane_${name} PUBLIC ${M_DEPS} ${M_LIBS})
  target_link_libraries(platform INTERFACE lirvane_${name})
  set_property(GLOBAL APPEND PROPERTY LIRVANE_MODULES ${name})
  lirvane_layer_check(lirvane_${name})
endfunction()

# lirvane_layer_check(LIBRARY) links every object of a static library with only the libraries
# it declares. A program pulls from a static library just the objects it references, so a file
# that calls into an undeclared module could otherwise go unnoticed until some program uses it.
# The objects are linked one by one rather than as a whole archive, which CMake refuses for a
# library that links back to itself through others (static libraries may depend on each other
# in a cycle); the archive that then comes along adds nothing, its objects being there already.
# No test needs these programs, so they are left out of the default build (about a minute of
# linking) and built by the target layer_checks, which CI builds after the tests (ci_extras).
function(lirvane_layer_check library)
  add_executable(${library}_layers EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/layer_check.cpp
                                   $<TARGET_OBJECTS:${library}>)
  set_property(GLOBAL APPEND PROPERTY LIRVANE_LAYER_CHECKS ${library}_layers)
  target_link_libraries(${library}_layers PRIVATE ${library})
  # The program is never run: its debug information would only be copied, and lld's threads
  # would cost more CPU than they save while the build runs other steps beside it.
  if(LIRVANE_HAVE_LLD)
    target_link_options(${library}_layers PRIVATE -Wl,--strip-debug -Wl,--threads=1)
  endif()
endfunction()

# lirvane_unity(TARGET [BATCH N] [FOLDERS ROOT]) compiles the target's files in batches (a unity
# build): the headers they share, the JSON library above all, are parsed and the inline functions
# and templates they use instantiated, optimised and written out once per batch rather than once
# per file. That part costs each batch as much as compiling one file of its own, so batches are
# large: at most N files (LIRVANE_UNITY_BATCH by default), the files shared out evenly among as few
# batches as that allows. Names declared at file scope must therefore differ between the files of
# a target; the test UnityBuildNames checks that.
# With FOLDERS ROOT, batches never mix the files of two sub-folders of ROOT, so that names need
# only differ within a folder.
set(LIRVANE_UNITY_BATCH 48 CACHE STRING "The most files a library compiles in one batch")
set(LIRVANE_UNITY_TEST_BATCH 48 CACHE STRING "The most files a test program compiles in one batch")
# A library's files share much of what they instantiate (their own classes' inline functions and
# templates on top of the outside libraries'), so batches are large: one batch instead of two took
# a fifth to a third less CPU time for the application's libraries, the foundation, the user
# interface and the local service. Optimised code stops gaining at about forty files (the user
# interface in one batch of 80 took a third more than in two of 40), and the image pipeline's
# kernels sooner (see gpu); the application's libraries, mostly unoptimised glue, gain up to
# seventy (the controls' 71 files: 31 CPU-seconds in one batch, 50 in two).
set(LIRVANE_UNITY_APP_BATCH 72 CACHE STRING
    "The most files an application library compiles in one batch")
function(lirvane_unity target)
  cmake_parse_arguments(U "" "FOLDERS;BATCH" "" ${ARGN})
  if(NOT U_BATCH)
    set(U_BATCH ${LIRVANE_UNITY_BATCH})
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${LIRVANE_UNITY_BUILD}
                        UNITY_BUILD_MODE GROUP)
  get_target_property(all_srcs ${target} SOURCES)
  set(srcs)
  foreach(src ${all_srcs})
    get_source_file_property(skip ${src} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(src MATCHES "\\.cpp$" AND NOT skip)
      list(APPEND srcs ${src})
    endif()
  endforeach()
  list(SORT srcs)
  # Each folder's files in order, then split into ceil(count / N) runs of nearly equal length.
  set(folders)
  foreach(src ${srcs})
    set(folder all)
    if(U_FOLDERS)
      file(RELATIVE_PATH rel ${U_FOLDERS} ${src})
      string(REGEX REPLACE "/.*" "" folder "${rel}")
      string(MAKE_C_IDENTIFIER "${folder}" folder)
    endif()
    list(APPEND folders ${folder})
    list(APPEND files_${folder} ${src})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(folder ${folders})
    list(LENGTH files_${folder} count)
    math(EXPR batches "(${count} + ${U_BATCH} - 1) / ${U_BATCH}")
    set(index 0)
    foreach(src ${files_${folder}})
      math(EXPR batch "${index} * ${batches} / ${count}")
      math(EXPR index "${index} + 1")
      set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES
                                  UNITY_GROUP "${folder}_${batch}")
    endforeach()
  endforeach()
  if(LIRVANE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A .cpp included into a batch is no longer the main file, and GCC then takes its
    # classes with members of file-local types for header classes.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Precompiled headers: the standard library's and the JSON library's headers (and for the tests
# GoogleTest's) take most of the parsing of every batch, so they are parsed once per build into
# one precompiled header for the libraries and programs and one for the test programs, which
# every such target reuses. A target that reuses one must compile with the same options as the
# target that made it (lirvane_precompiled() takes care of -pthread); where they differ GCC
# refuses the header with -Winvalid-pch, which -Werror turns into an error.
# Only headers from outside the project are precompiled: ours change too often.
# Made for GCC (its -Winvalid-pch check is what keeps the reuse honest); other compilers parse.
option(LIRVANE_PCH "Precompile the standard and outside libraries' headers" ON)
if(LIRVANE_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(LIRVANE_USE_PCH ON)
else()
  set(LIRVANE_USE_PCH OFF)
endif()
set(LIRVANE_PCH_HEADERS <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib>
    <cstring> <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <set> <sstream>
    <string> <string_view> <thread> <unordered_map> <utility> <vector> <nlohmann/json.hpp>)
set(LIRVANE_PCH_TEST_HEADERS ${LIRVANE_PCH_HEADERS} <gmock/gmock.h> <gtest/gtest.h>)

# lirvane_precompiled_headers() makes the targets whose precompiled headers the others reuse; to
# be called at the top of the project, after the compile options every target shares.
function(lirvane_precompiled_headers)
  if(NOT LIRVANE_USE_PCH)
    return()
  endif()
  set(source ${PROJECT_BINARY_DIR}/lirvane_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled headers' own translation unit.\n")
  find_package(nlohmann_json 3.10 REQUIRED)
  add_library(lirvane_pch OBJECT ${source})
  target_link_libraries(lirvane_pch PRIVATE nlohmann_json::nlohmann_json)
  target_compile_options(lirvane_pch PRIVATE -pthread)
  target_precompile_headers(lirvane_pch PRIVATE ${LIRVANE_PCH_HEADERS})
  if(LIRVANE_GLUE_UNOPTIMISED)
    add_library(lirvane_pch_glue OBJECT ${source})
    target_link_libraries(lirvane_pch_glue PRIVATE nlohmann_json::nlohmann_json)
    target_compile_options(lirvane_pch_glue PRIVATE -pthread ${LIRVANE_GLUE_OPTIONS})
    target_precompile_headers(lirvane_pch_glue PRIVATE ${LIRVANE_PCH_HEADERS})
  endif()
  if(LIRVANE_TESTS)
    find_package(GTest REQUIRED)
    add_library(lirvane_pch_test OBJECT ${source})
    target_link_libraries(lirvane_pch_test PRIVATE nlohmann_json::nlohmann_json GTest::gmock
                                                   GTest::gtest)
    target_compile_options(lirvane_pch_test PRIVATE -pthread ${LIRVANE_TEST_OPTIONS})
    target_precompile_headers(lirvane_pch_test PRIVATE ${LIRVANE_PCH_TEST_HEADERS})
  endif()
endfunction()

# lirvane_precompiled(TARGET [TEST|GLUE]) makes TARGET reuse the precompiled header of the
# libraries (with TEST of the test programs, with GLUE of the unoptimised libraries, see
# lirvane_glue()).
function(lirvane_precompiled target)
  cmake_parse_arguments(P "TEST;GLUE" "" "" ${ARGN})
  if(NOT LIRVANE_USE_PCH)
    return()
  endif()
  target_compile_options(${target} PRIVATE -pthread)
  if(P_TEST)
    target_precompile_headers(${target} REUSE_FROM lirvane_pch_test)
  elseif(P_GLUE)
    target_precompile_headers(${target} REUSE_FROM lirvane_pch_glue)
  else()
    target_precompile_headers(${target} REUSE_FROM lirvane_pch)
  endif()
endfunction()

# The test code itself needs no optimisation (the code under test keeps its own).
set(LIRVANE_TEST_OPTIONS $<$<CONFIG:Debug>:-O0>)
# GCC's collected heap keeps its default thresholds for test batches. Collecting later saved a
# few percent of a batch's CPU when it compiled alone, but the batches then peaked near 2.7 GB
# each; with six of them compiling at once the page faults cost more than the collections saved
# (77 against 68 CPU-seconds a batch).

# lirvane_glue(TARGET) compiles a library of glue code (screens and their controllers, models,
# the service's calls: little that runs long) unoptimised in the Debug builds, which the tests
# use: under the sanitizers that takes about 40 % less compile time than -O1 and the tests hardly
# notice, while the pixel kernels and the platform keep -O1. Release builds optimise everything.
# (Only the Debug builds need a precompiled header of their own for it.)
set(LIRVANE_GLUE_OPTIONS -O0)
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(LIRVANE_GLUE_UNOPTIMISED ON)
else()
  set(LIRVANE_GLUE_UNOPTIMISED OFF)
endif()
function(lirvane_glue target)
  if(LIRVANE_GLUE_UNOPTIMISED)
    target_compile_options(${target} PRIVATE ${LIRVANE_GLUE_OPTIONS})
    lirvane_precompiled(${target} GLUE)
  else()
    lirvane_precompiled(${target})
  endif()
endfunction()

# lirvane_test_dir(TARGET DIR LINKS...) builds the tests below DIR into one executable and
# registers its cases with CTest (cmake/TestSuites.cmake): a few entries per program, each
# running a share of its cases in one process, so start-up is paid per entry, and the fixtures
# must leave no state behind for the cases of any suite that follow.
function(lirvane_test_dir target dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  # RunningCase.cpp names the case a crash ends in, FontconfigLeaks.cpp spares the leak check at
  # exit a symbolization; nothing refers to them, so each program links their objects itself
  # rather than through the support library, from which the linker would leave them out.
  # Compiled once for all the programs, with their options.
  if(NOT TARGET lirvane_running_case)
    add_library(lirvane_running_case OBJECT ${PROJECT_SOURCE_DIR}/tests/support/RunningCase.cpp
                                            ${PROJECT_SOURCE_DIR}/tests/support/FontconfigLeaks.cpp)
    target_link_libraries(lirvane_running_case PRIVATE GTest::gtest)
    set_target_properties(lirvane_running_case PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(lirvane_running_case PRIVATE ${LIRVANE_TEST_OPTIONS})
    lirvane_precompiled(lirvane_running_case TEST)
    lirvane_unity(lirvane_running_case)
  endif()
  add_executable(${target} ${srcs} $<TARGET_OBJECTS:lirvane_running_case>)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${ARGN} lirvane_test_support GTest::gmock GTest::gtest_main)
  # A position-dependent program starts without relocating its sanitizer metadata.
  # Every program compiles as one batch (the largest has 42 files): in two batches, the headers and
  # instantiations they share made about half as much CPU time again as one batch of all of them.
  lirvane_unity(${target} BATCH ${LIRVANE_UNITY_TEST_BATCH})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(${target} PRIVATE ${LIRVANE_TEST_OPTIONS})
  lirvane_precompiled(${target} TEST)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(LIRVANE_TEST_PROGRAM [==[$<TARGET_FILE:${target}>]==])
set(LIRVANE_TEST_NAME [==[${target}]==])
set(LIRVANE_TEST_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake]==])
set(LIRVANE_TEST_WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(LIRVANE_TEST_ENTRIES [==[${PROJECT_SOURCE_DIR}/tests/entries.txt]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/TestSuites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
