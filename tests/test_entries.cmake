# CTest entries of a test program, found when CTest starts (as gtest_discover_tests' PRE_TEST
# does): a test that needs a process of its own (tests/support/own_process.h, or every test of a
# program given OWN_PROCESS) is an entry named after the test; the others run a shard to an
# entry (GTEST_TOTAL_SHARDS), about TESTS_PER_SHARD tests each, so that `ctest -j` spreads them
# and no process is started for a test of a few milliseconds.
#
#   mrk_test_entries(<target> [OWN_PROCESS] [TESTS_PER_SHARD n] [ENVIRONMENT var=value ...])
set(_MRK_WRITE_TEST_ENTRIES ${CMAKE_CURRENT_LIST_DIR}/write_test_entries.cmake)

function(mrk_test_entries target)
  cmake_parse_arguments(_arg "OWN_PROCESS" "TESTS_PER_SHARD" "ENVIRONMENT" ${ARGN})
  if(NOT _arg_TESTS_PER_SHARD)
    set(_arg_TESTS_PER_SHARD 30)
  endif()
  set(_base ${CMAKE_CURRENT_BINARY_DIR}/${target}_entries)
  set(_exe $<TARGET_FILE:${target}>)
  string(CONCAT _content
    "if(EXISTS [==[${_exe}]==])\n"
    "  if(NOT EXISTS [==[${_base}.cmake]==] OR\n"
    "     NOT [==[${_base}.cmake]==] IS_NEWER_THAN [==[${_exe}]==] OR\n"
    "     NOT [==[${_base}.cmake]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    include([==[${_MRK_WRITE_TEST_ENTRIES}]==])\n"
    "    mrk_write_test_entries([==[${target}]==] [==[${_exe}]==] [==[${_base}.cmake]==]\n"
    "      [==[${CMAKE_CURRENT_BINARY_DIR}]==] ${_arg_OWN_PROCESS} ${_arg_TESTS_PER_SHARD}\n"
    "      [==[${_arg_ENVIRONMENT}]==])\n"
    "  endif()\n"
    "  include([==[${_base}.cmake]==])\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT ${_base}_include.cmake CONTENT "${_content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_base}_include.cmake)
endfunction()
