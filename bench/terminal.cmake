# The terminal backend: bytes and CPU per frame, and the CPU of idling programs.
add_executable(bench_terminal ${CMAKE_CURRENT_LIST_DIR}/terminal_bench.cpp)
target_link_libraries(bench_terminal PRIVATE platform platform_start test_support)
target_compile_definitions(bench_terminal PRIVATE TERMINAL_DEMO="$<TARGET_FILE:terminal_demo>")
set_target_properties(bench_terminal PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZOLTA_BENCH_DIR})
zolta_warnings(bench_terminal)
add_dependencies(bench_terminal terminal_demo)
add_dependencies(benchmarks bench_terminal)

# The terminal's images: bytes for a whole screen and one cell, and the idle CPU with blinking.
add_executable(bench_terminal_graphics ${CMAKE_CURRENT_LIST_DIR}/terminal_graphics_bench.cpp)
target_link_libraries(bench_terminal_graphics PRIVATE platform_terminal platform_window test_support)
target_compile_definitions(bench_terminal_graphics PRIVATE TERMINAL_DEMO="$<TARGET_FILE:terminal_demo>")
set_target_properties(bench_terminal_graphics PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZOLTA_BENCH_DIR})
zolta_warnings(bench_terminal_graphics)
add_dependencies(bench_terminal_graphics terminal_demo)
add_dependencies(benchmarks bench_terminal_graphics)
