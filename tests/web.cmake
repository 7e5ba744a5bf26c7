# The browser build's tests. Under Node: the widgets and the services that need no browser, the
# code page above all, whose full-table test must give the Linux build's figures. In headless
# Chromium: the page itself, against the site as built (views/web).

# GoogleTest from Debian's sources, built with emscripten; a page runs no threads.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
include(GoogleTest)

add_library(node_test_options INTERFACE)
target_link_options(node_test_options INTERFACE -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1)

add_executable(widgets_tests
  widgets/controls_test.cpp
  widgets/shown_text_test.cpp
  widgets/forms_test.cpp
  widgets/application_test.cpp
)
target_link_libraries(widgets_tests PRIVATE widgets test_dialogs node_test_options GTest::gtest_main)
gtest_discover_tests(widgets_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)

add_executable(services_tests
  services/utf8_test.cpp
  services/cp932_test.cpp
  services/cp932_table_test.cpp
)
target_link_libraries(services_tests PRIVATE services node_test_options GTest::gtest_main)
# A page converts on its one thread: the test of threads converting side by side has none to run.
gtest_discover_tests(services_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  TEST_FILTER "-Cp932.ThreadsConvertIndependently")

add_subdirectory(views/web)
