# Installing SCALEPAD on a Linux desktop (cmake --install):
#   bin/scalepad                         the launcher
#   libexec/scalepad/                    the diskette: both programs and the
#                                        other distribution files (drive A:),
#                                        the programs' window module
#                                        scalepad-window.so, and the host programs scalepad-data
#                                        (--import, --export-csv) and scalepad-where
#   share/applications/scalepad.desktop  the menu entry (opens the menu)
#   share/metainfo/example.brodmark.scalepad.metainfo.xml
#                                        the software centres' description
#   share/icons/hicolor/{32x32,64x64}/apps/scalepad.png
#   share/scalepad/autostart/scalepad-daily.desktop
#                                        the daily entry at log-in, for the
#                                        user to copy to ~/.config/autostart
include(GNUInstallDirs)

set(SCALEPAD_DISKETTE_DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/scalepad)

# The diskette's files (dist/diskette.cmake): the two programs as programs,
# the other distribution files beside them.
set(diskette_data_files ${SCALEPAD_DISKETTE_FILES})
list(REMOVE_ITEM diskette_data_files SCALEPAD.EXE CHARTOUT.EXE)
list(TRANSFORM diskette_data_files PREPEND ${SCALEPAD_DIST_DIR}/)
install(TARGETS scalepad_exe chartout_exe RUNTIME DESTINATION ${SCALEPAD_DISKETTE_DESTINATION})
# The window module the programs load beside them.
install(TARGETS scalepad_window LIBRARY DESTINATION ${SCALEPAD_DISKETTE_DESTINATION})
install(FILES ${diskette_data_files} DESTINATION ${SCALEPAD_DISKETTE_DESTINATION})
# The launcher's --import and --export-csv, a host program beside the diskette.
install(TARGETS scalepad_data RUNTIME DESTINATION ${SCALEPAD_DISKETTE_DESTINATION})

install(TARGETS scalepad_where RUNTIME DESTINATION ${SCALEPAD_DISKETTE_DESTINATION})

# The launcher and the desktop entries carry the installed paths, filled in
# when they are installed.
configure_file(${CMAKE_CURRENT_LIST_DIR}/installed_paths.cmake.in
               ${CMAKE_BINARY_DIR}/install/installed_paths.cmake @ONLY)
install(SCRIPT ${CMAKE_BINARY_DIR}/install/installed_paths.cmake)

# The software centres' description of SCALEPAD (AppStream).
install(FILES ${PROJECT_SOURCE_DIR}/dist/files/example.brodmark.scalepad.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(FILES ${CMAKE_BINARY_DIR}/icons/scalepad-32.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME scalepad.png)
install(FILES ${SCALEPAD_DIST_DIR}/SCALEPAD.PNG
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps RENAME scalepad.png)

# Removing it again: cmake --build BUILD --target uninstall
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR} VERBATIM)
