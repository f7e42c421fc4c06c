# Packages made by CPack: a Debian package and a plain .tar.gz of the
# installed tree.  `script/package` builds both.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGE_NAME vorlip)
set(CPACK_PACKAGE_VENDOR "the Vorlip authors")
set(CPACK_PACKAGE_CONTACT "the Vorlip authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "copy files out of JV1, JV3 and DMK floppy-disk images")
set(CPACK_PACKAGE_DESCRIPTION
    "Vorlip opens an emulator floppy-disk image in the JV1, JV3 or DMK\n"
    "container, works out the disk's geometry, finds its directory, lists\n"
    "its files and copies the chosen file into a folder. It never changes\n"
    "the image. The package holds the Qt window (vorlip) and the\n"
    "command-line companion (vorlip-cli).\n"
    "Licence: MIT.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries' packages, found by dpkg-shlibdeps from the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
