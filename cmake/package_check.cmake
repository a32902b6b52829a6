# Read by cpack: a Debian package installs under /usr.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "A Debian package installs under /usr: configure this build folder with "
                      "-DCMAKE_INSTALL_PREFIX=/usr")
endif()
