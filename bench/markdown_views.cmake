# The Markdown views on the main thread: a 16 KB answer streamed in small steps through the real
# views offscreen (apply + layout per snapshot), next to rebuilding a QTextDocument from the same
# Markdown and laying it out.
add_executable(markdown_views ${CMAKE_CURRENT_LIST_DIR}/markdown/MarkdownViewsBench.cpp)
target_link_libraries(markdown_views PRIVATE vontel_markdown_views benchmark::benchmark Qt6::Widgets vontel_warnings)
target_compile_definitions(markdown_views PRIVATE
  VONTEL_MARKDOWN_CORPUS_DIR="${CMAKE_CURRENT_LIST_DIR}/markdown/corpus")
