# The streamed-reply reader: line splitting and event-line parsing, in memory.
add_executable(bench_stream_reader ${CMAKE_CURRENT_LIST_DIR}/providers/StreamReaderBench.cpp)
target_link_libraries(bench_stream_reader PRIVATE vontel_providers benchmark::benchmark vontel_warnings)
target_compile_definitions(bench_stream_reader PRIVATE
  VONTEL_BENCH_CORPUS_DIR="${CMAKE_CURRENT_LIST_DIR}/providers/corpus")
