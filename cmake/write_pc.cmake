# Runs inside `cmake --install`: writes KORVAN_PC_NAME.pc for the prefix of
# this install.  Directories below the prefix are written relative to
# ${prefix}, so `pkg-config --define-prefix` can move the whole tree.
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${KORVAN_PC_${dir}}")
    set(KORVAN_PC_${dir}_TEXT "${KORVAN_PC_${dir}}")
  else()
    set(KORVAN_PC_${dir}_TEXT "\${prefix}/${KORVAN_PC_${dir}}")
  endif()
endforeach()
if(IS_ABSOLUTE "${KORVAN_PC_DIR}")
  set(pc_path "${KORVAN_PC_DIR}/${KORVAN_PC_NAME}.pc")
else()
  set(pc_path "${CMAKE_INSTALL_PREFIX}/${KORVAN_PC_DIR}/${KORVAN_PC_NAME}.pc")
endif()
set(KORVAN_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")

message(STATUS "Installing: $ENV{DESTDIR}${pc_path}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/korvan.pc.in" "$ENV{DESTDIR}${pc_path}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${pc_path}")
