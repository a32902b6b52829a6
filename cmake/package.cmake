# The manual page, the copyright and changelog files, and the Debian package:
#   cmake -S . -B build-deb -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF
#   cmake --build build-deb && (cd build-deb && cpack -G DEB)
set(SCALEPAD_PACKAGE_DIR ${PROJECT_SOURCE_DIR}/dist/package)
set(SCALEPAD_DOC_BUILD ${CMAKE_BINARY_DIR}/doc)

# Debian ships manual pages and changelogs compressed, without time stamps.
configure_file(${SCALEPAD_PACKAGE_DIR}/scalepad.1.in ${SCALEPAD_DOC_BUILD}/scalepad.1 @ONLY)
configure_file(${SCALEPAD_PACKAGE_DIR}/changelog.in ${SCALEPAD_DOC_BUILD}/changelog @ONLY)
add_custom_command(OUTPUT ${SCALEPAD_DOC_BUILD}/scalepad.1.gz ${SCALEPAD_DOC_BUILD}/changelog.gz
  COMMAND gzip -9nkf ${SCALEPAD_DOC_BUILD}/scalepad.1 ${SCALEPAD_DOC_BUILD}/changelog
  DEPENDS ${SCALEPAD_DOC_BUILD}/scalepad.1 ${SCALEPAD_DOC_BUILD}/changelog
  COMMENT "Compressing the manual page and the changelog")
add_custom_target(scalepad_docs ALL DEPENDS ${SCALEPAD_DOC_BUILD}/scalepad.1.gz ${SCALEPAD_DOC_BUILD}/changelog.gz)
install(FILES ${SCALEPAD_DOC_BUILD}/scalepad.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${SCALEPAD_PACKAGE_DIR}/copyright ${SCALEPAD_DOC_BUILD}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME scalepad)
set(CPACK_PACKAGE_VENDOR "Brodmark Software Systems")
set(CPACK_PACKAGE_CONTACT "Brodmark Software Systems <scalepad@brodmark.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal weight log with daily graphs")
set(CPACK_PACKAGE_DESCRIPTION "SCALEPAD asks once a day for your weight and shows your progress
on two full-screen graphs with a fitted trend line, the weekly change and
the days left to your goal weight. It runs in a 640x480, 16-colour window,
keeps the weights in a small database file, exports them as DIF, dBASE II
or CSV files and prints the graph on PostScript, PDF, PCL and ESC/P
printers.")
set(CPACK_STRIP_FILES ON)
# The package installs where the build was configured to install, so the
# paths written into the launcher and the desktop entries are the package's.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client, xdg-utils, xclip | wl-clipboard")
# xdg-utils opens the SCALEPAD folder and a printed file from its
# notification; xclip or wl-clipboard takes the screen's picture that Ctrl+C
# copies; zenity is the folder chooser that maps a drive for one run where
# the desktop has no portal.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "zenity")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_check.cmake)
include(CPack)
