# CTest entries of a test program, found when CTest starts (as gtest_discover_tests' PRE_TEST
# does): a test that needs a process of its own (tests/support/own_process.h, or every test of a
# program given OWN_PROCESS) is an entry named after the test; the others run many to an entry,
# in shards cut by time from the kept durations (test_durations.txt, refreshed by
# scripts/test_durations.sh) at about SHARD_SECONDS each, so that `ctest -j` spreads them evenly
# and no process is started for a test of a few milliseconds. A sanitizer build cuts by its own
# kept durations (test_durations_sanitized.txt) for the programs that have them there, into
# shards four times as long (its tests take about that much longer).
#
#   mrk_test_entries(<target> [OWN_PROCESS] [SHARD_SECONDS n] [ENVIRONMENT var=value ...])
set(_MRK_WRITE_TEST_ENTRIES ${CMAKE_CURRENT_LIST_DIR}/write_test_entries.cmake)
set(MRK_TEST_DURATIONS ${CMAKE_CURRENT_LIST_DIR}/test_durations.txt)
set(MRK_SANITIZED_TEST_DURATIONS ${CMAKE_CURRENT_LIST_DIR}/test_durations_sanitized.txt)

function(mrk_test_entries target)
  cmake_parse_arguments(_arg "OWN_PROCESS" "SHARD_SECONDS" "ENVIRONMENT" ${ARGN})
  if(NOT _arg_SHARD_SECONDS)
    set(_arg_SHARD_SECONDS 4)
  endif()
  # The entries carry their kept times as CTest's COST (the longest start first), but not under
  # the sanitizers: there, started first beside the heaviest entries, the programs' linked pairs
  # once waited past their scripts' limits.
  set(_with_cost ON)
  set(_sanitized "")
  if(MRK_SANITIZE)
    set(_with_cost OFF)
    set(_sanitized ${MRK_SANITIZED_TEST_DURATIONS})
  endif()
  math(EXPR _sanitized_seconds "${_arg_SHARD_SECONDS} * 4")
  set(_base ${CMAKE_CURRENT_BINARY_DIR}/${target}_entries)
  set(_exe $<TARGET_FILE:${target}>)
  string(CONCAT _content
    "if(EXISTS [==[${_exe}]==])\n"
    "  if(NOT EXISTS [==[${_base}.cmake]==] OR\n"
    "     NOT [==[${_base}.cmake]==] IS_NEWER_THAN [==[${_exe}]==] OR\n"
    "     NOT [==[${_base}.cmake]==] IS_NEWER_THAN [==[${MRK_TEST_DURATIONS}]==] OR\n"
    "     NOT [==[${_base}.cmake]==] IS_NEWER_THAN [==[${MRK_SANITIZED_TEST_DURATIONS}]==] OR\n"
    "     NOT [==[${_base}.cmake]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    include([==[${_MRK_WRITE_TEST_ENTRIES}]==])\n"
    "    mrk_write_test_entries([==[${target}]==] [==[${_exe}]==] [==[${_base}.cmake]==]\n"
    "      [==[${CMAKE_CURRENT_BINARY_DIR}]==] ${_arg_OWN_PROCESS} [==[${MRK_TEST_DURATIONS}]==]\n"
    "      [==[${_sanitized}]==] ${_arg_SHARD_SECONDS} ${_sanitized_seconds} ${_with_cost}\n"
    "      [==[${_arg_ENVIRONMENT}]==])\n"
    "  endif()\n"
    "  include([==[${_base}.cmake]==])\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT ${_base}_include.cmake CONTENT "${_content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_base}_include.cmake)
endfunction()
