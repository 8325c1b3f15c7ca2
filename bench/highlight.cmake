# Highlighting code blocks through the real highlighter: 1, 4 and 16 KB of code without a fence
# language, as the first request of a block (detection and highlight) and as a repeated request of
# a block that grows (the language kept), timed from the request on the main thread to the answer
# there; and the main thread's own cost of a request. Hostile code: template literals nested 1600
# and 3200 deep (8 and 16 KB) through the engine, 16 KB of nested interpolations in each language
# that nests them (each must end coloured within the request budget), reading markup nested that
# deep on its own, and detecting JSON whose numbers have long digit runs.
add_executable(highlight ${CMAKE_CURRENT_LIST_DIR}/highlight/HighlightBench.cpp)
target_link_libraries(highlight PRIVATE vontel_markdown_views benchmark::benchmark vontel_warnings)
