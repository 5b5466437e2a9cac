# Run with cmake -P: build pieces that hold quotes and backslashes into the store's passphrase header,
# compile a program that prints them, and compare with what went in.
include(${SOURCE_DIR}/cmake/c_string.cmake)
set(QV_STORE_PASS_SALT [=[ab"cd\efghijklmnopq\"rs\\]=])
set(QV_STORE_PASS_SEPARATOR [=["\]=])
set(QV_STORE_PASS_VERSION "orbit")
foreach(piece SALT SEPARATOR VERSION)
  qv_c_string_escape(QV_STORE_PASS_${piece}_C "${QV_STORE_PASS_${piece}}")
endforeach()
set(dir "${WORK_DIR}/c_string_escape_check")
file(MAKE_DIRECTORY "${dir}/game/services")
configure_file("${SOURCE_DIR}/game/services/local_store_pass.h.in" "${dir}/game/services/local_store_pass.h" @ONLY)
file(WRITE "${dir}/main.cpp" [=[
#include <cstdio>
#include "game/services/local_store_pass.h"
int main() { std::fputs(QV_STORE_PASS_SALT "|" QV_STORE_PASS_SEPARATOR "|" QV_STORE_PASS_VERSION, stdout); }
]=])
execute_process(COMMAND "${CXX}" -std=c++20 -Wall -Werror -I "${dir}" "${dir}/main.cpp" -o "${dir}/print"
                RESULT_VARIABLE built ERROR_VARIABLE errors)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "the generated header does not compile:\n${errors}")
endif()
execute_process(COMMAND "${dir}/print" OUTPUT_VARIABLE printed)
set(expected "${QV_STORE_PASS_SALT}|${QV_STORE_PASS_SEPARATOR}|${QV_STORE_PASS_VERSION}")
if(NOT printed STREQUAL expected)
  message(FATAL_ERROR "printed [${printed}], expected [${expected}]")
endif()
