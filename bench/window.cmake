# The window backend: the CPU of idling programs under Xvfb, beside the terminal backend's.
add_executable(bench_window ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp)
target_link_libraries(bench_window PRIVATE test_support)
target_compile_definitions(bench_window PRIVATE TERMINAL_DEMO="$<TARGET_FILE:terminal_demo>")
set_target_properties(bench_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZOLTA_BENCH_DIR})
zolta_warnings(bench_window)
add_dependencies(bench_window terminal_demo)
add_dependencies(benchmarks bench_window)
