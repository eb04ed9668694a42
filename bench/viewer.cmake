# bench_viewer: the viewer's start-up to its first presented frame for small and large
# catalogues, and the peak memory of the real program browsing the demo pack.
add_executable(bench_viewer ${CMAKE_CURRENT_LIST_DIR}/viewer_bench.cpp)
target_link_libraries(bench_viewer PRIVATE viewer platform platform_headless test_support benchmark::benchmark)
target_compile_definitions(bench_viewer PRIVATE ZOLTAVU_BINARY="$<TARGET_FILE:zoltavu>"
                                                ZOLTA_DEMO_DIR="${PROJECT_SOURCE_DIR}/demo")
set_target_properties(bench_viewer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZOLTA_BENCH_DIR})
add_dependencies(bench_viewer zoltavu)
zolta_warnings(bench_viewer)
add_dependencies(benchmarks bench_viewer)
