# Run by CTest (see test_entries.cmake): asks a test program for its tests and writes its
# entries to `file`.
function(mrk_write_test_entries target exe file workdir every_test_own tests_per_shard environment)
  set(_ask --mrk_list_tests)
  if(every_test_own)
    set(_ask --mrk_list_tests=own)
  endif()
  execute_process(COMMAND ${exe} ${_ask} WORKING_DIRECTORY ${workdir} TIMEOUT 120
                  OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    # An entry that fails and says why, rather than no tests at all.
    file(WRITE ${file} "add_test([==[${target}_LIST_FAILED]==] ${CMAKE_COMMAND} -E echo\n"
                       "  [==[${exe} could not list its tests (${_status}): ${_err}]==])\n"
                       "set_tests_properties([==[${target}_LIST_FAILED]==] PROPERTIES WILL_FAIL TRUE)\n")
    return()
  endif()

  string(REPLACE "\n" ";" _lines "${_out}")
  set(_text "")
  set(_shared 0)
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^own (.+)$")
      set(_name ${CMAKE_MATCH_1})
      # A test of its own is a long one (two programs on the real clock, whole battles): on a busy
      # machine it may take longer than CTest's default; its own limits, which count the
      # machine's time, stop it when it is stuck.
      string(APPEND _text "add_test([==[${_name}]==] [==[${exe}]==] [==[--gtest_filter=${_name}]==])\n"
                          "set_tests_properties([==[${_name}]==] PROPERTIES ENVIRONMENT [==[${environment}]==]"
                          " WORKING_DIRECTORY [==[${workdir}]==] TIMEOUT 900)\n")
    elseif(_line MATCHES "^shared ")
      math(EXPR _shared "${_shared} + 1")
    endif()
  endforeach()

  if(_shared GREATER 0)
    set(_sharded "")
    if(environment)
      set(_sharded "${environment};")
    endif()
    math(EXPR _shards "(${_shared} + ${tests_per_shard} - 1) / ${tests_per_shard}")
    math(EXPR _last "${_shards} - 1")
    foreach(_i RANGE ${_last})
      math(EXPR _n "${_i} + 1")
      set(_name "${target}/${_n}of${_shards}")
      # A shard of many tests may take longer than one test; a hung one is still stopped.
      string(APPEND _text "add_test([==[${_name}]==] [==[${exe}]==] --mrk_skip_own)\n"
                          "set_tests_properties([==[${_name}]==] PROPERTIES ENVIRONMENT"
                          " [==[${_sharded}GTEST_TOTAL_SHARDS=${_shards};GTEST_SHARD_INDEX=${_i}]==]"
                          " WORKING_DIRECTORY [==[${workdir}]==] TIMEOUT 900)\n")
    endforeach()
  endif()
  file(WRITE ${file} "${_text}")
endfunction()
