if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows-packaging.cmake)
  return()
endif()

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

# The copyright file Debian asks for, in its machine-readable form, made from LICENSE: the
# holder from its copyright line, the permission text as the Expat licence's paragraph.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE license)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE: no copyright line followed by the licence's text")
endif()
set(holder "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" licenseText)
string(REPLACE "\n\n" "\n.\n" licenseText "${licenseText}")
string(REPLACE "\n" "\n " licenseText "${licenseText}")
file(WRITE ${CMAKE_BINARY_DIR}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: tolvane95-edit\n\n"
  "Files: *\n"
  "Copyright: ${holder}\n"
  "License: Expat\n"
  " ${licenseText}\n")
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION share/doc/tolvane95-edit)

include(CPack)
