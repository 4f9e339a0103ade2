# Runs vocab-check on a broken vocabulary, in a UTF-8 locale. Passes only when the checker ends
# with the status of a fault (1) and its report holds every line of EXPECTED, so that each rule
# is shown to be named. LISTS, when given, is the hand-kept word lists file the checker reads
# instead of its own.
#   cmake -DCHECKER=... -DFOLDER=... -DEXPECTED=... [-DLISTS=...] -P expect_rejection.cmake
set(arguments ${FOLDER})
if(LISTS)
  list(APPEND arguments --lists ${LISTS})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${CHECKER} ${arguments}
  RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE errors)
message("${report}${errors}")
if(NOT status EQUAL 1)
  message(FATAL_ERROR "vocab-check ended with status ${status} on a broken vocabulary, 1 expected")
endif()
file(STRINGS ${EXPECTED} expected_lines ENCODING UTF-8)
set(missing 0)
foreach(line IN LISTS expected_lines)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  string(FIND "${report}" "${line}" found)
  if(found EQUAL -1)
    message("not in the report: ${line}")
    math(EXPR missing "${missing} + 1")
  endif()
endforeach()
if(missing GREATER 0)
  message(FATAL_ERROR "${missing} expected line(s) missing from the report")
endif()
