# Runs vocab-check on a broken vocabulary. Passes only when the checker fails (exit status 1) and
# its report holds every line of EXPECTED, so that each broken rule is shown to be named. LISTS,
# when given, is the hand-kept word lists file the checker reads instead of its own.
#   cmake -DCHECKER=... -DFOLDER=... -DEXPECTED=... [-DLISTS=...] -P expect_rejection.cmake
set(arguments ${FOLDER})
if(LISTS)
  list(APPEND arguments --lists ${LISTS})
endif()
execute_process(COMMAND ${CHECKER} ${arguments}
  RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE errors)
message("${report}${errors}")
if(NOT status EQUAL 1)
  message(FATAL_ERROR "vocab-check ended with status ${status} on a broken vocabulary, 1 expected")
endif()
file(STRINGS ${EXPECTED} expected_lines)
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
