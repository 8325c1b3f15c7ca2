# The parse front: rewriters for unfinished markup, block and inline conversion, plain-text
# extraction and the package's own string tables.
find_package(Qt6 REQUIRED COMPONENTS Concurrent)

target_sources(vontel_markdown PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/parser/MarkdownParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parser/scanners/PartialMarkup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parser/scanners/PartialEmphasisScanner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parser/scanners/PartialTableScanner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parser/rewriters/PartialEmphasisRewriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parser/rewriters/PartialStrongMarkupPostParsingRewriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parser/rewriters/PartialTableMarkupPostParsingRewriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/block/BlockConversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/block/StreamedConversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inline/InlineConversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inline/LatexAttachmentData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utilities/PlainTextExtraction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utilities/MarkdownStrings.cpp
)
target_link_libraries(vontel_markdown PUBLIC Qt6::Concurrent)

set(VONTEL_MARKDOWN_TS_FILES
  ${PROJECT_SOURCE_DIR}/resources/markdown/markdown_en.ts
  ${PROJECT_SOURCE_DIR}/resources/markdown/markdown_zh-Hans.ts
  ${PROJECT_SOURCE_DIR}/resources/markdown/markdown_zh-Hant.ts
)
qt_add_lrelease(vontel_markdown TS_FILES ${VONTEL_MARKDOWN_TS_FILES} OPTIONS -idbased -silent NO_GLOBAL_TARGET
  QM_FILES_OUTPUT_VARIABLE vontel_markdown_qm_files)
qt_add_resources(vontel_markdown "vontel_markdown_strings" PREFIX "/markdown/i18n" BASE ${CMAKE_CURRENT_BINARY_DIR}
  FILES ${vontel_markdown_qm_files})
