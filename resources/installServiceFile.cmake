# Run at install time: writes the D-Bus service file with the full path of the installed binary.
# Given: TUNEWELL_SERVICE_TEMPLATE, TUNEWELL_BINDIR_SETTING, TUNEWELL_DATADIR_SETTING (each as
# GNUInstallDirs has it, relative to the prefix or absolute).
function(tunewell_install_path variable path)
  if(IS_ABSOLUTE "${path}")
    set(${variable} "${path}" PARENT_SCOPE)
  else()
    set(${variable} "${CMAKE_INSTALL_PREFIX}/${path}" PARENT_SCOPE)
  endif()
endfunction()

tunewell_install_path(TUNEWELL_INSTALL_BINDIR "${TUNEWELL_BINDIR_SETTING}")
tunewell_install_path(tunewell_services "${TUNEWELL_DATADIR_SETTING}/dbus-1/services")
set(tunewell_service "${tunewell_services}/org.tunewell.Tunewell.service")
message(STATUS "Installing: $ENV{DESTDIR}${tunewell_service}")
configure_file("${TUNEWELL_SERVICE_TEMPLATE}" "$ENV{DESTDIR}${tunewell_service}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${tunewell_service}")
