# The panel's content: header, editor, toolbar, result area and follow-up field over the panel
# model and the application state.
target_sources(vontel_panel PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/content/AnimatedNumber.cpp
  ${CMAKE_CURRENT_LIST_DIR}/content/BlendedIcon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/content/BorderedButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/content/ErrorView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/content/PopupLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/content/PopupResultArea.cpp
  ${CMAKE_CURRENT_LIST_DIR}/content/PopupView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/content/ProgressSpinner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/content/SpacedText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/content/SteadyScrollBar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/content/SubmitButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/content/TokenFill.cpp
  ${CMAKE_CURRENT_LIST_DIR}/content/TokenLabel.cpp
)
set_property(TARGET vontel_panel APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${CMAKE_CURRENT_LIST_FILE})
