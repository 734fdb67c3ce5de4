# SPDX-License-Identifier: MIT
# Builds the decoder fuzzer with clang: cmake -DCLANGXX=... -DOUTPUT=... -DSOURCES=a|b
# -DINCLUDES=x|y -P build_fuzzer.cmake
string(REPLACE "|" ";" SOURCES "${SOURCES}")
string(REPLACE "|" ";" INCLUDES "${INCLUDES}")
set(include_flags)
foreach(dir IN LISTS INCLUDES)
  list(APPEND include_flags -I${dir})
endforeach()
execute_process(
  COMMAND ${CLANGXX} -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined
          -fno-sanitize-recover=undefined ${include_flags} ${SOURCES} -o ${OUTPUT}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building the fuzzer failed: ${result}")
endif()
