# The Windows programs as users get them, made by `cpack` in a Windows build: a zip to unpack
# anywhere (tolvane95-edit-VERSION-windows.zip: one folder with both programs, a read-me in
# Japanese and English and the licence) and an installer for the current user
# (tolvane95-edit-VERSION-windows-setup.exe, cmake/windows-installer/NSIS.template.in), built
# with Debian's makensis. The 64-bit build makes the same two with "-x64" in their names.
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME tolvane95-edit)
set(CPACK_PACKAGE_VENDOR "The tolvane95-edit developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_TOLVANE_DISPLAY_NAME "Tolvane for Windows95 エディタ")
# WINDOWS_PACKAGE_STEM and WINDOWS_PACKAGE_DIR name them for the tests (tests/windows.cmake).
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(WINDOWS_PACKAGE_STEM tolvane95-edit-${PROJECT_VERSION}-windows-x64)
  set(CPACK_TOLVANE_NSIS_TARGET amd64-unicode)
else()
  set(WINDOWS_PACKAGE_STEM tolvane95-edit-${PROJECT_VERSION}-windows)
  set(CPACK_TOLVANE_NSIS_TARGET x86-unicode)
endif()
set(WINDOWS_PACKAGE_DIR ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGE_FILE_NAME ${WINDOWS_PACKAGE_STEM})
set(CPACK_PACKAGE_DIRECTORY ${WINDOWS_PACKAGE_DIR})
set(CPACK_MODULE_PATH ${CMAKE_SOURCE_DIR}/cmake/windows-installer)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/windows-installer/per-generator.cmake)
set(CPACK_TOLVANE_ICON ${WINDOWS_ICON})
set(version ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0)
if(PROJECT_VERSION_PATCH)
  set(version ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
endif()
set(CPACK_TOLVANE_VERSION4 ${version})

# Beside the programs: the read-me and the licence, as Notepad reads them on any Windows
# (UTF-8 with a byte order mark, lines ended Windows' way).
configure_file(${CMAKE_SOURCE_DIR}/data/windows/README.txt.in ${CMAKE_BINARY_DIR}/README.txt
  @ONLY NEWLINE_STYLE CRLF)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
set(CPACK_TOLVANE_LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt)
install(FILES ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)

include(CPack)
