# Run at install time by besedka_install_configured(): writes
# BESEDKA_TEMPLATE, its @VARIABLES@ filled in, as
# BESEDKA_DESTINATION/BESEDKA_FILE_NAME, and records it with the installed
# files. The launchers name the program and the starter data relative to
# the bin folder, so the installed tree can be moved as a whole; the
# prefix is known only now, since `--prefix` may differ from the one
# configured, and a folder given as an absolute path changes what is
# relative to what.
function(besedka_full_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

besedka_full_path(bin_dir "${BESEDKA_BIN_DIR}")
besedka_full_path(libexec_dir "${BESEDKA_LIBEXEC_DIR}")
besedka_full_path(starter_dir "${BESEDKA_STARTER_DIR}")
besedka_full_path(destination "${BESEDKA_DESTINATION}")

set(BESEDKA_NAME "${BESEDKA_FILE_NAME}")
file(RELATIVE_PATH BESEDKA_PROGRAM_FROM_BIN "${bin_dir}" "${libexec_dir}/${BESEDKA_FILE_NAME}")
file(RELATIVE_PATH BESEDKA_STARTER_FROM_BIN "${bin_dir}" "${starter_dir}")

set(file "$ENV{DESTDIR}${destination}/${BESEDKA_FILE_NAME}")
message(STATUS "Installing: ${file}")
configure_file("${BESEDKA_TEMPLATE}" "${file}" @ONLY)
file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${file}")
