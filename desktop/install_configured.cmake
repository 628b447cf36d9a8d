# Run at install time by besedka_install_configured(): writes
# BESEDKA_TEMPLATE, its @VARIABLES@ filled in with the final paths, as
# BESEDKA_DESTINATION/BESEDKA_FILE_NAME, and records it with the installed
# files. The paths hold no DESTDIR: they are where the files will be used.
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
besedka_full_path(icon_dir "${BESEDKA_ICON_DIR}")
besedka_full_path(destination "${BESEDKA_DESTINATION}")

set(BESEDKA_NAME "${BESEDKA_FILE_NAME}")
set(BESEDKA_PROGRAM "${libexec_dir}/${BESEDKA_FILE_NAME}")
set(BESEDKA_STARTER_DATA "${starter_dir}")
set(BESEDKA_LAUNCHER "${bin_dir}/besedka")
set(BESEDKA_ICON "${icon_dir}/besedka.svg")

set(file "$ENV{DESTDIR}${destination}/${BESEDKA_FILE_NAME}")
message(STATUS "Installing: ${file}")
configure_file("${BESEDKA_TEMPLATE}" "${file}" @ONLY)
if(BESEDKA_FILE_NAME MATCHES "\\.desktop$")
  set(mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
else()
  set(mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
file(CHMOD "${file}" PERMISSIONS ${mode})
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${file}")
