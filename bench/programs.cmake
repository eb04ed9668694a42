# bench_programs: the real programs in pseudo-terminals, in tmux and under Xvfb: start-up, display
# throughput against libvterm, the quit slide, peak memory, ZLTAPP's device prompt and its music,
# the pager, a large archive listed.
add_executable(bench_programs ${CMAKE_CURRENT_LIST_DIR}/programs_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/programs_keys_bench.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/programs_tmux_bench.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/programs_memory_bench.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/programs_pager_bench.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/programs_archive_bench.cpp
                              ${PROJECT_SOURCE_DIR}/tests/formats/archive_writer.cpp)
target_link_libraries(bench_programs PRIVATE test_support PkgConfig::VTERM LibArchive::LibArchive)
target_compile_definitions(bench_programs PRIVATE ZOLTAVU_BINARY="$<TARGET_FILE:zoltavu>"
                                                  ZLTAPP_BINARY="$<TARGET_FILE:zltapp>"
                                                  ZOLTA_DEMO_DIR="${PROJECT_SOURCE_DIR}/demo")
set_target_properties(bench_programs PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZOLTA_BENCH_DIR})
add_dependencies(bench_programs zoltavu zltapp)
zolta_warnings(bench_programs)
add_dependencies(benchmarks bench_programs)
