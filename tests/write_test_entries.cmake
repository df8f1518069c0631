# Run by CTest (see test_entries.cmake): asks a test program for its tests, cut into shards by
# their kept durations (`sanitized_durations` too in a sanitizer build), and writes its entries
# to `file`. Each entry's COST is its kept time in seconds when `with_cost` is set, so that
# CTest starts the longest first.
function(mrk_write_test_entries target exe file workdir every_test_own durations sanitized_durations
                                shard_seconds sanitized_shard_seconds with_cost environment)
  set(_ask --mrk_list_tests)
  if(every_test_own)
    set(_ask --mrk_list_tests=own)
  endif()
  list(APPEND _ask --mrk_durations=${durations} --mrk_shard_seconds=${shard_seconds})
  if(sanitized_durations)
    list(APPEND _ask --mrk_sanitized_durations=${sanitized_durations}
                     --mrk_sanitized_shard_seconds=${sanitized_shard_seconds})
  endif()
  execute_process(COMMAND ${exe} ${_ask}
                  WORKING_DIRECTORY ${workdir} TIMEOUT 120
                  OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    # An entry that fails and says why, rather than no tests at all.
    file(WRITE ${file} "add_test([==[${target}_LIST_FAILED]==] ${CMAKE_COMMAND} -E echo\n"
                       "  [==[${exe} could not list its tests (${_status}): ${_err}]==])\n"
                       "set_tests_properties([==[${target}_LIST_FAILED]==] PROPERTIES WILL_FAIL TRUE)\n")
    return()
  endif()

  # COST is in seconds: milliseconds with a point put in.
  function(_mrk_cost_of ms out)
    if(ms LESS 1000)
      string(LENGTH "00${ms}" _n)
      math(EXPR _n "${_n} - 3")
      string(SUBSTRING "00${ms}" ${_n} 3 _frac)
      set(${out} "0.${_frac}" PARENT_SCOPE)
    else()
      math(EXPR _s "${ms} / 1000")
      math(EXPR _f "${ms} % 1000 + 1000")
      string(SUBSTRING "${_f}" 1 3 _frac)
      set(${out} "${_s}.${_frac}" PARENT_SCOPE)
    endif()
  endfunction()

  string(REPLACE "\n" ";" _lines "${_out}")
  set(_text "")
  set(_shards 0)
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^own ([0-9]+) (.+)$")
      set(_name ${CMAKE_MATCH_2})
      # A test of its own is a long one (two programs on the real clock, whole battles): on a busy
      # machine it may take longer than CTest's default; its own limits, which count the
      # machine's time, stop it when it is stuck.
      string(APPEND _text "add_test([==[${_name}]==] [==[${exe}]==] [==[--gtest_filter=${_name}]==])\n"
                          "set_tests_properties([==[${_name}]==] PROPERTIES ENVIRONMENT [==[${environment}]==]"
                          " WORKING_DIRECTORY [==[${workdir}]==] TIMEOUT 900)\n")
      if(with_cost)
        _mrk_cost_of(${CMAKE_MATCH_1} _cost)
        string(APPEND _text "set_tests_properties([==[${_name}]==] PROPERTIES COST ${_cost})\n")
      endif()
    elseif(_line MATCHES "^shard ([0-9]+) ([0-9]+) (.+)$")
      set(_k ${CMAKE_MATCH_1})
      if(_k GREATER _shards)
        set(_shards ${_k})
      endif()
      if(NOT DEFINED _ms_${_k})
        set(_ms_${_k} 0)
      endif()
      if(_tests_${_k})
        string(APPEND _tests_${_k} ":")
      endif()
      string(APPEND _tests_${_k} "${CMAKE_MATCH_3}")
      math(EXPR _ms_${_k} "${_ms_${_k}} + ${CMAKE_MATCH_2}")
    endif()
  endforeach()

  if(_shards GREATER 0)
    foreach(_k RANGE 1 ${_shards})
      set(_name "${target}/${_k}of${_shards}")
      # A shard of many tests may take longer than one test; a hung one is still stopped.
      string(APPEND _text "add_test([==[${_name}]==] [==[${exe}]==] [==[--mrk_shard=${_name}]==]"
                          " [==[--gtest_filter=${_tests_${_k}}]==])\n"
                          "set_tests_properties([==[${_name}]==] PROPERTIES ENVIRONMENT [==[${environment}]==]"
                          " WORKING_DIRECTORY [==[${workdir}]==] TIMEOUT 900)\n")
      if(with_cost)
        _mrk_cost_of(${_ms_${_k}} _cost)
        string(APPEND _text "set_tests_properties([==[${_name}]==] PROPERTIES COST ${_cost})\n")
      endif()
    endforeach()
  endif()
  file(WRITE ${file} "${_text}")
endfunction()
