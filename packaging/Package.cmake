# Installation and the Debian package: `cmake --build <dir> --target package` makes
# tallyra_<version>_<arch>.deb with the client, the demo server, the desktop entry, the icon and the
# AppStream metadata. Build it optimised and with CMAKE_INSTALL_PREFIX=/usr (scripts/package does both).
include(GNUInstallDirs)
set(TALLYRA_VERSION 0.1.0)
set(TALLYRA_APP_ID org.tallyra.Tallyra)

install(TARGETS tallyra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET tallyra-demo-server)
  install(TARGETS tallyra-demo-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${TALLYRA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${TALLYRA_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
set(PROJECT_VERSION ${TALLYRA_VERSION})
configure_file(${CMAKE_CURRENT_LIST_DIR}/${TALLYRA_APP_ID}.metainfo.xml
               ${CMAKE_BINARY_DIR}/packaging/${TALLYRA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${TALLYRA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallyra)
set(CPACK_PACKAGE_VERSION ${TALLYRA_VERSION})
set(CPACK_PACKAGE_VENDOR "Tallyra developers")
set(CPACK_PACKAGE_CONTACT "Tallyra developers <tallyra@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for on-line marking of scanned exam papers")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "A marker logs in to a marking server, takes the scanned answers of one question group\n"
       "paper by paper, scores every knowledge point by keyboard or mouse, draws marks and\n"
       "phrases on the answer and submits them. A reviewer sees the marked answers of a class.\n"
       "The package also holds tallyra-demo-server, a stand-in marking server with demo data.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
# The shared libraries the programs link (Qt 6, libcurl, libxml2, libjpeg-turbo, ...) give the
# dependencies; Qt's Chinese texts and a font with Chinese characters are needed as well.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-translations-l10n, fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins")
include(CPack)
