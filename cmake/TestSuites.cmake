# Run by CTest (through the TEST_INCLUDE_FILES of the tests folder) before it runs the tests:
# registers one test per GoogleTest suite of a test program, run as
#   <program> --gtest_filter=<Suite>.*
# so that a process pays its start-up (loading, sanitizer set-up, fonts) once per suite rather
# than once per test case, while CTest still runs suites in parallel and names the failing one;
# the program's own output (failures only, --gtest_brief) names the failing cases.
#
# Expects: LIRVANE_TEST_PROGRAM (path), LIRVANE_TEST_NAME (target name), LIRVANE_TEST_LIST (a
# file caching the registration; rebuilt when the program or this script is newer),
# LIRVANE_TEST_WORKDIR.

if(NOT EXISTS "${LIRVANE_TEST_PROGRAM}")
  add_test("${LIRVANE_TEST_NAME}_NOT_BUILT" "${LIRVANE_TEST_NAME}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${LIRVANE_TEST_LIST}" OR "${LIRVANE_TEST_PROGRAM}" IS_NEWER_THAN "${LIRVANE_TEST_LIST}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${LIRVANE_TEST_LIST}")
  execute_process(COMMAND "${LIRVANE_TEST_PROGRAM}" --gtest_list_tests
                  WORKING_DIRECTORY "${LIRVANE_TEST_WORKDIR}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status
                  TIMEOUT 60)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${LIRVANE_TEST_PROGRAM} --gtest_list_tests failed (${status}):\n${listing}${errors}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(script "")
  set(count 0)
  foreach(line IN LISTS lines)
    # "Suite." or "Prefix/Suite/0.  # TypeParam = int"; test cases are indented.
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( *#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      string(APPEND script
             "add_test([==[${suite}]==] [==[${LIRVANE_TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==] --gtest_brief=1)\n"
             "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${LIRVANE_TEST_WORKDIR}]==]"
             " LABELS [==[${LIRVANE_TEST_NAME}]==])\n")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "${LIRVANE_TEST_PROGRAM} lists no test suites:\n${listing}")
  endif()
  file(WRITE "${LIRVANE_TEST_LIST}" "${script}")
endif()
include("${LIRVANE_TEST_LIST}")
