# Runs "rez4410-cli build" on a fixture project and "dump-bank" on what it wrote, as a script
# would, and checks exit codes and a few lines of the output.
#   cmake -DCLI=<rez4410-cli> -DDATA=<tests/data/image> -DWORK=<scratch folder> -P check_cli_build.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/project")
file(COPY "${DATA}/one_slave/EtherCAT_Master.xml" "${DATA}/two_rows/OPC_UA_Server.xml" "${DATA}/two_rows/ParGen.xml"
     DESTINATION "${WORK}/project")

function(run expected_rc)
  execute_process(COMMAND "${CLI}" ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL expected_rc)
    message(FATAL_ERROR "${ARGN}: exit code ${rc}, expected ${expected_rc}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect text where)
  string(FIND "${where}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing: ${text}\nin:\n${where}")
  endif()
endfunction()

# The bin folder comes with the project; without it nothing can be written, and the build says so.
run(1 build "${WORK}/project")
expect("bank1.bin" "${err}")
if(EXISTS "${WORK}/project/bin")
  message(FATAL_ERROR "build created the bin folder")
endif()

file(MAKE_DIRECTORY "${WORK}/project/bin")
run(0 build "${WORK}/project")
expect("bank1.bin: 2048 bytes\nbank2.bin: 223 bytes\nbank3.bin: 65 bytes\n" "${out}")

set(bin "${WORK}/project/bin")
run(0 dump-bank 1 "${bin}/bank1.bin")
expect("bank 1: 2048 bytes at 0x07000\n" "${out}")
string(REGEX MATCH "checksum: stored ([0-9]+), computed ([0-9]+): OK\n" checksum "${out}")
if(NOT checksum OR NOT CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
  message(FATAL_ERROR "bank 1 checksum line: ${out}")
endif()
expect("layout: OK\n" "${out}")

run(0 dump-bank 2 "${bin}/bank2.bin")
expect("0x80000  +0x00000  slave[0].vendor_id = 3758096385 (0xE0000001)\n" "${out}")

run(0 dump-bank 3 "${bin}/bank3.bin" --json)
expect("\"name\": \"Variables[0].Name\"" "${out}")
expect("\"text\": \"Temp\"" "${out}")

# A bank read as the wrong bank is reported, with exit code 1; a bank number that does not exist
# is a usage error.
run(1 dump-bank 2 "${bin}/bank3.bin")
expect("problem: the file is shorter than one slave record\n" "${out}")
run(2 dump-bank 4 "${bin}/bank1.bin")
run(1 dump-bank 1 "${WORK}/none.bin")
expect("none.bin" "${err}")
file(REMOVE_RECURSE "${WORK}")
