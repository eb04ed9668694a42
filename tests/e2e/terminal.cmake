# End-to-end tests of the terminal backend: a small demo program on the platform in a
# pseudo-terminal, read back through libvterm.
add_executable(terminal_demo ${CMAKE_CURRENT_LIST_DIR}/terminal_demo.cpp)
target_link_libraries(terminal_demo PRIVATE platform platform_start)
zolta_warnings(terminal_demo)

# What the screen shows, the keys, and the terminal taken and given back; terminal_demo_run.h
# starts and quits the demo.
add_executable(e2e_terminal_tests ${CMAKE_CURRENT_LIST_DIR}/terminal_screen_test.cpp
                                  ${CMAKE_CURRENT_LIST_DIR}/terminal_keys_test.cpp
                                  ${CMAKE_CURRENT_LIST_DIR}/terminal_session_test.cpp
                                  ${CMAKE_CURRENT_LIST_DIR}/terminal_graphics_test.cpp)
target_link_libraries(e2e_terminal_tests PRIVATE test_support platform_terminal GTest::gtest_main)
zolta_warnings(e2e_terminal_tests)
add_dependencies(e2e_terminal_tests terminal_demo)
target_compile_definitions(e2e_terminal_tests PRIVATE
  TERMINAL_DEMO="$<TARGET_FILE:terminal_demo>"
  TERMINAL_FIXTURES="${CMAKE_CURRENT_LIST_DIR}")
gtest_discover_tests(e2e_terminal_tests NO_PRETTY_VALUES TEST_PREFIX "" DISCOVERY_TIMEOUT 30)

# The terminal backend's images in xterm (sixel) under Xvfb, against the cell renderer; skipped
# where xterm or xwd is not installed.
add_executable(e2e_xterm_tests ${CMAKE_CURRENT_LIST_DIR}/terminal_xterm_test.cpp)
target_link_libraries(e2e_xterm_tests PRIVATE test_support platform_terminal platform_window GTest::gtest_main)
zolta_warnings(e2e_xterm_tests)
add_dependencies(e2e_xterm_tests terminal_demo)
target_compile_definitions(e2e_xterm_tests PRIVATE TERMINAL_DEMO="$<TARGET_FILE:terminal_demo>")
gtest_discover_tests(e2e_xterm_tests NO_PRETTY_VALUES TEST_PREFIX "" DISCOVERY_TIMEOUT 30)
