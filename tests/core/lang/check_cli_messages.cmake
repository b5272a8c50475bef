# Runs "rez4410-cli messages" the way a script would and checks its output and exit codes.
#   cmake -DCLI=<rez4410-cli> -DWORK=<scratch folder> -P check_cli_messages.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
# A tab and a backslash inside a text, which the listing must escape.
string(ASCII 9 tab)
file(WRITE "${WORK}/Prova.lng" "STR18 = Errore!${tab}C:\\progetti\nSTR5899 = ultimo\n")

execute_process(COMMAND "${CLI}" messages --language Prova --language-dir "${WORK}"
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "messages --language Prova: exit code ${rc}")
endif()
string(REGEX MATCHALL "\n" newlines "${out}")
list(LENGTH newlines lines)
if(NOT lines EQUAL 5900)
  message(FATAL_ERROR "expected 5900 lines, got ${lines}")
endif()
foreach(expected "\n18\tErrore!\\tC:\\\\progetti\n" "\n5899\tultimo\n" "\n9\tNone Configuration Opened \n" "\n6\t \n")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing line: ${expected}")
  endif()
endforeach()

foreach(bad "messages;--language-dir" "messages;--language;X;--language-dir;${WORK}/none" "messages;--nope")
  execute_process(COMMAND "${CLI}" ${bad} OUTPUT_VARIABLE o ERROR_VARIABLE e RESULT_VARIABLE rc)
  if(NOT rc EQUAL 2)
    message(FATAL_ERROR "${bad}: exit code ${rc}, expected 2")
  endif()
endforeach()

execute_process(COMMAND "${CLI}" --version OUTPUT_VARIABLE version RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT version STREQUAL "REZ4410 1.000\n")
  message(FATAL_ERROR "--version: exit code ${rc}, output '${version}'")
endif()
file(REMOVE_RECURSE "${WORK}")
