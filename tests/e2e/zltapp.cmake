# ZLTAPP in a pseudo-terminal: a whole run that fills a form and checks the file it writes.
if(TARGET test_support AND TARGET zltapp)
  add_executable(zltapp_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/zltapp_form_test.cpp)
  target_link_libraries(zltapp_e2e_tests PRIVATE test_support GTest::gtest_main)
  target_compile_definitions(zltapp_e2e_tests PRIVATE ZLTAPP_BINARY="$<TARGET_FILE:zltapp>")
  add_dependencies(zltapp_e2e_tests zltapp)
  zolta_warnings(zltapp_e2e_tests)
  gtest_discover_tests(zltapp_e2e_tests NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endif()

# ZLTAPP's command line, run without a terminal.
if(TARGET test_support AND TARGET zltapp)
  add_executable(zltapp_command_line_tests ${CMAKE_CURRENT_LIST_DIR}/zltapp_command_line_test.cpp)
  target_link_libraries(zltapp_command_line_tests PRIVATE test_support GTest::gtest_main)
  target_compile_definitions(zltapp_command_line_tests PRIVATE ZLTAPP_BINARY="$<TARGET_FILE:zltapp>")
  add_dependencies(zltapp_command_line_tests zltapp)
  zolta_warnings(zltapp_command_line_tests)
  gtest_discover_tests(zltapp_command_line_tests DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES)
endif()
