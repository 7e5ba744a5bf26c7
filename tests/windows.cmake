# The Windows build's tests, run under Wine through CMAKE_CROSSCOMPILING_EMULATOR (see
# cmake/wine.cmake). The widgets' and services' portable tests run here as on Linux; the services' POSIX
# tests give way to their Windows counterparts (*_win_test.cpp).

# Backups made by the programs go to the private prefix's own %LOCALAPPDATA%; the tests name
# folders of their own through Places, and each of the form's tests has a registry of its own
# (windows/test_isolation_win.cpp).

# What Windows reads from each program's .exe before running it: Windows' own DLLs only, a
# well-formed manifest for the program's processor, the version and the icon. No Wine needed.
foreach(program tolvane95-save tolvane95-edit)
  add_test(NAME ProgramFile.${program}
    COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/windows/program_file_test.py ${CMAKE_OBJDUMP}
      $<TARGET_FILE:${program}> ${PROJECT_VERSION})
endforeach()

# The zip and the installer users download, made by CPack as `cpack --preset windows32` makes
# them, then checked for what they hold (no Wine needed) and, further below, installed and
# removed under Wine.
add_test(NAME WindowsPackagesMade
  COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
add_test(NAME WindowsPackagesHold
  COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/windows/package_test.py ${WINDOWS_PACKAGE_DIR}
    ${WINDOWS_PACKAGE_STEM} ${CMAKE_OBJDUMP} $<TARGET_FILE:tolvane95-edit> $<TARGET_FILE:tolvane95-save>
    ${CMAKE_SOURCE_DIR}/LICENSE ${PROJECT_VERSION})
set_tests_properties(WindowsPackagesMade PROPERTIES FIXTURES_SETUP windows_packages
  RESOURCE_LOCK windows_packages)
set_tests_properties(WindowsPackagesHold PROPERTIES FIXTURES_REQUIRED windows_packages)

# Everything below runs under Wine (cmake/wine.cmake says why it cannot where it cannot).
if(NOT WINE_CAN_RUN)
  return()
endif()

# Test output byte for byte: text-mode stdout would end each line Windows' way.
add_library(windows_test_output OBJECT services/binary_output_win.cpp)
target_link_libraries(windows_test_output PRIVATE project_options)

add_executable(widgets_tests
  widgets/controls_test.cpp
  widgets/shown_text_test.cpp
  widgets/forms_test.cpp
  widgets/application_test.cpp
)
target_link_libraries(widgets_tests PRIVATE widgets test_dialogs windows_test_output GTest::gtest_main)
# Discovered when CTest starts, not while building: Wine then runs only for tests.
gtest_discover_tests(widgets_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)

add_executable(services_tests
  services/cp932_test.cpp
  services/cp932_table_test.cpp
  services/cp932_win_test.cpp
  services/files_test.cpp
  services/files_win_test.cpp
  services/backups_test.cpp
  services/places_test.cpp
  services/registry_win_test.cpp
  services/wine_win_test.cpp
  services/instance_lock_win_test.cpp
  services/paths_win_test.cpp
)
target_link_libraries(services_tests PRIVATE services test_support windows_test_output GTest::gtest_main)
gtest_discover_tests(services_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  TEST_FILTER "-InstanceLockWindows.*")
gtest_discover_tests(services_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  TEST_FILTER "InstanceLockWindows.*" PROPERTIES RESOURCE_LOCK AppMutex)

# The second process of the instance-lock tests.
add_executable(instance_lock_probe services/instance_lock_probe_win.cpp)
target_link_libraries(instance_lock_probe PRIVATE services)
add_dependencies(services_tests instance_lock_probe)

# The all-or-nothing write where a write fails half-way: the program runs under a file-size
# limit set outside it (Windows has no such limit of its own), so its own files must stay small.
add_executable(services_limit_tests services/files_limit_win_test.cpp)
target_link_libraries(services_limit_tests PRIVATE services test_support windows_test_output GTest::gtest_main)
add_test(NAME FilesUnderAFileSizeLimit COMMAND services_limit_tests)
set_tests_properties(FilesUnderAFileSizeLimit PROPERTIES ENVIRONMENT "WINE_RUN_FILE_LIMIT=64")

# A Unix symbolic link, which only the Linux side can make, through the Windows command line.
add_test(NAME UnixLinkUnderWine
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/services/unix_link_under_wine_test.sh
    ${CMAKE_BINARY_DIR}/wine-run.sh $<TARGET_FILE:tolvane95-save> ${CMAKE_SOURCE_DIR}/samples/Flag01
    ${CMAKE_CURRENT_BINARY_DIR}/unix-link-test)

# The window's settings in the real registry, across a restart of the form.
add_executable(settings_win_tests form/settings_win_test.cpp)
target_link_libraries(settings_win_tests PRIVATE form windows_test_output GTest::gtest_main)
gtest_discover_tests(settings_win_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)

# The Win32 view on a display: Xvfb and a prefix of their own (cmake/wine-window-run.sh.in),
# one at a time, as they share that prefix.
add_executable(win32_view_tests windows/win32_view_test.cpp)
target_link_libraries(win32_view_tests PRIVATE win32_view GTest::gtest_main)
# windows/main_window_test_peer.h: what the tests reach inside the window.
target_include_directories(win32_view_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
add_test(NAME Win32View COMMAND ${CMAKE_BINARY_DIR}/wine-window-run.sh $<TARGET_FILE:win32_view_tests>)
# The same at the display scalings of today's screens, 125 % to 300 %, on a display as large as
# the largest window needs.
set(window_tests Win32View)
foreach(dpi 120 144 192 288)
  add_test(NAME Win32View.Dpi${dpi}
    COMMAND ${CMAKE_BINARY_DIR}/wine-window-run.sh $<TARGET_FILE:win32_view_tests>)
  set_tests_properties(Win32View.Dpi${dpi} PROPERTIES
    ENVIRONMENT "WINE_WINDOW_DPI=${dpi};WINE_WINDOW_SCREEN=2560x1600x24")
  list(APPEND window_tests Win32View.Dpi${dpi})
endforeach()
# And in a prefix as wineboot makes it, with no font mapped to another: the menu's Japanese too.
add_test(NAME Win32View.PlainPrefix
  COMMAND ${CMAKE_BINARY_DIR}/wine-window-run.sh $<TARGET_FILE:win32_view_tests>)
set_tests_properties(Win32View.PlainPrefix PROPERTIES ENVIRONMENT "WINE_WINDOW_PREFIX=plain")
# The installer: installed for the user, used and removed, in a prefix as wineboot makes it.
add_test(NAME WindowsInstaller
  COMMAND ${CMAKE_BINARY_DIR}/wine-window-run.sh -- bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/installer_test.sh
    ${WINDOWS_PACKAGE_DIR}/${WINDOWS_PACKAGE_STEM}-setup.exe $<TARGET_FILE:tolvane95-save>)
set_tests_properties(WindowsInstaller PROPERTIES ENVIRONMENT "WINE_WINDOW_PREFIX=plain"
  FIXTURES_REQUIRED windows_packages)
list(APPEND window_tests WindowsInstaller)
# The real program: its window's title, and a second start that ends at once.
add_test(NAME EditorWindowStarts
  COMMAND ${CMAKE_BINARY_DIR}/wine-window-run.sh -- bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/window_start_test.sh
    $<TARGET_FILE:tolvane95-edit>)
# One at a time: runs in the same prefix must (the runner waits for the one before), and runs
# in the two prefixes would only share the same cores.
set_tests_properties(${window_tests} Win32View.PlainPrefix EditorWindowStarts PROPERTIES
  RESOURCE_LOCK wine-window-prefix TIMEOUT 300 SKIP_RETURN_CODE 77)

# The Linux program and this one, given the same files and commands, print the same and write the
# same bytes. scripts/test-windows.sh builds the Linux one with the nogui preset first.
set(LINUX_SAVE_PROGRAM ${CMAKE_SOURCE_DIR}/build/nogui/src/views/cli/tolvane95-save CACHE FILEPATH
  "The Linux tolvane95-save that the Windows one must agree with")
add_test(NAME LinuxAndWindowsProgramsAgree
  COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/windows/agreement_test.py ${LINUX_SAVE_PROGRAM}
    ${CMAKE_BINARY_DIR}/wine-run.sh $<TARGET_FILE:tolvane95-save> ${CMAKE_SOURCE_DIR}/samples
    ${CMAKE_CURRENT_BINARY_DIR}/agreement)

# The form's and the command line's tests, the same files as on Linux where they need no POSIX.
# Left out, as files: form/fault_injection_test.cpp, form/flag_file_test.cpp (fork,
# setrlimit, /dev/full, FIFOs), form/settings_test.cpp (the Linux settings store and the Wine
# prefix's system.reg; the registry has settings_win_test.cpp) and cli/cli_test.cpp (POSIX shells
# and processes, and paths spelled the Linux way; the agreement test above runs the Windows
# program against the Linux one instead).
add_library(form_test_support STATIC form/support.cpp form/support.h)
target_link_libraries(form_test_support PUBLIC form test_support GTest::gtest)

# A registry of its own for each test, as the Linux fixtures have a settings store of their own.
add_library(windows_test_isolation OBJECT windows/test_isolation_win.cpp)
target_link_libraries(windows_test_isolation PRIVATE project_options GTest::gtest)

add_executable(form_tests
  ${PORTABLE_FORM_TESTS}
  windows/path_split_win_test.cpp
)
target_link_libraries(form_tests PRIVATE
  form_test_support windows_test_output windows_test_isolation GTest::gtest_main)
# GCC 12 at -O3 takes some string concatenations for overlapping copies (its bug 105651).
target_compile_options(form_tests PRIVATE -Wno-restrict)

# Tests of the portable files that hold only on Linux, and why.
set(linux_only_form_tests
  # Folders expected with a slash at the end, as Linux spells them (the backslash has
  # windows/path_split_win_test.cpp).
  SaveTest.DialogOffersTheOpenedFileInItsFolder
  SaveTest.FlagFileNameIsRefusedInAnyLetterCase
  OpenTest.ShowsEveryFieldOfAnInRangeSave
  OpenTest.DialogOpensInSaveFolderAndOffersTheSaveChosenLast
  OpenTest.FlagFileIsRefusedAndReleasesTheSaveHeld
  OpenTest.FlagFileBeforeAnyOpenLeavesTheWindowAlone
  OpenedPathTest.OpeningADoubleByteNameSplitsItAndNamesItInTheCaption
  Startup.AFileOnTheCommandLineOpensOnceTheWindowIsShown
  # Several starts in one process, each with a lock of its own through XDG_RUNTIME_DIR; the
  # named mutex is one for the whole system.
  Startup.AFileTheOpenCommandRefusesShowsItsMessageAndTheWindowRunsOn
  Startup.AUsageErrorIsReportedAndNoWindowIsShown
)
list(JOIN linux_only_form_tests ":" linux_only_filter)
gtest_discover_tests(form_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  TEST_FILTER "-Startup.*:${linux_only_filter}")
# A start takes the named mutex AppMutex, one for the whole Wine prefix: one test at a time.
gtest_discover_tests(form_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  TEST_FILTER "Startup.*-${linux_only_filter}" PROPERTIES RESOURCE_LOCK AppMutex)

add_executable(cli_tests views/cli/json_output_test.cpp views/cli/line_text_test.cpp)
target_link_libraries(cli_tests PRIVATE cli windows_test_output GTest::gtest_main)
gtest_discover_tests(cli_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
