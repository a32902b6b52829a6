# The files of the SCALEPAD diskette, in the order the installation copies
# them: the one list of them. dist/CMakeLists.txt writes them into the
# distribution folder (the text files from dist/files, the others by their
# generators), cmake/install.cmake installs them, and the installer reads
# them from the header written here, install/diskette_files.h.
set(SCALEPAD_DISKETTE_FILES
  README.TXT SCALEPAD.EXE MANUAL.TXT CHARTOUT.EXE LICENSE.TXT ORDER.TXT WHATSNEW.TXT PRINTERS.TXT
  PRINTDRV.LIB FILES.TXT SCALEPAD.ICO SCALEPAD.PNG INSTALL.BAT INSTALL.TXT AUTOEXEC.ADD MENU.BAT
  GRAPH.BAT PROFILE.BAT DAILY.BAT MARY.BAT MULTIUSR.TXT WINDOWS.TXT LINUX.TXT UNINSTAL.TXT KEYS.TXT
  SAMPLE.TXT FILE_ID.DIZ EXAMPLE.DTA)

# Headers written by the build, included as "install/diskette_files.h".
set(SCALEPAD_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
list(LENGTH SCALEPAD_DISKETTE_FILES SCALEPAD_DISKETTE_COUNT)
list(JOIN SCALEPAD_DISKETTE_FILES "\", \"" SCALEPAD_DISKETTE_NAMES)
configure_file(${CMAKE_CURRENT_LIST_DIR}/../install/diskette_files.h.in
               ${SCALEPAD_GENERATED_DIR}/install/diskette_files.h @ONLY)
