# Cross-built programs (tests included) run under Wine in a prefix of the build's own, never in
# the user's: CTest and test discovery go through build/<preset>/wine-run.sh.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(WINE_PROGRAM_BITS 64)
  find_program(WINE_PROGRAM NAMES wine64 wine PATHS /usr/lib/wine NO_CACHE)
else()
  # Debian's wine picks the 32-bit loader (package wine32:i386), which 32-bit programs need in
  # a 64-bit prefix as much as in a 32-bit one.
  set(WINE_PROGRAM_BITS 32)
  find_program(WINE_PROGRAM NAMES wine PATHS /usr/lib/wine NO_CACHE)
endif()
find_program(WINESERVER_PROGRAM NAMES wineserver PATHS /usr/lib/wine NO_CACHE)
if(NOT WINE_PROGRAM OR NOT WINESERVER_PROGRAM)
  message(STATUS "Wine not found: the Windows programs build, but their tests cannot run here")
  return()
endif()
# A Linux kernel without IA-32 emulation runs no 32-bit Linux program, Wine's 32-bit loader
# included: the 32-bit Windows programs then build, but run here in no prefix at all.
execute_process(COMMAND ${WINE_PROGRAM} --version RESULT_VARIABLE wine_result
  OUTPUT_QUIET ERROR_QUIET)
if(NOT wine_result EQUAL 0)
  message(WARNING "${WINE_PROGRAM} does not run here (${wine_result}): the "
    "${WINE_PROGRAM_BITS}-bit Windows programs build, but only their tests without Wine run. "
    "32-bit Wine needs the package wine32:i386 and a kernel that runs 32-bit programs.")
  # Scripts/test-windows.sh tells by these whether to run the tests under Wine.
  file(REMOVE ${CMAKE_BINARY_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wine-window-run.sh)
  return()
endif()
set(WINE_CAN_RUN ON)
set(WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
  @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
# Programs that open windows: a display and a prefix of their own (see the script).
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-window-run.sh.in ${CMAKE_BINARY_DIR}/wine-window-run.sh
  @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
