# Run by CTest (through the TEST_INCLUDE_FILES of the tests folder) before it runs the tests:
# registers the test entries of one test program.
#
# A process under the sanitizers pays a few tenths of a second to start and end (loading, the
# shadow memory, the leak scan), so the cases of a program run together: they are shared
# out among N entries named <program>:<k>of<N>, each running every N-th case of the program
# (GoogleTest's own sharding), N growing with the number of cases so that entries stay short
# and CTest still runs them in parallel. A suite added to a program joins its entries by
# itself. The program's output (failures only, --gtest_brief) names the failing cases.
#
# A suite named by an `alone` line of LIRVANE_TEST_ENTRIES (tests/entries.txt) runs as entries
# of its own instead: <Suite>, or <Suite>:<k>of<N> when the line asks for N of them.
#
# Sets LIRVANE_ENTRIES_<target> to the names of the entries, for the build files that give
# some of them properties (fixtures) in the include files that follow.
#
# Expects: LIRVANE_TEST_PROGRAM (path), LIRVANE_TEST_NAME (target name), LIRVANE_TEST_LIST (a
# file caching the registration; rebuilt when the program, this script or the entries file is
# newer), LIRVANE_TEST_WORKDIR, LIRVANE_TEST_ENTRIES (optional).

if(NOT EXISTS "${LIRVANE_TEST_PROGRAM}")
  add_test("${LIRVANE_TEST_NAME}_NOT_BUILT" "${LIRVANE_TEST_NAME}_NOT_BUILT")
  return()
endif()

set(entries_file "")
if(DEFINED LIRVANE_TEST_ENTRIES AND EXISTS "${LIRVANE_TEST_ENTRIES}")
  set(entries_file "${LIRVANE_TEST_ENTRIES}")
endif()
if(NOT EXISTS "${LIRVANE_TEST_LIST}" OR "${LIRVANE_TEST_PROGRAM}" IS_NEWER_THAN "${LIRVANE_TEST_LIST}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${LIRVANE_TEST_LIST}"
   OR (entries_file AND "${entries_file}" IS_NEWER_THAN "${LIRVANE_TEST_LIST}"))
  # The entries file: "alone <Suite> [N]" (a "*" in the name stands for any part of it; the
  # last line naming a suite holds), "cases <program> <cases per entry>", "cases default <cases
  # per entry>".
  set(alone_lines "")
  set(per_entry 40)
  if(entries_file)
    file(STRINGS "${entries_file}" config_lines REGEX "^(alone|cases) ")
    foreach(config_line IN LISTS config_lines)
      if(config_line MATCHES "^alone +([^ ]+)( +([0-9]+))?")
        list(APPEND alone_lines "${CMAKE_MATCH_1}=${CMAKE_MATCH_3}")
      elseif(config_line MATCHES "^cases +default +([0-9]+)")
        set(default_per_entry ${CMAKE_MATCH_1})
      elseif(config_line MATCHES "^cases +([^ ]+) +([0-9]+)" AND CMAKE_MATCH_1 STREQUAL LIRVANE_TEST_NAME)
        set(program_per_entry ${CMAKE_MATCH_2})
      endif()
    endforeach()
    if(DEFINED program_per_entry)
      set(per_entry ${program_per_entry})
    elseif(DEFINED default_per_entry)
      set(per_entry ${default_per_entry})
    endif()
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
  set(names "")
  set(excluded "")
  set(rest_cases 0)
  set(suite "")
  set(suite_alone FALSE)
  foreach(line IN LISTS lines)
    # "Suite." or "Prefix/Suite/0.  # TypeParam = int"; test cases are indented.
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( *#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      set(alone "")
      foreach(alone_line IN LISTS alone_lines)
        string(REGEX MATCH "^([^=]+)=(.*)$" unused "${alone_line}")
        set(pattern "${CMAKE_MATCH_1}")
        set(count "${CMAKE_MATCH_2}")
        if(count STREQUAL "")
          set(count 1)
        endif()
        # "*" stands for any part of a name (suite names hold no other pattern character).
        string(REPLACE "*" ".*" pattern "${pattern}")
        if(suite MATCHES "^${pattern}$")
          set(alone ${count})
        endif()
      endforeach()
      set(suite_alone FALSE)
      if(alone STREQUAL "")
        continue()
      endif()
      set(suite_alone TRUE)
      list(APPEND excluded "${suite}.*")
      if(alone GREATER 1)
        math(EXPR last "${alone} - 1")
        foreach(index RANGE ${last})
          math(EXPR k "${index} + 1")
          set(name "${suite}:${k}of${alone}")
          list(APPEND names "${name}")
          string(APPEND script
                 "add_test([==[${name}]==] [==[${LIRVANE_TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==] --gtest_brief=1)\n"
                 "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${LIRVANE_TEST_WORKDIR}]==]"
                 " LABELS [==[${LIRVANE_TEST_NAME}]==]"
                 " ENVIRONMENT [==[GTEST_TOTAL_SHARDS=${alone};GTEST_SHARD_INDEX=${index}]==])\n")
        endforeach()
      else()
        list(APPEND names "${suite}")
        string(APPEND script
               "add_test([==[${suite}]==] [==[${LIRVANE_TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==] --gtest_brief=1)\n"
               "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${LIRVANE_TEST_WORKDIR}]==]"
               " LABELS [==[${LIRVANE_TEST_NAME}]==])\n")
      endif()
    elseif(line MATCHES "^  [^ ]" AND NOT suite STREQUAL "" AND NOT suite_alone)
      math(EXPR rest_cases "${rest_cases} + 1")
    endif()
  endforeach()

  if(rest_cases GREATER 0)
    # The cases of the suites not alone: everything but the suites run alone.
    set(filter "*")
    if(excluded)
      list(JOIN excluded ":" negative)
      set(filter "-${negative}")
    endif()
    math(EXPR shards "(${rest_cases} + ${per_entry} - 1) / ${per_entry}")
    if(shards GREATER 1)
      math(EXPR last "${shards} - 1")
      foreach(index RANGE ${last})
        math(EXPR k "${index} + 1")
        set(name "${LIRVANE_TEST_NAME}:${k}of${shards}")
        list(APPEND names "${name}")
        string(APPEND script
               "add_test([==[${name}]==] [==[${LIRVANE_TEST_PROGRAM}]==] [==[--gtest_filter=${filter}]==] --gtest_brief=1)\n"
               "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${LIRVANE_TEST_WORKDIR}]==]"
               " LABELS [==[${LIRVANE_TEST_NAME}]==]"
               " ENVIRONMENT [==[GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}]==])\n")
      endforeach()
    else()
      set(name "${LIRVANE_TEST_NAME}")
      list(APPEND names "${name}")
      string(APPEND script
             "add_test([==[${name}]==] [==[${LIRVANE_TEST_PROGRAM}]==] [==[--gtest_filter=${filter}]==] --gtest_brief=1)\n"
             "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${LIRVANE_TEST_WORKDIR}]==]"
             " LABELS [==[${LIRVANE_TEST_NAME}]==])\n")
    endif()
  endif()
  if(NOT names)
    message(FATAL_ERROR "${LIRVANE_TEST_PROGRAM} lists no test suites:\n${listing}")
  endif()
  string(APPEND script "set(LIRVANE_ENTRIES_${LIRVANE_TEST_NAME} [==[${names}]==])\n")
  file(WRITE "${LIRVANE_TEST_LIST}" "${script}")
endif()
include("${LIRVANE_TEST_LIST}")
