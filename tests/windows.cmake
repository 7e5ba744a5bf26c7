# The Windows build's tests, run under Wine through CMAKE_CROSSCOMPILING_EMULATOR (see
# cmake/wine.cmake). The platform's portable tests run here as on Linux; the services' POSIX
# tests give way to their Windows counterparts (*_win_test.cpp).

# Backups go to the build tree, never into the prefix's own %LOCALAPPDATA%.
set(TEST_ENVIRONMENT "LOCALAPPDATA=${CMAKE_BINARY_DIR}/test-state")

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
)
target_link_libraries(platform_tests PRIVATE platform windows_test_output GTest::gtest_main)
# Discovered when CTest starts, not while building: Wine then runs only for tests.
gtest_discover_tests(platform_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  PROPERTIES ENVIRONMENT "${TEST_ENVIRONMENT}")

# The second process of the instance-lock tests.
add_executable(instance_lock_probe platform/instance_lock_probe_win.cpp)
target_link_libraries(instance_lock_probe PRIVATE platform)
add_dependencies(platform_tests instance_lock_probe)
