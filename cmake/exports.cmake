# The library's export names, read from the one list of exports
# (dispatch/export_list.h, a line "X(name, ..." each), and the version
# script made from them.  Sets
#   KORVAN_EXPORTS   the names, in the list's order
#   KORVAN_MAP       ${PROJECT_BINARY_DIR}/korvan.map: every name global at
#                    version node KORVAN_<major>, the SONAME's major number,
#                    everything else local
set(_korvan_list ${PROJECT_SOURCE_DIR}/dispatch/export_list.h)
file(READ ${_korvan_list} _korvan_text)
string(REGEX MATCHALL "\n[ \t]*X\\([A-Za-z_][A-Za-z0-9_]*," _korvan_rows "${_korvan_text}")
set(KORVAN_EXPORTS "")
foreach(_row ${_korvan_rows})
  string(REGEX REPLACE "^[ \t\n]*X\\(([A-Za-z0-9_]+),$" "\\1" _name "${_row}")
  list(APPEND KORVAN_EXPORTS ${_name})
endforeach()
list(LENGTH KORVAN_EXPORTS _korvan_count)
list(REMOVE_DUPLICATES KORVAN_EXPORTS)
list(LENGTH KORVAN_EXPORTS _korvan_distinct)
if(_korvan_count EQUAL 0 OR NOT _korvan_count EQUAL _korvan_distinct)
  message(FATAL_ERROR "${_korvan_list}: ${_korvan_count} rows, ${_korvan_distinct} distinct names")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_korvan_list})

set(KORVAN_MAP ${PROJECT_BINARY_DIR}/korvan.map)
list(JOIN KORVAN_EXPORTS ";\n    " _korvan_globals)
file(CONFIGURE OUTPUT ${KORVAN_MAP}
  CONTENT "KORVAN_${PROJECT_VERSION_MAJOR} {\n  global:\n    ${_korvan_globals};\n  local: *;\n};\n")
