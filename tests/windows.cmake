# The Windows build's tests, run under Wine through CMAKE_CROSSCOMPILING_EMULATOR (see
# cmake/wine.cmake). The platform's portable tests run here as on Linux; the services' POSIX
# tests give way to their Windows counterparts (*_win_test.cpp).

# Backups made by tests go to the private prefix's own %LOCALAPPDATA%, which Wine sets whatever
# the environment says.

# Test output byte for byte: text-mode stdout would end each line Windows' way.
add_library(windows_test_output OBJECT platform/binary_output_win.cpp)
target_link_libraries(windows_test_output PRIVATE project_options)

add_executable(platform_tests
  platform/controls_test.cpp
  platform/forms_test.cpp
  platform/application_test.cpp
  platform/cp932_test.cpp
  platform/cp932_table_test.cpp
  platform/cp932_win_test.cpp
  platform/files_test.cpp
  platform/files_win_test.cpp
  platform/registry_win_test.cpp
  platform/wine_win_test.cpp
  platform/instance_lock_win_test.cpp
  platform/paths_win_test.cpp
)
target_link_libraries(platform_tests PRIVATE platform test_dialogs windows_test_output GTest::gtest_main)
# Discovered when CTest starts, not while building: Wine then runs only for tests.
gtest_discover_tests(platform_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)

# The second process of the instance-lock tests.
add_executable(instance_lock_probe platform/instance_lock_probe_win.cpp)
target_link_libraries(instance_lock_probe PRIVATE platform)
add_dependencies(platform_tests instance_lock_probe)

# The all-or-nothing write where a write fails half-way: the program runs under a file-size
# limit set outside it (Windows has no such limit of its own), so its own files must stay small.
add_executable(platform_limit_tests platform/files_limit_win_test.cpp)
target_link_libraries(platform_limit_tests PRIVATE platform windows_test_output GTest::gtest_main)
add_test(NAME FilesUnderAFileSizeLimit COMMAND platform_limit_tests)
set_tests_properties(FilesUnderAFileSizeLimit PROPERTIES ENVIRONMENT "WINE_RUN_FILE_LIMIT=64")

# A Unix symbolic link, which only the Linux side can make, through the Windows command line.
add_test(NAME UnixLinkUnderWine
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/platform/unix_link_under_wine_test.sh
    ${CMAKE_BINARY_DIR}/wine-run.sh $<TARGET_FILE:tolvane95-save> ${CMAKE_SOURCE_DIR}/samples/Flag01
    ${CMAKE_CURRENT_BINARY_DIR}/unix-link-test ${WINE_PREFIX})

# What Windows reads from each program's .exe before running it: Windows' own DLLs only, a
# well-formed manifest, the version and the icon.
add_test(NAME ProgramFile.tolvane95-save
  COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/windows/program_file_test.py ${CMAKE_OBJDUMP}
    $<TARGET_FILE:tolvane95-save> ${PROJECT_VERSION})

# The Linux program and this one, given the same files and commands, print the same and write the
# same bytes. scripts/test-windows.sh builds the Linux one with the nogui preset first.
set(LINUX_SAVE_PROGRAM ${CMAKE_SOURCE_DIR}/build/nogui/src/cli/tolvane95-save CACHE FILEPATH
  "The Linux tolvane95-save that the Windows one must agree with")
add_test(NAME LinuxAndWindowsProgramsAgree
  COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/windows/agreement_test.py ${LINUX_SAVE_PROGRAM}
    ${CMAKE_BINARY_DIR}/wine-run.sh $<TARGET_FILE:tolvane95-save> ${CMAKE_SOURCE_DIR}/samples
    ${WINE_PREFIX} ${CMAKE_CURRENT_BINARY_DIR}/agreement)
