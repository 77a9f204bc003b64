# Run by CTest (through the TEST_INCLUDE_FILES of the tests folder) before it runs the tests:
# registers one test per GoogleTest suite of a test program, run as
#   <program> --gtest_filter=<Suite>.*
# so that a process pays its start-up (loading, sanitizer set-up, fonts) once per suite rather
# than once per test case, while CTest still runs suites in parallel and names the failing one;
# the program's own output (failures only, --gtest_brief) names the failing cases.
#
# A suite listed in LIRVANE_TEST_SHARDS (tests/shards.txt: "<Suite> <N>" lines) is registered
# as N tests instead, <Suite>:<k>of<N>, each running every N-th case of the suite (GoogleTest's
# own sharding), so that a long suite is no long test while all its cases still run.
#
# Expects: LIRVANE_TEST_PROGRAM (path), LIRVANE_TEST_NAME (target name), LIRVANE_TEST_LIST (a
# file caching the registration; rebuilt when the program, this script or the shards file is
# newer), LIRVANE_TEST_WORKDIR, LIRVANE_TEST_SHARDS (optional).

if(NOT EXISTS "${LIRVANE_TEST_PROGRAM}")
  add_test("${LIRVANE_TEST_NAME}_NOT_BUILT" "${LIRVANE_TEST_NAME}_NOT_BUILT")
  return()
endif()

set(shards_file "")
if(DEFINED LIRVANE_TEST_SHARDS AND EXISTS "${LIRVANE_TEST_SHARDS}")
  set(shards_file "${LIRVANE_TEST_SHARDS}")
endif()
if(NOT EXISTS "${LIRVANE_TEST_LIST}" OR "${LIRVANE_TEST_PROGRAM}" IS_NEWER_THAN "${LIRVANE_TEST_LIST}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${LIRVANE_TEST_LIST}"
   OR (shards_file AND "${shards_file}" IS_NEWER_THAN "${LIRVANE_TEST_LIST}"))
  set(shard_lines "")
  if(shards_file)
    file(STRINGS "${shards_file}" shard_lines REGEX "^[A-Za-z_]")
  endif()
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
      set(shards 1)
      foreach(shard_line IN LISTS shard_lines)
        if(shard_line MATCHES "^([^ ]+) +([0-9]+)" AND CMAKE_MATCH_1 STREQUAL suite)
          set(shards ${CMAKE_MATCH_2})
        endif()
      endforeach()
      if(shards GREATER 1)
        math(EXPR last "${shards} - 1")
        foreach(index RANGE ${last})
          math(EXPR k "${index} + 1")
          set(name "${suite}:${k}of${shards}")
          string(APPEND script
                 "add_test([==[${name}]==] [==[${LIRVANE_TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==] --gtest_brief=1)\n"
                 "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${LIRVANE_TEST_WORKDIR}]==]"
                 " LABELS [==[${LIRVANE_TEST_NAME}]==]"
                 " ENVIRONMENT [==[GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}]==])\n")
        endforeach()
      else()
        string(APPEND script
               "add_test([==[${suite}]==] [==[${LIRVANE_TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==] --gtest_brief=1)\n"
               "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${LIRVANE_TEST_WORKDIR}]==]"
               " LABELS [==[${LIRVANE_TEST_NAME}]==])\n")
      endif()
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "${LIRVANE_TEST_PROGRAM} lists no test suites:\n${listing}")
  endif()
  file(WRITE "${LIRVANE_TEST_LIST}" "${script}")
endif()
include("${LIRVANE_TEST_LIST}")
