# The player's audio rendering: CPU time per second of music.
add_executable(bench_music ${CMAKE_CURRENT_LIST_DIR}/music_bench.cpp)
target_link_libraries(bench_music PRIVATE minimod benchmark::benchmark)
target_include_directories(bench_music PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(bench_music PRIVATE ZOLTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_target_properties(bench_music PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZOLTA_BENCH_DIR})
zolta_warnings(bench_music)
add_dependencies(benchmarks bench_music)
