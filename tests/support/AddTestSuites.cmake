# Read by CTest (through the test directory's TEST_INCLUDE_FILES) before it runs anything: lists
# the cases of one GoogleTest executable and registers them with CTest.
#
# By default consecutive test suites are gathered into CTest tests of at least eight cases
# each (a larger suite is one test of its own), each run in one process. A process per case
# paid the executable's start (its hundred-odd libraries, fonts and GL set-up, some 0.4 s of
# CPU) some 1,500 times per run, and a process per suite still 400 times, more than most
# suites' own cases cost. Executables whose cases are long walks register a CTest test per case
# instead (PER_TEST), so that two cores share them evenly and a failure names its case.
#
# Set by the generated include file: TINTORA_TEST_TARGET, TINTORA_TEST_EXE, TINTORA_TEST_DIR,
# TINTORA_TEST_PER_TEST (ON/OFF), TINTORA_TEST_PROPERTIES (set_tests_properties arguments).

set(list_file "${TINTORA_TEST_EXE}.cases")
if(NOT EXISTS "${TINTORA_TEST_EXE}")
  # Not built: one test that fails and says so, rather than a run that silently has fewer tests.
  add_test("${TINTORA_TEST_TARGET}_NOT_BUILT" "${TINTORA_TEST_EXE}")
  return()
endif()

# The listing is kept beside the executable until the executable changes.
if(NOT EXISTS "${list_file}" OR "${TINTORA_TEST_EXE}" IS_NEWER_THAN "${list_file}")
  execute_process(COMMAND "${TINTORA_TEST_EXE}" --gtest_list_tests
                  WORKING_DIRECTORY "${TINTORA_TEST_DIR}"
                  TIMEOUT 120
                  RESULT_VARIABLE listed
                  OUTPUT_VARIABLE listing
                  ERROR_VARIABLE listing_errors)
  if(NOT listed EQUAL 0)
    # The listing itself failed (a crash in a static constructor, a missing library): a test
    # that runs the executable shows why.
    add_test("${TINTORA_TEST_TARGET}_NOT_LISTED" "${TINTORA_TEST_EXE}" --gtest_list_tests)
    set_tests_properties("${TINTORA_TEST_TARGET}_NOT_LISTED" PROPERTIES WORKING_DIRECTORY "${TINTORA_TEST_DIR}")
    return()
  endif()
  file(WRITE "${list_file}" "${listing}")
else()
  file(READ "${list_file}" listing)
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
set(added "")
# The suites gathered so far and their cases; a group is registered once it has enough cases.
set(group "")
set(group_cases 0)
set(kGroupCases 8)
macro(tintora_add_group)
  if(group)
    list(JOIN group "+" group_name)
    list(JOIN group ".*:" group_filter)
    set(name "${TINTORA_TEST_TARGET}.${group_name}")
    add_test("${name}" "${TINTORA_TEST_EXE}" "--gtest_filter=${group_filter}.*")
    list(APPEND added "${name}")
    set(group "")
    set(group_cases 0)
  endif()
endmacro()
foreach(line IN LISTS lines)
  # A suite line is "Suite." (with "  # TypeParam = ..." after a typed suite); a case line is
  # "  Case" (with "  # GetParam() = ..." after a parameterised one). Anything else (gtest_main's
  # greeting) is neither.
  if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT TINTORA_TEST_PER_TEST)
      if(group_cases GREATER_EQUAL kGroupCases)
        tintora_add_group()
      endif()
      list(APPEND group "${suite}")
    endif()
  elseif(suite AND line MATCHES "^  ([^ #]+)")
    set(test_case "${CMAKE_MATCH_1}")
    if(NOT TINTORA_TEST_PER_TEST)
      math(EXPR group_cases "${group_cases} + 1")
    elseif(NOT test_case MATCHES "^DISABLED_" AND NOT suite MATCHES "^DISABLED_")
      set(name "${suite}.${test_case}")
      add_test("${name}" "${TINTORA_TEST_EXE}" "--gtest_filter=${name}")
      # A case that skips itself (a child-process helper run on its own) shows as skipped.
      set_tests_properties("${name}" PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
      list(APPEND added "${name}")
    endif()
  endif()
endforeach()
tintora_add_group()

if(added)
  set_tests_properties(${added} PROPERTIES WORKING_DIRECTORY "${TINTORA_TEST_DIR}" ${TINTORA_TEST_PROPERTIES})
else()
  add_test("${TINTORA_TEST_TARGET}_NO_CASES" "${TINTORA_TEST_EXE}" --gtest_list_tests)
  set_tests_properties("${TINTORA_TEST_TARGET}_NO_CASES" PROPERTIES WILL_FAIL TRUE)
endif()
