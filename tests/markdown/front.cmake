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
  LIBS vontel_markdown)
