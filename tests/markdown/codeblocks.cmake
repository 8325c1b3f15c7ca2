# Code blocks: the theme style sheets, the highlight markup, the real highlighter, the highlight
# queue and the view, offscreen.
find_package(Qt6 REQUIRED COMPONENTS Qml)
vontel_add_test(markdown_code_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/code/HighlightStyleSheetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/code/HighlightMarkupTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/code/HighlightTaskManagerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/code/HighlightJsEngineTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/code/CodeBlockViewTest.cpp
  LIBS vontel_markdown_views Qt6::Qml Qt6::Test)
