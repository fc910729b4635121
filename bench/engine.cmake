# bench_engine: the workbook engine on a generated 1,000,000-cell workbook against the zip floor.
add_executable(bench_engine
  ${CMAKE_CURRENT_SOURCE_DIR}/engine_bench.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/engine_workload.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/engine_workload.h)
target_link_libraries(bench_engine PRIVATE workbook ZLIB::ZLIB)
# The floor uses the engine's own codec and zip reader: only parsing and editing differ.
target_include_directories(bench_engine PRIVATE ${CMAKE_SOURCE_DIR}/workbook)
