# Installing SCALEPAD on a Linux desktop (cmake --install):
#   bin/scalepad                         the launcher
#   libexec/scalepad/                    the diskette: both programs and the
#                                        other distribution files (drive A:),
#                                        and scalepad-data (--import, --export-csv)
#   share/applications/scalepad.desktop  the menu entry (opens the menu)
#   share/icons/hicolor/{32x32,64x64}/apps/scalepad.png
#   share/scalepad/autostart/scalepad-daily.desktop
#                                        the daily entry at log-in, for the
#                                        user to copy to ~/.config/autostart
include(GNUInstallDirs)

set(SCALEPAD_DISKETTE_DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/scalepad)

# The distribution files beside the two programs; the installer's own list
# is the reference, and the tests compare the installed folder with it.
set(SCALEPAD_DISKETTE_FILES
  README.TXT MANUAL.TXT LICENSE.TXT ORDER.TXT WHATSNEW.TXT PRINTERS.TXT PRINTDRV.LIB FILES.TXT
  SCALEPAD.ICO SCALEPAD.PNG INSTALL.BAT INSTALL.TXT AUTOEXEC.ADD MENU.BAT GRAPH.BAT PROFILE.BAT
  DAILY.BAT MARY.BAT MULTIUSR.TXT WINDOWS.TXT LINUX.TXT UNINSTAL.TXT KEYS.TXT SAMPLE.TXT
  FILE_ID.DIZ EXAMPLE.DTA)
list(TRANSFORM SCALEPAD_DISKETTE_FILES PREPEND ${SCALEPAD_DIST_DIR}/)
install(TARGETS scalepad_exe chartout_exe RUNTIME DESTINATION ${SCALEPAD_DISKETTE_DESTINATION})
install(FILES ${SCALEPAD_DISKETTE_FILES} DESTINATION ${SCALEPAD_DISKETTE_DESTINATION})
# The launcher's --import and --export-csv, a host program beside the diskette.
install(TARGETS scalepad_data RUNTIME DESTINATION ${SCALEPAD_DISKETTE_DESTINATION})

# The launcher finds the diskette relative to itself, so the installed tree
# can be moved (or installed with --prefix).
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${SCALEPAD_DISKETTE_DESTINATION}")
  set(SCALEPAD_LAUNCHER_TO_DISKETTE ${CMAKE_INSTALL_FULL_LIBEXECDIR}/scalepad)
else()
  file(RELATIVE_PATH SCALEPAD_LAUNCHER_TO_DISKETTE /prefix/${CMAKE_INSTALL_BINDIR}
       /prefix/${SCALEPAD_DISKETTE_DESTINATION})
endif()
configure_file(${PROJECT_SOURCE_DIR}/tools/scalepad-launcher.in ${CMAKE_BINARY_DIR}/install/scalepad @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/install/scalepad DESTINATION ${CMAKE_INSTALL_BINDIR})

# The desktop entries start the launcher from the PATH.
install(FILES ${PROJECT_SOURCE_DIR}/dist/files/scalepad.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/dist/files/scalepad-daily.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/scalepad/autostart)
install(FILES ${CMAKE_BINARY_DIR}/icons/scalepad-32.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME scalepad.png)
install(FILES ${SCALEPAD_DIST_DIR}/SCALEPAD.PNG
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps RENAME scalepad.png)
