# Code blocks: the theme style-sheet reader in the model library; the syntax highlighter
# (highlight.js from Debian's libjs-highlight.js in a script engine on its own thread), the
# per-block highlight queue and the code block view in the views library.
find_package(Qt6 REQUIRED COMPONENTS Qml)

target_sources(vontel_markdown PRIVATE ${CMAKE_CURRENT_LIST_DIR}/models/HighlightStyleSheet.cpp)

target_sources(vontel_markdown_views PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/highlight/HighlightMarkup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/highlight/HighlightJsEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/code/HighlightTaskManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/code/CodeTextArea.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/code/CodeBlockView.cpp
)
target_link_libraries(vontel_markdown_views PUBLIC vontel_icons PRIVATE Qt6::Qml)
