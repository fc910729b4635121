# bench_window: a whole run through the window (offscreen), from the click to the final caption.
add_executable(bench_window ${CMAKE_CURRENT_SOURCE_DIR}/window_bench.cpp)
target_link_libraries(bench_window PRIVATE velmoapp)
