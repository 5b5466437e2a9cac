# qv_c_string_escape(<out-var> <text>): the text made safe between the quotes of a C string literal.
function(qv_c_string_escape out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
