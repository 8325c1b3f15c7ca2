# The Markdown pipeline per snapshot: LaTeX pre-processing, parsing and block conversion, next to
# raw cmark-gfm and QTextDocument's own Markdown reader, plus a streamed replay and hostile input.
add_executable(markdown_pipeline ${CMAKE_CURRENT_LIST_DIR}/markdown/MarkdownPipelineBench.cpp)
target_link_libraries(markdown_pipeline PRIVATE vontel_markdown vontel_markdown_views benchmark::benchmark Qt6::Gui
  vontel_warnings)
# The hostile classes are made by the fixture the Markdown tests share.
target_include_directories(markdown_pipeline PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_compile_definitions(markdown_pipeline PRIVATE
  VONTEL_MARKDOWN_CORPUS_DIR="${CMAKE_CURRENT_LIST_DIR}/markdown/corpus")
