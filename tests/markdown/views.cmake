# The Markdown views, offscreen.
vontel_add_test(markdown_views_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/views/BlockViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/views/DocumentRevisionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/views/FormulaViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/views/GlyphFadeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/views/LayoutTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/views/ListenerBridgeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/views/ParagraphViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/views/StreamedMarkdownViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/views/SidewaysWheelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/views/StreamedPixelsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/views/TableViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/views/WordSplitterTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/LogCapture.cpp
  LIBS vontel_markdown_views)
# The benchmark answers, read by the formula test.
target_compile_definitions(markdown_views_tests PRIVATE
  VONTEL_MARKDOWN_CORPUS_DIR="${PROJECT_SOURCE_DIR}/bench/markdown/corpus")
