# Highlighting code blocks through the real highlighter: 1, 4 and 16 KB of code without a fence
# language, as the first request of a block (detection and highlight) and as a repeated request of
# a block that grows (the language kept), timed from the request on the main thread to the answer
# there; and the main thread's own cost of a request.
add_executable(highlight ${CMAKE_CURRENT_LIST_DIR}/highlight/HighlightBench.cpp)
target_link_libraries(highlight PRIVATE vontel_markdown_views benchmark::benchmark vontel_warnings)
