# libkorvan64.a / libkorvan32.a: the shared library's code as one object in
# an archive, for programs that want no run-time dependency.  The objects and
# the library's own memset/memcpy/memmove/memcmp are linked into one
# relocatable object, and every global symbol but the exports is then made
# local: a program linking the archive sees the exports and
# nothing else, so no internal name can clash with one of its own, and the
# archive needs no C library.
#
#   target korvan::korvanNN_static    (installed, and as an alias in a subproject)

# GCC gives inline variables and the statics of inline functions the
# binding STB_GNU_UNIQUE, which objcopy cannot make local; as plain weak
# symbols they are hidden like the rest (the shared library is the same
# either way: its version script keeps them local).
target_compile_options(korvan_objects PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)

add_library(korvan_freestanding OBJECT ${PROJECT_SOURCE_DIR}/dispatch/freestanding.cpp)
target_compile_options(korvan_freestanding PRIVATE ${KORVAN_CODE_FLAGS})

# The exports (cmake/exports.cmake): every other global symbol is made
# local, the hidden ones and those the compiler leaves global whatever the
# visibility (memset and its kin, the "unique" symbols of inline variables).
string(REPLACE ";" "\n" _korvan_exports_text "${KORVAN_EXPORTS}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/${KORVAN_LIB}_exports.txt CONTENT "${_korvan_exports_text}\n")

# The section groups (COMDAT) go too: a group is merged by its name with any
# of the same name in the program, and the program's copy of, say,
# __x86.get_pc_thunk.bx would then be dropped in favour of the archive's,
# whose symbol is local, or the other way round.  Without groups the
# archive's inline functions and thunks are its own private copies.
#
# The compiler driver runs the linker for this tree's word size (-m32 comes
# with the 32-bit tree's flags).
separate_arguments(_korvan_driver_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
set(_korvan_static_object ${PROJECT_BINARY_DIR}/${KORVAN_LIB}_static.o)
add_custom_command(OUTPUT ${_korvan_static_object}
  COMMAND ${CMAKE_CXX_COMPILER} ${_korvan_driver_flags} -nostdlib -r
          -o ${_korvan_static_object}.whole
          $<TARGET_OBJECTS:korvan_objects> $<TARGET_OBJECTS:korvan_freestanding>
  COMMAND ${CMAKE_OBJCOPY} --localize-hidden
          --keep-global-symbols=${PROJECT_BINARY_DIR}/${KORVAN_LIB}_exports.txt --remove-section=.group
          ${_korvan_static_object}.whole ${_korvan_static_object}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${_korvan_static_object}.whole
  DEPENDS korvan_objects korvan_freestanding ${PROJECT_BINARY_DIR}/${KORVAN_LIB}_exports.txt
          $<TARGET_OBJECTS:korvan_objects> $<TARGET_OBJECTS:korvan_freestanding>
  COMMENT "Linking ${KORVAN_LIB}'s objects into one with only the exports global"
  COMMAND_EXPAND_LISTS VERBATIM)

add_library(${KORVAN_LIB}_static STATIC ${_korvan_static_object})
set_source_files_properties(${_korvan_static_object} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
set_target_properties(${KORVAN_LIB}_static PROPERTIES OUTPUT_NAME ${KORVAN_LIB} LINKER_LANGUAGE C)
target_include_directories(${KORVAN_LIB}_static INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
add_library(korvan::${KORVAN_LIB}_static ALIAS ${KORVAN_LIB}_static)
