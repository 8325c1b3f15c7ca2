vontel_add_test(markdown_front_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BlockConversionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeepNestingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HostileInputTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InlineConversionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MarkdownParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MarkdownStringsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PartialMarkupRewriterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlainTextExtractionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StreamedConversionTest.cpp
  LIBS vontel_markdown)
# The benchmark answers, streamed by the conversion test.
target_compile_definitions(markdown_front_tests PRIVATE
  VONTEL_MARKDOWN_CORPUS_DIR="${PROJECT_SOURCE_DIR}/bench/markdown/corpus")
