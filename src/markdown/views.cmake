# vontel_markdown_views: the Markdown views (ui/) over the model library: the streamed and the
# one-shot view, the document view and block dispatcher, paragraphs with their word fade-in,
# formulas, lists, quotes, rules and tables with their glyph fade-in, the layouts they share and
# the listener bridge. It links vontel_markdown, the math engine (formulas) and the platform layer
# (appearance, reduce motion), never the application library.
find_package(Qt6 REQUIRED COMPONENTS Widgets Concurrent)
pkg_check_modules(VONTEL_VIEWS_ICU REQUIRED IMPORTED_TARGET icu-uc)

add_library(vontel_markdown_views STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ui/AnimationClock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/FrameTick.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/DocumentRevision.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/DocumentView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/FormulaTypesetter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/InsertionFade.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/LinkOpener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/MarkdownContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/MarkdownController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/MarkdownPipeline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/MarkdownView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/StreamedMarkdownController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/StreamedMarkdownView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/blocks/BlockMathView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/blocks/BlockQuoteView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/blocks/BlockView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/blocks/ListViews.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/blocks/SingleBlockView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/layout/EdgeBorder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/layout/ListRowLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/layout/SidewaysWheel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/layout/SizeTracker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/layout/StackLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/layout/TableLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/paragraph/CjkFonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/paragraph/InlineFormula.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/paragraph/ParagraphDocument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/paragraph/ParagraphObjectHandler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/paragraph/ParagraphView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/paragraph/WordSplitter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/table/TableAccessible.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/table/TableActionButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/table/TableCellView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/table/TableGrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/table/TableView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transition/FadeInTextTransition.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transition/FadeInTextView.cpp
)
target_include_directories(vontel_markdown_views PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vontel_markdown_views
  PUBLIC vontel_markdown vontel_math vontel_platform Qt6::Widgets Qt6::Concurrent
  PRIVATE PkgConfig::VONTEL_VIEWS_ICU vontel_kit vontel_warnings)
