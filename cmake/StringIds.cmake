# Writes a header of named string ids from a bundle's strings.txt: every line "<id><TAB><name><TAB><text>"
# gives the constant <struct>::k<name> = <id> (StringId unless STRUCT names another). Lines without a name give
# no constant. A name given twice stops the build (an id given twice, the bundle loader refuses).
#
#   cmake -DSTRINGS=<strings.txt> -DHEADER=<header> -DROOT=<source folder> [-DSTRUCT=<struct>] -P StringIds.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT STRUCT)
  set(STRUCT StringId)
endif()

file(READ "${STRINGS}" content)
# Only the id and name columns are matched, so the texts (with their semicolons and brackets) never become list
# elements.
string(REGEX MATCHALL "\n[0-9]+\t[A-Za-z][A-Za-z0-9]*\t" rows "\n${content}")

set(body "")
set(seen "")
foreach(row IN LISTS rows)
  string(REGEX MATCH "([0-9]+)\t([A-Za-z0-9]+)" _ "${row}")
  set(id "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  if(name IN_LIST seen)
    message(FATAL_ERROR "${STRINGS}: the name ${name} is given twice")
  endif()
  list(APPEND seen "${name}")
  string(APPEND body "  static constexpr unsigned k${name} = ${id};\n")
endforeach()

file(RELATIVE_PATH source "${ROOT}" "${STRINGS}")
file(WRITE "${HEADER}.new"
  "// Written by the build from ${source}: the texts that code names, from its name column.\n"
  "// Change a name there, never here.\n"
  "#pragma once\n"
  "\n"
  "struct ${STRUCT} {\n"
  "${body}"
  "};\n")
file(COPY_FILE "${HEADER}.new" "${HEADER}" ONLY_IF_DIFFERENT)
file(REMOVE "${HEADER}.new")
