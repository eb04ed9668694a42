# ZOLTAVU in a pseudo-terminal: the demo pack browsed, one piece shown, the user's screen back;
# and run with arguments: help, version, mistakes, a folder, one file, several files, an archive, a file paged.
if(TARGET test_support AND TARGET zoltavu)
  add_executable(zoltavu_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/zoltavu_browse_test.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/zoltavu_arguments_test.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/zoltavu_print_test.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/zoltavu_pager_test.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/zoltavu_archive_test.cpp
                                   ${PROJECT_SOURCE_DIR}/tests/formats/archive_writer.cpp)
  target_link_libraries(zoltavu_e2e_tests PRIVATE test_support LibArchive::LibArchive GTest::gtest_main)
  target_include_directories(zoltavu_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(zoltavu_e2e_tests PRIVATE ZOLTAVU_BINARY="$<TARGET_FILE:zoltavu>"
                                                       ZOLTA_DEMO_DIR="${PROJECT_SOURCE_DIR}/demo")
  add_dependencies(zoltavu_e2e_tests zoltavu)
  zolta_warnings(zoltavu_e2e_tests)
  gtest_discover_tests(zoltavu_e2e_tests NO_PRETTY_VALUES TEST_PREFIX "Viewer" DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endif()
