# The tool panel model.
target_sources(vontel_panel PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ToolPanelModel.cpp
)
set_property(TARGET vontel_panel APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${CMAKE_CURRENT_LIST_FILE})
