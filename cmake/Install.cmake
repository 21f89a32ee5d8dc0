# Where the installed program's files live (cmake --install, the Debian package):
#   bin/tralvex, bin/tralvex-cli          the programs
#   share/tralvex/help/                   the help (the program looks beside itself first)
#   share/applications/, share/metainfo/  the menu entry and the software-centre description
#   share/icons/hicolor/scalable/apps/    the icon
#   share/man/man1/tralvex-cli.1          the command line's manual
#   lib/udev/rules.d/60-tralvex.rules     access to the instrument without root
include(GNUInstallDirs)

set(TRALVEX_APP_ID org.tralvex.Tralvex)

install(TARGETS tralvex tralvex-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tralvex/help)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${TRALVEX_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tralvex.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/60-tralvex.rules DESTINATION lib/udev/rules.d)

# The version (and its date) come from project() and TRALVEX_RELEASE_DATE.
configure_file(${PROJECT_SOURCE_DIR}/packaging/${TRALVEX_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${TRALVEX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${TRALVEX_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
configure_file(${PROJECT_SOURCE_DIR}/packaging/tralvex-cli.1 ${PROJECT_BINARY_DIR}/packaging/tralvex-cli.1 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/tralvex-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Installing copies what is built; it builds nothing itself, so the package (which builds only the
# two programs first) does not wait for the benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The Debian package (bash scripts/package.sh). Dependencies come from the shared libraries the
# programs link (dpkg-shlibdeps); the maintainer scripts reload the udev rules.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tralvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "oscilloscope, spectrum and logic analyzer for a USB instrument")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tralvex turns a small USB measuring instrument (10C4:EA67) into a two-channel oscilloscope, "
    "a spectrum analyzer, a chart recorder and a sixteen-channel logic analyzer with a pattern "
    "generator and UART, SPI, I2C and 1-Wire analyzers. A built-in simulated instrument works "
    "without hardware. The user interface is Russian.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
if(TRALVEX_SUPPORT_MAIL)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tralvex developers <${TRALVEX_SUPPORT_MAIL}>")
else()
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tralvex developers")
endif()
if(TRALVEX_WEBSITE)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TRALVEX_WEBSITE})
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
                                       ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
