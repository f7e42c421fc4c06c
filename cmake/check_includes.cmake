# Fails when one of FILES includes a project header from a folder that is not
# in ALLOWED.  Both lists come separated by "|".  A quoted include without a
# folder ("ui_support.h") names a file beside the source and is not checked.
#
#   cmake -DFILES=a.cpp|b.h -DALLOWED=state|image -DSTAMP=out -P check_includes.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" files "${FILES}")
string(REPLACE "|" ";" allowed "${ALLOWED}")
set(problems "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*$" "\\1" folder "${line}")
    if(NOT folder IN_LIST allowed)
      string(APPEND problems "\n  ${file}: ${line}")
    endif()
  endforeach()
endforeach()
if(problems)
  string(REPLACE ";" ", " allowed_text "${allowed}")
  message(FATAL_ERROR "Includes from a higher layer or from tests (allowed here: ${allowed_text}):${problems}")
endif()
file(TOUCH "${STAMP}")
