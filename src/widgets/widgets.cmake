# Panel widgets and theme.
target_sources(vontel_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/theme/Color.cpp
  ${CMAKE_CURRENT_LIST_DIR}/theme/GhostButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/theme/LayeredShadowModifier.cpp
  ${CMAKE_CURRENT_LIST_DIR}/theme/PanelButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/theme/PhIcon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/theme/RadixColor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/theme/Theme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/theme/Material.cpp
  ${CMAKE_CURRENT_LIST_DIR}/motion/Spring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/motion/SpringValue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/motion/MotionClock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/motion/ManualMotionClock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/corrections/SegmentBuilder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/corrections/FlowLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/corrections/TextRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/corrections/CorrectionPopover.cpp
  ${CMAKE_CURRENT_LIST_DIR}/corrections/SegmentedTextView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/selector/GlassModeSelector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picker/GlassProviderPicker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor/MarkdownInputHighlighter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor/QuickTranslationTextEditor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scanning/ReticleGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scanning/ReticleScanningText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/translation/TranslationMarkdownStreamSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/translation/StreamingTranslationMarkdownView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/translation/TranslationMarkdownStyle.cpp
)
# The widgets take the system fonts from the Markdown styles and draw icons of the set.
target_link_libraries(vontel_widgets PUBLIC vontel_markdown vontel_markdown_views vontel_icons)
set_property(TARGET vontel_widgets APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${CMAKE_CURRENT_LIST_FILE})
