# SPDX-License-Identifier: MIT
# Writes the bash completion of a program from the OPTIONS section of its manual page, so that an
# option is written down once, in the page.
#
#   cmake -DPROGRAM=name -DMANUAL=page.scd -DTEMPLATE=completion.bash.in -DOUTPUT=file
#         "-DFILES=pattern;pattern..." -P make_completion.cmake
#
# In the OPTIONS section, a line that starts with "*-" names one or more options in bold. An
# option followed (after a blank or "=") by bold words joined by "|" takes one of those words; one
# followed by an italic placeholder takes a value of the user's own. FILES holds the _filedir
# pattern of each file argument in turn: the first file, the second, and so on.
foreach(variable PROGRAM MANUAL TEMPLATE OUTPUT FILES)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "make_completion.cmake: ${variable} is not set")
  endif()
endforeach()

file(STRINGS "${MANUAL}" lines)
set(in_options FALSE)
set(options "")
set(value_cases "")
set(skip_value_cases "")
foreach(line IN LISTS lines)
  if(line MATCHES "^# ")
    if(line STREQUAL "# OPTIONS")
      set(in_options TRUE)
    else()
      set(in_options FALSE)
    endif()
    continue()
  endif()
  if(NOT in_options OR NOT line MATCHES "^\\*-")
    continue()
  endif()
  set(option_pattern "\\*(--?[A-Za-z0-9][-A-Za-z0-9]*)\\*")
  set(value_pattern "[ =](\\*[^*|]+\\*(\\|\\*[^*|]+\\*)*|_[^_]+_)")
  string(REGEX MATCHALL "${option_pattern}(${value_pattern})?" terms "${line}")
  foreach(term IN LISTS terms)
    string(REGEX MATCH "^${option_pattern}(${value_pattern})?$" ignored "${term}")
    set(option "${CMAKE_MATCH_1}")
    set(value "${CMAKE_MATCH_3}")
    string(APPEND options " ${option}")
    if(value MATCHES "^\\*")
      string(REGEX REPLACE "[*]" "" words "${value}")
      string(REPLACE "|" " " words "${words}")
      string(APPEND value_cases
        "            ${option}) mapfile -t COMPREPLY < <(compgen -W '${words}' -- \"$cur\"); return ;;\n")
      string(APPEND skip_value_cases "                ${option}) ((i++)) ;;\n")
    elseif(value MATCHES "^_")
      string(APPEND value_cases "            ${option}) return ;;\n")
      string(APPEND skip_value_cases "                ${option}) ((i++)) ;;\n")
    endif()
  endforeach()
endforeach()
if(options STREQUAL "")
  message(FATAL_ERROR "make_completion.cmake: ${MANUAL} names no options")
endif()
string(STRIP "${options}" OPTIONS)
string(REGEX REPLACE "\n$" "" VALUE_CASES "${value_cases}")
string(REGEX REPLACE "\n$" "" SKIP_VALUE_CASES "${skip_value_cases}")

set(file_cases "")
set(position 0)
foreach(pattern IN LISTS FILES)
  string(APPEND file_cases "        ${position}) _filedir '${pattern}' ;;\n")
  math(EXPR position "${position} + 1")
endforeach()
string(REGEX REPLACE "\n$" "" FILE_CASES "${file_cases}")

string(MAKE_C_IDENTIFIER "_${PROGRAM}" FUNCTION)
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
