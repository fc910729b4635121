# bench_xls: the floor of an .xls edit, reading the compound file's workbook stream alone.
add_executable(bench_xls ${CMAKE_CURRENT_SOURCE_DIR}/xls_bench.cpp)
target_link_libraries(bench_xls PRIVATE workbook)
target_include_directories(bench_xls PRIVATE ${CMAKE_SOURCE_DIR}/workbook)
