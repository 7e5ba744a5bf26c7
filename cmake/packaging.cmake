# The Debian package: `cpack --preset package` after building the `package` preset.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvane95-edit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "save editor for Tolvane for Windows95")
set(CPACK_PACKAGE_CONTACT "The tolvane95-edit developers <tolvane95-edit@invalid>"
    CACHE STRING "Maintainer written into the Debian package")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary first and indents these lines as Debian's control file wants.
set(CPACK_PACKAGE_DESCRIPTION "An editor for the save files of Tolvane, the Windows 95 edition of the game,
for players who run the game under Wine: the in-game date and clock, money,
the player's name, the mood of each heroine and the inventory, and the
music room and picture galleries of the game's flag file.

tolvane95-save does the same from the command line, for scripts.")
# The Qt libraries, found by dpkg-shlibdeps from what the programs link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's Japanese fonts and Qt's own Japanese texts for its dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic | fonts-ipaexfont-gothic, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
