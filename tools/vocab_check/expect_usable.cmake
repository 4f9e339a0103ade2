# Runs vocab-check on the shipped vocabulary, in a UTF-8 locale. Passes only when the checker ends
# with status 0 and its report has no finding but warnings of the rules in ALLOWED (rule names
# separated by |), so that every other rule holds.
#   cmake -DCHECKER=... -DFOLDER=... [-DALLOWED=rule|rule] -P expect_usable.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${CHECKER} ${FOLDER}
  RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE errors)
message("${report}${errors}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vocab-check ended with status ${status} on the shipped vocabulary, 0 expected")
endif()
cmake_minimum_required(VERSION 3.22)
string(REPLACE "|" ";" allowed "${ALLOWED}")
# Each finding up to its rule's name: "DATI/Parole:12: avviso: genere: ".
string(REGEX MATCHALL "[^\n]*: (errore|avviso|nota|non controllato): [^:\n]+: " findings "${report}")
set(unexpected 0)
foreach(line IN LISTS findings)
  if(line MATCHES ": (errore|avviso|nota|non controllato): ([^:]+): $")
    if(CMAKE_MATCH_1 STREQUAL "avviso" AND CMAKE_MATCH_2 IN_LIST allowed)
      continue()
    endif()
    message("not allowed: ${line}")
    math(EXPR unexpected "${unexpected} + 1")
  endif()
endforeach()
if(unexpected GREATER 0)
  message(FATAL_ERROR "${unexpected} finding(s) on the shipped vocabulary")
endif()
